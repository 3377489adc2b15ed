#include "NotesWindow.h"

#include "DialogParts.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PictureButton.h"
#include "base/ui/WindowChrome.h"
#include "browser/ui/PageView.h"
#include "records/RecordsLogging.h"
#include "store/DataModule.h"
#include "base/AppFolder.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace examora::ui {

NotesWindow::NotesWindow(DataModule& data, const NoteContext& context, QWidget* parent)
    : QDialog(parent), m_data(data), m_store(data.db()), m_context(context) {
    setObjectName(QStringLiteral("TFrm_Notes"));
    setWindowTitle(QStringLiteral("笔记"));
    setFixedSize(997, 514);
    dialog::background(this, QStringLiteral("notes_bg.png"));

    auto* panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setGeometry(8, 8, 980, 287);
    panel1->setFrameShape(QFrame::Panel);
    panel1->setFrameShadow(QFrame::Sunken);
    auto* inPanel = new QVBoxLayout(panel1);
    inPanel->setContentsMargins(1, 1, 1, 1);
    m_webBrowser1 = new browser::PageView(panel1);
    m_webBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    m_webBrowser1->setCursor(Qt::PointingHandCursor);
    inPanel->addWidget(m_webBrowser1);

    m_memo1 = new QPlainTextEdit(this);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->setGeometry(8, 301, 979, 165);
    m_memo1->setFrameShape(QFrame::NoFrame);
    m_memo1->setStyleSheet(QStringLiteral("QPlainTextEdit{background:white; color:#1c2b3a; font-size:14px;}"));
    m_memo1->setPlaceholderText(QStringLiteral("在此输入笔记"));

    auto* ok = dialog::button(this, QStringLiteral("SpeedButton1"), QStringLiteral("dlg_ok"), {409, 473, 98, 33});
    auto* cancel =
        dialog::button(this, QStringLiteral("SpeedButton2"), QStringLiteral("dlg_cancel"), {521, 472, 99, 34});
    connect(ok, &PictureButton::clicked, this, &NotesWindow::speedButton1Click);
    connect(cancel, &PictureButton::clicked, this, &NotesWindow::speedButton2Click);
    centreOnScreen(this);
}

void NotesWindow::openModal(DataModule& data, const NoteContext& context, QWidget* parent) {
    QPointer<NotesWindow> window = new NotesWindow(data, context, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
}

void NotesWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    formShow();
}

void NotesWindow::formShow() {
    guarded(lcRecords(), [&] {
        // A question the window has no statement for (a subjective or matching chapter) shows an empty page.
        m_webBrowser1->loadQuestionPage(appFolder(), notes::pageText(m_data.db(), m_context.itemId, m_context.itemKind));
        m_memo1->setPlainText(notes::loadText(m_store, m_context.itemId));
    });
}

void NotesWindow::speedButton1Click() {
    QString message;
    if (guarded(lcRecords(), [&] { message = notes::save(m_store, m_context, m_memo1->toPlainText()); })) showInfo(message);
}

void NotesWindow::speedButton2Click() { close(); }

}  // namespace examora::ui
