/*
 * Builds the fixed-size layout that the backup and restore dialogs share: a scaled background, the
 * path field, a browse tool button and the 确定/取消 buttons, all placed by coordinates derived from
 * the size. Browse and 确定 call the virtual browseForFile and copyBank, so each subclass supplies
 * the behaviour and this constructor only wires the widgets; 取消 rejects the dialog. BusyCursor
 * shows the wait cursor for as long as its scope lasts.
 */
#include "BankFileWindow.h"

#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/WindowChrome.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace examora::ui {

const QString BankFileWindow::kFilter = QStringLiteral("All files (*.db3)|*.*");

// Each override set here is undone by exactly one restore in the destructor, so the cursor comes
// back even when the copy throws.
BankFileWindow::BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BankFileWindow::BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

BankFileWindow::BankFileWindow(DataModule& data, const QString& name, const QString& caption, QSize size,
                               const QString& background, QWidget* parent)
    : QDialog(parent), m_data(data), m_pathField(new QLineEdit(this)) {
    setObjectName(name);
    setWindowTitle(caption);
    setFixedSize(size);
    const QString images = base::appPath(base::appFolder(), QStringLiteral("images"));

    auto* back = new QLabel(this);
    back->setObjectName(QStringLiteral("Img_Back"));
    back->setGeometry(0, 0, size.width(), size.height());
    back->setScaledContents(true);
    // Lowered below its siblings so the background never covers the controls.
    back->lower();
    back->setPixmap(QPixmap(images + QLatin1Char('/') + background));

    m_pathField->setObjectName(QStringLiteral("Edit1"));
    // The field runs from x 24 to 70 px before the right edge; at 400×200 it is 306 px wide, which
    // leaves room for the browse button at x 336, 40 px wide and 24 px from the edge.
    m_pathField->setGeometry(24, 86, size.width() - 24 - 70, 28);
    auto* browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("SpeedButton1"));
    browse->setText(QStringLiteral("…"));
    browse->setAutoRaise(true);
    browse->setGeometry(size.width() - 64, 86, 40, 28);
    browse->setCursor(Qt::PointingHandCursor);

    const QString buttonStyle =
        QStringLiteral(
            "QPushButton{border-image:url(%1/dlg_btn_1.png) 4; color:#1d3f66; font-size:14px; padding:0;}"
            "QPushButton:hover{border-image:url(%1/dlg_btn_2.png) 4;}"
            "QPushButton:pressed{border-image:url(%1/dlg_btn_3.png) 4; padding-top:2px;}")
            .arg(images);
    browse->setAutoRaise(false);
    browse->setStyleSheet(QStringLiteral("QToolButton{border-image:url(%1/dlg_btn_1.png) 4; color:#1d3f66;}"
                                         "QToolButton:hover{border-image:url(%1/dlg_btn_2.png) 4;}"
                                         "QToolButton:pressed{border-image:url(%1/dlg_btn_3.png) 4;}")
                              .arg(images));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("SpeedButton2"));
    // Both 90 px buttons sit 10 px apart with a 24 px right margin, 56 px above the bottom; at
    // 400×200, 确定 lands at x 196 and 取消 at x 286, both at y 144.
    ok->setGeometry(size.width() - 24 - 2 * 90 - 10, size.height() - 56, 90, 32);
    ok->setStyleSheet(buttonStyle);
    // With auto-default off, pressing Enter does not click the button just because it has focus.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("SpeedButton3"));
    cancel->setGeometry(size.width() - 24 - 90, size.height() - 56, 90, 32);
    cancel->setStyleSheet(buttonStyle);
    cancel->setAutoDefault(false);

    // The lambdas call the virtuals only after construction, so the subclass overrides run.
    connect(browse, &QToolButton::clicked, this, [this] { browseForFile(); });
    connect(ok, &QPushButton::clicked, this, [this] { copyBank(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    centreOnScreen(this);
}

}  // namespace examora::ui
