/*
 * A frameless window for practising one chapter, or a chosen set of its questions: the questions
 * form a page in a PageView on the left, and a numbered answer sheet of coloured buttons sits on
 * the right. open, openSet and openItems build a window and pass it to present, which makes it the
 * current one and shows it. The first show renders the page, builds the sheet and, when asked,
 * replays the recorded progress. A click in the page comes back as a page command. onPageCommand
 * reads what that command needs from the page, in the PageReader's turn, and carryOut passes it to
 * PracticeCommands. The reaction is a list of steps, which perform applies to the page, the sheet
 * buttons and the counters.
 */
#include "PracticeWindow.h"

#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ErrorTrace.h"
#include "base/FailureText.h"
#include "base/ShellConfig.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PageFieldFocus.h"
#include "base/ui/WindowChrome.h"
#include "base/ui/WindowFrame.h"
#include "base/ui/WindowKeys.h"
#include "base/ui/ZoomMemory.h"
#include "browser/ui/PageReader.h"
#include "browser/ui/PageView.h"
#include "pages/KeyScripts.h"
#include "pages/PageContract.h"
#include "pages/PageRenderer.h"
#include "practice/PracticeLogging.h"
#include "store/BankCodes.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace examora::ui {

using Mark = practice::PracticeSheetState::Mark;

namespace {

// Up/Down (and K/J) move between the questions of the page, A to E answer the question at the top of the view
// as a click on its option does, Space shows or hides its answer; not while the candidate types in the page.
void installPracticeKeys(QWidget* window, browser::PageView* view) {
    rememberZoom(view, QStringLiteral("practice"));
    // Typing in a text box or list of the page goes to it.
    auto* fields = new PageFieldFocus(view);
    new WindowKeys(window, [view, fields](QKeyEvent* e) {
        // Any modifier other than the keypad one lets the key pass, as does typing in a page
        // field. Ctrl+P and other shortcuts therefore still work, and returning false leaves the
        // key to others.
        if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || fields->editing()) return false;
        const int key = e->key();
        if (key == Qt::Key_Up || key == Qt::Key_K || key == Qt::Key_Down || key == Qt::Key_J) {
            // Up and K step back one question (-1); Down and J step forward (+1).
            view->runPageScript(pages::stepQuestionScript(key == Qt::Key_Up || key == Qt::Key_K ? -1 : 1));
            return true;
        }
        if (key >= Qt::Key_A && key <= Qt::Key_E) {
            // Qt's codes for A to E are consecutive, so Key_C gives 'A' + 2 = 'C'.
            view->runPageScript(pages::clickTopOptionScript(QChar(u'A' + (key - Qt::Key_A))));
            return true;
        }
        if (key == Qt::Key_Space) {
            view->runPageScript(pages::toggleTopAnswerScript());
            return true;
        }
        return false;
    });
}

constexpr int kWidth = 1050;
constexpr int kHeight = 712;
constexpr int kTitleHeight = 34;
constexpr int kBottomHeight = 33;
// Fixed width of the sheet column. The scroll area, the background and layoutSheet's width all
// start from it.
constexpr int kSheetWidth = 220;
// The top of the sheet picture: the white card that holds the counters and the legend.
constexpr int kSheetCardHeight = 110;

// The window that present registered last. As a QPointer it turns null when that window is
// deleted, and closeEvent clears it earlier when the closing window is the current one.
QPointer<PracticeWindow>& currentWindow() {
    static QPointer<PracticeWindow> window;
    return window;
}

// Image1: the sheet picture behind the counters and the buttons. Its card keeps its size; the part below it
// stretches over however tall the sheet grows.
class SheetBackground final : public QWidget {
public:
    SheetBackground(const QString& file, QWidget* parent) : QWidget(parent), m_picture(file) {
        setObjectName(QStringLiteral("Image1"));
        // Lets every click through to the widgets placed on the sheet.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (m_picture.isNull()) {
            p.fillRect(rect(), QColor(244, 249, 253));
            return;
        }
        // The card is drawn at its own height: kSheetCardHeight, or the picture's height if that
        // is smaller. With a picture 600 px tall on a sheet 900 px tall, rows 0 to 110 are drawn
        // as they are, and rows 110 to 600 are stretched over the remaining 790 px.
        const int card = std::min(kSheetCardHeight, m_picture.height());
        const QRect top(0, 0, width(), card);
        p.drawPixmap(top, m_picture, QRect(0, 0, m_picture.width(), card));
        p.drawPixmap(QRect(0, card, width(), height() - card), m_picture,
                     QRect(0, card, m_picture.width(), m_picture.height() - card));
    }

