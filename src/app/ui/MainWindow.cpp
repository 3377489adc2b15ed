#include "MainWindow.h"

#include "ErrorReport.h"
#include "store/DataModule.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace examora::ui {

MainWindow::MainWindow(const QString& appFolder, DataModule& data, QWidget* parent)
    : QWidget(parent), m_appFolder(appFolder), m_data(data), m_title(new QLabel(this)), m_status(new QLabel(this)) {
    setObjectName(QStringLiteral("TFrm_Main"));
    setWindowTitle(QStringLiteral("Quillary"));
    resize(1033, 706);
    m_title->setObjectName(QStringLiteral("Label1"));
    m_title->setText(QStringLiteral("Quillary"));
    m_title->setStyleSheet(QStringLiteral("font-weight:bold; font-size:18px; color:#0b4f6c; padding:8px;"));
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setText(QStringLiteral(" 正式版试题量："));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addStretch(1);
    layout->addWidget(m_status);
}

QString MainWindow::questionTotalText(qint64 total) {
    return QStringLiteral("                         正式版试题量：") + QString::number(total);
}

void MainWindow::showEvent(QShowEvent* event) {
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect r = screen->availableGeometry();
            move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
        }
        formShow();
    }
    QWidget::showEvent(event);
}

void MainWindow::formShow() {
    guarded([&] {
        Statement st = m_data.db().prepare(QStringLiteral("select * from kemu "));
        if (st.next()) m_title->setText(st.text(u"ID"));
        else m_title->clear();
    });
    m_productTitle = m_title->text();
    setWindowTitle(m_productTitle.isEmpty() ? QStringLiteral("Quillary") : m_productTitle);
    guarded([&] { m_status->setText(questionTotalText(m_data.questionTotal())); });
    m_mainFunctionType = QStringLiteral("99");
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) emit closed();
}

}  // namespace examora::ui
