/*
 * Builds a frameless, fixed-size dialog: a picture title bar, a text field, three group tick boxes
 * and two buttons, all placed at absolute pixel positions. "查找试题" runs a QuestionSearch against
 * the store's database with the text, the ticked groups and the record kind set by the caller,
 * keeps the result in m_last and reports its message. Every showing centres the window and empties
 * the field, but the ticks are left as they were, so they carry over between openings.
 */
#include "SearchWindow.h"

#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PictureButton.h"
#include "base/ui/WindowChrome.h"
#include "base/ui/WindowFrame.h"
#include "records/RecordsLogging.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace examora::ui {

namespace {
// Height of the title bar; the background picture starts below it.
constexpr int kTitleHeight = 34;
}

SearchWindow::SearchWindow(DataModule& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_data(data) {
    setObjectName(QStringLiteral("TFrm_Problem_Search"));
    setWindowTitle(QStringLiteral("试题查找"));
    // The geometries below are absolute within this 450×244 area.
    setFixedSize(450, 244);
    const QString images = base::appPath(base::appFolder(), QStringLiteral("images"));

    auto* back = new QLabel(this);
    back->setObjectName(QStringLiteral("Img_Back"));
    // Covers the body under the title bar: y 34, height 244 − 34 = 210.
    back->setGeometry(0, kTitleHeight, 450, 244 - kTitleHeight);
    back->setScaledContents(true);
    back->setPixmap(QPixmap(images + QStringLiteral("/search_bg.png")));

    auto* frame = new WindowFrame(this);
    TitleBar* top = frame->addTitleBar(QStringLiteral("rzpnlTop"), kTitleHeight);
    m_top = top;
    top->setGeometry(0, 0, 450, kTitleHeight);
    top->setPicture(images + QStringLiteral("/dlg_title.png"));
    auto* caption =
        top->addCaption(QStringLiteral("lblCaption"), QStringLiteral("试题查询"), {12, 0, 300, kTitleHeight});
    caption->setStyleSheet(QStringLiteral("color:white; font-weight:bold; font-size:15px; background:transparent;"));
    auto* close = PictureButton::fromStem(QStringLiteral("imgClose"), images + QStringLiteral("/msg_close"), top);
    close->resize(27, 22);
    top->setButtonTop(6);
    // The close picture is registered with the frame as its Close button, 6 pixels from the edge.
    frame->addButton(WindowFrame::Button::Close, close, 6);
    // Closing through the title bar rejects the dialog, as "关闭查找" does.
    frame->setCloseAction([this] { reject(); });

    const QString text = QStringLiteral("color:#1d3f66; font-size:14px; background:transparent;");
    auto* label = new QLabel(QStringLiteral("试题查找内容："), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(24, 57, 200, 24);
    label->setStyleSheet(text + QStringLiteral("font-weight:bold;"));

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->setGeometry(40, 96, 373, 28);
    m_edit->setStyleSheet(
        QStringLiteral("QLineEdit{border:1px solid #8fb0d4; border-radius:3px; padding:0 6px;"
                       "background:white; font-size:14px;} QLineEdit:focus{border-color:#2a73bd;}"));

    // Makes one tick box on the shared row y = 144 at the given x; adjustSize runs after the font
    // change so the box is wide enough for the 14-pixel caption.
    auto box = [&](const char* name, const QString& caption, int x) {
        auto* b = new QCheckBox(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->move(x, 144);
        // Colour and size through the palette and font: a style sheet on a check box drops its box in some styles.
        QFont f = b->font();
        f.setPixelSize(14);
        b->setFont(f);
        QPalette p = b->palette();
        p.setColor(QPalette::WindowText, QColor(0x1d, 0x3f, 0x66));
        b->setPalette(p);
        b->adjustSize();
        return b;
    };
    m_single = box("RadioProblem", QStringLiteral("单选题"), 64);
    m_multiple = box("MultiProblem", QStringLiteral("多选题"), 183);
    m_shared = box("ReadProblem", QStringLiteral("阅读分析题"), 293);

    // %1 becomes the images folder; the three border images are the normal, hover and pressed
    // states, and the pressed state moves the text down 2 pixels.
    const QString buttonStyle =
        QStringLiteral(
            "QPushButton{border-image:url(%1/dlg_btn_1.png) 4; color:#1d3f66; font-size:14px; padding:0;}"
            "QPushButton:hover{border-image:url(%1/dlg_btn_2.png) 4;}"
            "QPushButton:pressed{border-image:url(%1/dlg_btn_3.png) 4; padding-top:2px;}")
            .arg(images);
    auto* find = new QPushButton(QStringLiteral("查找试题"), this);
    find->setObjectName(QStringLiteral("Button1"));
    find->setGeometry(221, 185, 86, 32);
    find->setStyleSheet(buttonStyle);
    // Being the default button, Enter in the text field starts a search.
    find->setDefault(true);
    auto* shut = new QPushButton(QStringLiteral("关闭查找"), this);
    shut->setObjectName(QStringLiteral("Button3"));
    shut->setGeometry(315, 185, 86, 32);
    shut->setStyleSheet(buttonStyle);
    // Without auto-default, focusing this button does not make Enter close the window.
    shut->setAutoDefault(false);
    // The search runs inside guarded from the error-report helpers, tagged with the records log
    // category and this window.
    connect(find, &QPushButton::clicked, this, [this] { guarded(lcRecords(), this, [this] { runSearch(); }); });
    connect(shut, &QPushButton::clicked, this, &QDialog::reject);
}

// Centring and clearing happen before the base showEvent, on every showing, so the field is empty
// and focused each time the window opens.
void SearchWindow::showEvent(QShowEvent* event) {
    centreOnScreen(this);
    clearSearchText();
    QDialog::showEvent(event);
}

void SearchWindow::clearSearchText() {
    m_edit->clear();
    m_edit->setFocus();
}

void SearchWindow::runSearch() {
    // With no group ticked the database is not queried: m_last still records a NoGroup outcome
    // with its message, so lastResult reflects this attempt and not an earlier one.
    if (!m_single->isChecked() && !m_multiple->isChecked() && !m_shared->isChecked()) {
        m_last = {records::QuestionSearch::Outcome::NoGroup, {}, records::QuestionSearch::kNoGroupMessage};
        showSystemMessage(this, records::QuestionSearch::kNoGroupMessage, QApplication::applicationName());
        return;
    }
    // A wait cursor is shown while the query runs and is taken back as soon as it returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_last =
        records::QuestionSearch(m_data.db())
            .run(m_edit->text(), m_single->isChecked(), m_multiple->isChecked(), m_shared->isChecked(), m_recordKind);
    QApplication::restoreOverrideCursor();
    // The window stays open for a further search; the hits are seen in the browser once it closes.
    if (!m_last.message.isEmpty()) showInfo(m_last.message);
}

}  // namespace examora::ui