private:
    QPixmap m_picture;
};

QWidget* swatch(QWidget* parent, const QString& name, const QColor& colour, QRect where) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setGeometry(where);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    // The style sheet adds the border. It selects by object name, so only this widget takes it.
    w->setStyleSheet(QStringLiteral("#%1{background:%2; border:1px solid #8da2b8;}").arg(name, colour.name()));
    return w;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, QPoint at, const QString& colour, bool bold) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(tahoma(12, bold));
    l->setStyleSheet(QStringLiteral("color:%1;").arg(colour));
    l->move(at);
    // Sized to its text. setCounters later gives the three counter labels a fixed width.
    l->adjustSize();
    return l;
}

}  // namespace

// ---- the sheet button -------------------------------------------------------------------------------------

SheetButton::SheetButton(int number, QWidget* parent) : QAbstractButton(parent), m_number(number) {
    setObjectName(practice::practiceSheetButtonName(number));
    setText(QString::number(number));
    setFont(tahoma(11));
    setCursor(Qt::PointingHandCursor);
    // A click on a number leaves keyboard focus where it was, so the window's keys keep working.
    setFocusPolicy(Qt::NoFocus);
}

QColor SheetButton::colourOf(Mark mark) {
    switch (mark) {
        case Mark::Right:
            return QColor(0x3c, 0xb8, 0x4a);
        case Mark::Wrong:
            return QColor(0xe8, 0x48, 0x3f);
        case Mark::NotAnswered:
            break;
    }
    // The face colour is used for NotAnswered.
    return QColor(0xf0, 0xf0, 0xf0);  // the face colour
}

QColor SheetButton::faceColour() const { return colourOf(m_mark); }

void SheetButton::setMark(Mark mark) {
    // Setting the same mark again skips the repaint.
    if (mark == m_mark) return;
    m_mark = mark;
    update();
}

void SheetButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Shrunk by one pixel, so the edge lines fall on the last row and column inside the button.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), faceColour());
    // A raised edge as the sheet's panels have: light top-left, dark bottom-right.
    p.setPen(isDown() ? QColor(0x70, 0x70, 0x70) : Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(isDown() ? Qt::white : QColor(0x8a, 0x8a, 0x8a));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(Qt::black);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- the window -------------------------------------------------------------------------------------------

PracticeWindow::PracticeWindow(DataModule& data, const practice::PracticeChapter& chapter, QWidget* parent,
                               std::optional<practice::PracticeSet> set)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_data(data),
      m_store(data.db()),
      m_answers(data.db()),
      m_commands(m_store, &m_answers, chapter, std::move(set)),
      m_images(base::appPath(base::appFolder(), QStringLiteral("images"))) {
    setObjectName(QStringLiteral("TFrm_Problem"));
    // A chapter without a title is called 章节练习.
    setWindowTitle(chapter.title.isEmpty() ? QStringLiteral("章节练习") : chapter.title);
    setWindowIcon(QIcon(base::appPath(base::appFolder(), QStringLiteral("Images/examora.png"))));
    setFont(tahoma(11));
    resize(kWidth, kHeight);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTitleBar());
    root->addWidget(buildMiddle(), 1);
    auto* printKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // Ctrl+P asks for the chapter's tree id together with the set's item ids and a label for the
    // set. A plain chapter sends no ids and an empty label; an ErrorBook set is labelled 模拟考试错题本,
    // and any other set 练习错题.
    connect(printKey, &QShortcut::activated, this, [this] {
        const auto& set = m_commands.set();
        emit printRequested(m_commands.chapter().treeId, set ? set->itemIds : QVector<std::int64_t>(),
                            !set                                     ? QString()
                            : set->source == AnswerSource::ErrorBook ? QStringLiteral("模拟考试错题本")
                                                                     : QStringLiteral("练习错题"));
    });
    root->addWidget(buildStatusBar());

    centreOnScreen(this);
    // Runs after buildMiddle, which creates m_questionView.
    installPracticeKeys(this, m_questionView);
}

PracticeWindow::~PracticeWindow() = default;

PracticeWindow* PracticeWindow::open(DataModule& data, const practice::ChapterOpening& opening,
                                     const QString& statusText, QWidget* owner) {
    // The unique_ptr owns the window until release, so an exception thrown before present deletes
    // it.
    std::unique_ptr<PracticeWindow> window(
        new PracticeWindow(data, practice::PracticeChapter::from(opening.chapter), owner));
    // Recorded progress that cannot be read is not offered; the chapter itself opens, or says why it cannot.
    bool progress = false;
    try {
        // A failing hasProgress is only logged, and the chapter opens as if nothing had been
        // recorded.
        progress = window->m_commands.hasProgress();
    } catch (const std::exception& e) {
        base::logCaught(lcPractice(),
                        QStringLiteral("reading the recorded practice of chapter %1").arg(opening.chapter.treeId), e);
    }
    if (progress) {
        // OK sets m_resume, and loadChapter replays the progress on the first show. Cancel calls
        // startAfresh before the window is shown.
        if (askOkCancel(practice::kResumeQuestion) == kAnswerOk)
            window->m_resume = true;
        else
            guarded(lcPractice(), owner, [&] { window->m_commands.startAfresh(); });
    }
    return present(window.release(), opening.windowTitle, statusText);
}

PracticeWindow* PracticeWindow::openSet(DataModule& data, const SetChapter& chapter, AnswerSource source,
                                        const QString& statusText, QWidget* owner) {
    AnswerStore answers(data.db());
    // The error book is looked up by tree id alone; the other source by item kind and tree id.
    const QVector<std::int64_t> itemIds = source == AnswerSource::ErrorBook
                                              ? answers.errorBookItems(chapter.treeId)
                                              : answers.mistakeItems(chapter.itemKind, chapter.treeId);
    return openItems(data, chapter, source, itemIds, statusText, owner);
}

PracticeWindow* PracticeWindow::openItems(DataModule& data, const SetChapter& chapter, AnswerSource source,
                                          const QVector<std::int64_t>& itemIds, const QString& statusText,
                                          QWidget* owner) {
    // An empty set opens no window and returns nullptr, so callers must handle a null result.
    if (itemIds.isEmpty()) return nullptr;
    practice::PracticeSet set;
    set.source = source;
    set.itemIds = itemIds;
    set.numbers = practice::setSheetNumbers(data.db(), chapter.itemKind, set.itemIds);
    // The chapter's problem count becomes the number of sheet numbers, so the sheet has as many
    // buttons as the set has numbers.
    const practice::PracticeChapter practiced{chapter.treeId, chapter.itemKind, static_cast<int>(set.numbers.size()),
                                              chapter.title};
    auto* window = new PracticeWindow(data, practiced, owner, std::move(set));
    return present(window, practice::practiceSetTitle(source, chapter.title), statusText);
}

PracticeWindow* PracticeWindow::present(PracticeWindow* window, const QString& title, const QString& statusText) {
    // The window deletes itself when closed, so callers should hold it only through a QPointer or
    // the signals.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->m_titleLabel->setText(title);
    // The label is placed with move and has no layout, so it is sized to the new title by hand.
    window->m_titleLabel->adjustSize();
    window->setStatusText(0, statusText);
    // Set before show, so the window is already current when its first show loads the chapter.
    currentWindow() = window;
    window->show();
    return window;
}

PracticeWindow* PracticeWindow::current() { return currentWindow(); }

QWidget* PracticeWindow::buildTitleBar() {
    m_frame = new WindowFrame(this);
    TitleBar* titleBar = m_frame->addTitleBar(QStringLiteral("rzpnlTop"), kTitleHeight);
    titleBar->setStyleSheet(QStringLiteral("#rzpnlTop{background:#1d5fa5;}"));
    titleBar->addBackground(QStringLiteral("imgTop"), m_images + QStringLiteral("/title_bar.png"));
    m_titleLabel = titleBar->addCaption(QStringLiteral("Lbl_Title"), QString(), {});
    m_titleLabel->setFont(tahoma(13, true));
    m_titleLabel->setStyleSheet(QStringLiteral("color:white;"));
    m_titleLabel->move(20, 8);
    // The close button flush with the right edge, one and two pixels between the buttons.
    m_frame->addWindowButtons(m_images, {1, 2, 0});
    m_frame->setMaximizePictures(m_images, QStringLiteral("Max1.png"), QStringLiteral("max2.png"));
    return titleBar;
}

QWidget* PracticeWindow::buildMiddle() {
    auto* middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("pnl2"));
    auto* row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* pageArea = new QWidget(middle);
    pageArea->setObjectName(QStringLiteral("pnl6"));
    auto* pageLayout = new QVBoxLayout(pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_questionView = new browser::PageView(pageArea);
    m_questionView->setObjectName(QStringLiteral("wb1"));
    m_questionView->setCommandPrefixes(pages::practiceWindowCommandPrefixes());
    pageLayout->addWidget(m_questionView);
    connect(m_questionView, &browser::PageView::pageCommand, this, &PracticeWindow::onPageCommand);
    // Commands of a page being replaced, or whose render process died, are dropped with any read waiting for it.
    m_pageReader = new browser::PageReader(m_questionView);
    row->addWidget(pageArea, 1);

    m_sheetScroll = new QScrollArea(middle);
    m_sheetScroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_sheetScroll->setFixedWidth(kSheetWidth);
    m_sheetScroll->setFrameShape(QFrame::NoFrame);
    m_sheetScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // m_sheet keeps the size that layoutSheet gives it, rather than being fitted to the viewport.
    m_sheetScroll->setWidgetResizable(false);
    m_sheetScroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{background:#eef5fb; width:10px; margin:0;}"
                       "QScrollBar::handle:vertical{background:#b9cde0; border-radius:4px; min-height:30px;"
                       " margin:1px;}"
                       "QScrollBar::handle:vertical:hover{background:#6f9cc8;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}"));
    m_sheet = new QWidget;
    m_sheet->setObjectName(QStringLiteral("ScrollBox1_Sheet"));
    auto* back = new SheetBackground(m_images + QStringLiteral("/practice_sheet_bg.png"), m_sheet);
    // A first height only; layoutSheet resets it to the sheet's height.
    back->setGeometry(0, 0, kSheetWidth, 645);

    m_doneLabel = label(m_sheet, QStringLiteral("Lbl_Result"), QStringLiteral("已完成： 0 题"), {22, 14},
                        QStringLiteral("#1f8a2e"), true);
    m_notDoneLabel = label(m_sheet, QStringLiteral("Lbl_Not_Result"), QStringLiteral("未完成："), {22, 33},
                           QStringLiteral("#d22c22"), true);
    m_totalLabel = label(m_sheet, QStringLiteral("LblTotal"), QStringLiteral("共    计："), {22, 52},
                         QStringLiteral("#1c2b3a"), true);
    swatch(m_sheet, QStringLiteral("pnl3"), SheetButton::colourOf(Mark::Right), {8, 76, 25, 17});
    label(m_sheet, QStringLiteral("label1"), QStringLiteral("正确"), {39, 78}, QStringLiteral("#1c2b3a"), false);
    swatch(m_sheet, QStringLiteral("pnl4"), SheetButton::colourOf(Mark::Wrong), {72, 76, 25, 17});
    label(m_sheet, QStringLiteral("label2"), QStringLiteral("错误"), {103, 78}, QStringLiteral("#1c2b3a"), false);
    swatch(m_sheet, QStringLiteral("pnl5"), SheetButton::colourOf(Mark::NotAnswered), {136, 76, 25, 17});
    label(m_sheet, QStringLiteral("label3"), QStringLiteral("未答"), {167, 78}, QStringLiteral("#1c2b3a"), false);
    m_sheetScroll->setWidget(m_sheet);
    // A viewport resize, for example when the scroll bar appears or the window changes size, lays
    // the sheet out again through eventFilter.
    m_sheetScroll->viewport()->installEventFilter(this);
    row->addWidget(m_sheetScroll);
    // Runs before any button exists, so the empty sheet already fills the viewport.
    layoutSheet();
    return middle;
}

QWidget* PracticeWindow::buildStatusBar() {
    StatusStrip* strip = m_frame->addStatusStrip(QStringLiteral("Pnl_Bottom"), QStringLiteral("StatusBar1"),
                                                 kBottomHeight, {440, 250, 50});
    strip->setStyleSheet(QStringLiteral("#Pnl_Bottom{background:#dfe8f3; border-top:1px solid #b7c6d8;}"));
    QFont font;
    font.setFamilies(
        {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(12);
    font.setBold(true);
    const QString texts[] = {QStringLiteral("正式版试题量："), base::siteLine(), base::slogan()};
    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i] = strip->panel(i);
        m_statusPanels[i]->setText(texts[i]);
        m_statusPanels[i]->setFont(font);
        m_statusPanels[i]->setStyleSheet(QStringLiteral("color:#23344a;"));
    }
    m_statusPanels[2]->setAlignment(Qt::AlignCenter);
    return strip;
}

QString PracticeWindow::statusText(int panel) const {
    // Any other panel index gives an empty string, and setStatusText ignores it.
    return panel >= 0 && panel < 3 ? m_statusPanels[panel]->text() : QString();
}

void PracticeWindow::setStatusText(int panel, const QString& text) {
    if (panel >= 0 && panel < 3) m_statusPanels[panel]->setText(text);
}

SheetButton* PracticeWindow::sheetButton(int number) const { return m_buttonByNumber.value(number); }

// ---- first show -----------------------------------------------------------------------------------------------

void PracticeWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows, for example after a minimize, do not load the page again. Loading here rather
    // than in the constructor lets open set m_resume and present set the title before the page is
    // built.
    if (m_shownOnce) return;
    m_shownOnce = true;
    loadChapter();
}

void PracticeWindow::loadChapter() {
    const practice::PracticeChapter& chapter = m_commands.chapter();
    // Replayed steps may close the window, and self tells whether it still exists before
    // sheetBuilt.
    const QPointer<PracticeWindow> self(this);
    try {
        pages::PageRenderer renderer(m_data.db());
        const std::optional<practice::PracticeSet>& set = m_commands.set();
        // A set renders a page of only its items; otherwise the whole chapter is rendered. When no
        // body comes back, no page is loaded, but the sheet and counters are still built.
        const std::optional<QString> body =
            set ? renderer.practiceSetPage(static_cast<ItemKind>(chapter.levelType), chapter.treeId,
                                           QSet<std::int64_t>(set->itemIds.cbegin(), set->itemIds.cend()))
                : renderer.practicePage(static_cast<ItemKind>(chapter.levelType), chapter.treeId);
        if (body) {
            m_questionView->loadQuestionPage(base::appFolder(), *body);
            m_commands.pageShown();
            // Matching picks are judged by the page alone; the listener reports them so that they are recorded.
            if (static_cast<ItemKind>(chapter.levelType) == ItemKind::Matching)
                m_questionView->runPageScript(pages::matchingAnswerListenerScript());
        }
        // A set's buttons carry the set's own sheet numbers. A chapter's buttons are numbered 1 to
        // problemCount.
        if (set)
            buildSheetButtons(set->numbers);
        else
            buildSheetButtons(chapter.problemCount);
        // The first fill also sets the total, which later steps leave alone.
        setCounters(m_commands.sheet().initialCounters(), true);
        if (m_resume) {
            // Cleared before the replay, so the progress is replayed only once.
            m_resume = false;
            for (const practice::PracticeStep& step : m_commands.resume().steps)
                if (!perform(step)) return;
        }
    } catch (const std::exception& e) {
        // A window without its page is of no use: it closes, and the reason stands in front of the window that
        // opened it. Closed from the event loop, as this runs while the window is being shown.
        base::logCaught(lcPractice(), QStringLiteral("building the practice page of chapter %1").arg(chapter.treeId),
                        e);
        QMetaObject::invokeMethod(
            this,
            [this, text = base::failureText(e)] {
                // Taken before close: closing a window that has WA_DeleteOnClose set schedules its
                // deletion, and the QPointer then still finds the opener for the message.
                const QPointer<QWidget> opener = parentWidget();
                close();
                reportError(text, opener);
            },
            Qt::QueuedConnection);
        return;
    }
    // Only a window that survived the loading announces its sheet.
    if (self) emit sheetBuilt();
}

void PracticeWindow::buildSheetButtons(int total) {
    QVector<int> numbers;
    // A total of 3 gives {1, 2, 3}; zero or a negative total gives no buttons.
    numbers.reserve(std::max(total, 0));
    for (int n = 1; n <= total; ++n) numbers.push_back(n);
    buildSheetButtons(numbers);
}

void PracticeWindow::buildSheetButtons(const QVector<int>& numbers) {
    // practiceSheetButtons decides each button's place. The window only creates the buttons,
    // connects them and indexes them by number for ColourButton steps.
    const QVector<practice::PracticeSheetButton> layout = practice::practiceSheetButtons(numbers);
    m_buttons.reserve(layout.size());
    m_buttonByNumber.reserve(layout.size());
    for (const practice::PracticeSheetButton& b : layout) {
        auto* button = new SheetButton(b.number, m_sheet);
        button->setGeometry(b.geometry);
        connect(button, &QAbstractButton::clicked, this, [this, n = b.number] { jumpToQuestion(n); });
        // A child added to a widget that is already visible is not shown by itself.
        button->show();
        m_buttons.push_back(button);
        m_buttonByNumber.insert(b.number, button);
    }
    // The new buttons may make the sheet taller than the viewport.
    layoutSheet();
}

void PracticeWindow::setCounters(const practice::PracticeCounters& counters, bool withTotal) {
    m_doneLabel->setText(counters.done);
    m_notDoneLabel->setText(counters.notDone);
    QVector<QLabel*> labels{m_doneLabel, m_notDoneLabel};
    // Later calls from SetCounters steps pass false, so only done and notDone change after the
    // first fill.
    if (withTotal) {
        m_totalLabel->setText(counters.total);
        labels << m_totalLabel;
    }
    // Every counter gets the same fixed width, so a longer text does not shrink the counter beside
    // it.
    for (QLabel* l : labels) l->resize(practice::PracticeSheetState::kCounterWidth, l->sizeHint().height());
}

void PracticeWindow::layoutSheet() {
    int bottom = 0;
    // bottom() is inclusive, so adding 1 gives the first pixel row below the lowest button; with
    // no buttons it stays 0.
    for (const SheetButton* b : std::as_const(m_buttons)) bottom = std::max(bottom, b->geometry().bottom() + 1);
    const int viewportHeight = m_sheetScroll->viewport()->height();
    // A 10 px margin is kept below the last button. For example, with bottom 700 and a 600 px
    // viewport the sheet scrolls: its width becomes 220 minus the scroll bar's hinted width, and
    // its height 710.
    const bool scrolls = bottom + 10 > viewportHeight;
    const int width = kSheetWidth - (scrolls ? m_sheetScroll->verticalScrollBar()->sizeHint().width() : 0);
    const int height = std::max(viewportHeight, bottom + 10);
    // The sheet is never narrower than 190 px.
    m_sheet->resize(std::max(width, 190), height);
    // The background is always the full sheet width, wider than the sheet when the scroll bar
    // takes room, and as tall as the sheet.
    if (auto* back = m_sheet->findChild<QWidget*>(QStringLiteral("Image1")))
        back->setGeometry(0, 0, kSheetWidth, height);
}

void PracticeWindow::jumpToQuestion(int number) {
    // The number is handed to the page script as text.
    m_questionView->runPageScript(pages::jumpToQuestionScript(QString::number(number)));
}

// ---- page commands ------------------------------------------------------------------------------------------

void PracticeWindow::onPageCommand(const pages::PageCommand& pageCommand) {
    const std::optional<practice::PracticeCommand> command = pages::pageAction(pageCommand);
    // Commands that do not map to a practice command are dropped.
    if (!command) return;
    // One command at a time, each in the reader's turn: a second click arriving while the first waits for the
    // page (a double click on "收藏本题") must see the caption the first one leaves, not the one before it.
    if (practice::PracticeCommands::readsAnswer(*command)) {
        // The verdict and the letters given in one reading.
        m_pageReader->read(pages::readAnswerScript(*command->itemId), [this, c = *command](const QVariant& result) {
            const QVariantList pair = result.toList();
            const QVariant verdict = pair.value(0);
            carryOut(c,
                     verdict.isNull() || !verdict.isValid() ? std::nullopt : std::optional<QString>(verdict.toString()),
                     pair.value(1).toString());
        });
        return;
    }
    const QString element = practice::PracticeCommands::elementToRead(*command);
    if (element.isEmpty()) {
        // Even without a read, the command waits its turn behind any read still pending.
        m_pageReader->inTurn([this, c = *command] { carryOut(c, std::nullopt); });
        return;
    }
    m_pageReader->readValue(element, [this, c = *command](const std::optional<QString>& value) { carryOut(c, value); });
}

void PracticeWindow::carryOut(const practice::PracticeCommand& command, const std::optional<QString>& pageValue,
                              const QString& given) {
    // Handling, the steps or the message boxes may close the window, so self is checked after each
    // of them.
    const QPointer<PracticeWindow> self(this);
    practice::PracticeReaction reaction;
    guarded(lcPractice(), this, [&] {
        reaction = m_commands.handle(command, pageValue, given);
        for (const practice::PracticeStep& step : reaction.steps)
            if (!perform(step)) return;
    });
    if (!self) return;
    // Reported after the steps, outside guarded, so the page and sheet are already updated when
    // the box appears.
    if (reaction.recordFailure) reportRecordFailure(reaction.recordFailure);
    // The report shows a box, and the window may have been closed while it was open.
    if (!self) return;
    // answerRecorded follows only a recorded answer; commandHandled follows every command the
    // window survives.
    if (reaction.recorded) emit answerRecorded();
    emit commandHandled();
}

void PracticeWindow::reportRecordFailure(const std::exception_ptr& failure) {
    const QString where = QStringLiteral("recording an answer in chapter %1").arg(m_commands.chapter().treeId);
    try {
        // Rethrown to reach the stored std::exception and its message.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        // Said once per window: the candidate goes on practising, and every further failure is in the log.
        if (m_recordFailureShown) {
            base::logCaught(lcPractice(), where, e);
            return;
        }
        m_recordFailureShown = true;
        reportFailure(lcPractice(), e, this, where);
    }
}

bool PracticeWindow::perform(const practice::PracticeStep& step) {
    using Kind = practice::PracticeStep::Kind;
    const QPointer<PracticeWindow> self(this);
    switch (step.kind) {
        case Kind::ShowMessage:
            showSystemMessage(this, step.text, base::appValues().productTitle);
            break;
        case Kind::SetValue:
            m_questionView->setElementValue(step.element, step.text);
            break;
        case Kind::ColourButton:
            // A number without a button on the sheet is ignored.
            if (SheetButton* b = sheetButton(step.number)) b->setMark(step.mark);
            break;
        case Kind::SetCounters:
            // Counters from steps leave the total unchanged.
            setCounters(step.counters, false);
            break;
        case Kind::OpenNotes:
            emit notesRequested(step.context);  // answered by a modal window before emit returns
            if (!self) return false;
            // Once the notes window has closed, the follow-up step from afterNotes is performed in
            // the same way.
            return perform(m_commands.afterNotes(step.context.itemId));
        case Kind::OpenFeedback:
            emit feedbackRequested(step.context.itemId, step.context.itemKind);
            break;
        case Kind::RunScript:
            m_questionView->runPageScript(step.text);
            break;
    }
    // False tells callers that the window is gone and that no further steps should run.
    return static_cast<bool>(self);
}

// ---- title bar, closing ----------------------------------------------------------------------------

void PracticeWindow::minimizeAllWindows() { minimizeApplication(); }

void PracticeWindow::toggleMaximized() { m_frame->toggleMaximized(); }

void PracticeWindow::closeEvent(QCloseEvent* event) {
    // Only the current window clears the pointer, so a newer window stays current when an older
    // one closes.
    if (currentWindow() == this) currentWindow() = nullptr;
    QWidget::closeEvent(event);
}

void PracticeWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The viewport's height changes with the window, so the sheet is laid out again.
    layoutSheet();
}

bool PracticeWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_sheetScroll->viewport() && event->type() == QEvent::Resize) {
        layoutSheet();
        // Returning false lets the viewport handle its resize as usual.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace examora::ui
