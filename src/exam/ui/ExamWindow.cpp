/*
 * Builds the exam window from four stacked strips (title bar, header, question area beside the
 * answer sheet, bottom bar) and drives one exam through the ExamSession. A paper is drawn or
 * resumed before the window is shown; the first show loads its first page, and every later move
 * passes the session's gate before the page view loads the new page. Option clicks arrive as page
 * commands: the letters and verdict are read back from the page, stored, and reflected on the
 * sheet and counters. A single-shot timer is re-armed from the ExamClock after each event, and at
 * zero the paper is submitted, which presents the score window and can turn the window into the
 * review. The time left is stored on moves, answers, clock saves, close and destruction, but not
 * once a close has been accepted.
 */
#include "ExamWindow.h"

#include "AnswerSheet.h"
#include "ScoreWindow.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ErrorTrace.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/Launcher.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PictureButton.h"
#include "base/ui/WindowFrame.h"
#include "base/ui/WindowKeys.h"
#include "base/ui/ZoomMemory.h"
#include "browser/ui/PageReader.h"
#include "browser/ui/PageView.h"
#include "exam/AnswerSheetLayout.h"
#include "exam/Calculator.h"
#include "exam/ExamLogging.h"
#include "exam/ExamPage.h"
#include "exam/ExamTexts.h"
#include "pages/KeyScripts.h"
#include "pages/PageCommand.h"
#include "pages/PageContract.h"
#include "store/Database.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace examora::ui {

namespace {

// Heights in pixels of the title bar, header and bottom bar; kTitleHeight also sizes the caption
// and centres the close button, and the question area takes all the height that is left (stretch 1
// in the constructor).
constexpr int kTitleHeight = 34;
constexpr int kHeaderHeight = 64;
constexpr int kBottomHeight = 56;

// A panel that paints its picture stretched over itself, under its children.
class PicturePanel final : public QWidget {
public:
    PicturePanel(const QString& name, const QString& picture, QWidget* parent) : QWidget(parent), m_picture(picture) {
        setObjectName(name);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(rect(), m_picture);
    }

private:
    QPixmap m_picture;
};

QLabel* textLabel(QWidget* parent, const QString& name, const QString& text, const QString& style) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setStyleSheet(style);
    return l;
}

// All four bottom buttons get this fixed 104x38 size, so the bar's layout can only move them,
// never stretch them.
PictureButton* pictureButton(QWidget* parent, const QString& name, const QString& stem) {
    auto* b = PictureButton::fromStem(name, stem, parent);
    b->setFixedSize(104, 38);
    return b;
}

}  // namespace

// The session gets the database and title here, but no paper exists until drawPaper or
// resumePaper; all widgets are built first so that those calls can fill the sheet and counters.
ExamWindow::ExamWindow(Database& db, exam::TitleLevel title, ScoreWindow* scoreWindow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_db(db),
      m_session(db, title),
      m_scoreWindow(scoreWindow) {
    setObjectName(QStringLiteral("TFrm_PeopleMachineMain"));
    setWindowTitle(QStringLiteral("人机对话"));
    // Closing frees the window and so runs the destructor's save; closeEvent has set m_closed by
    // then, which turns that save into a no-op.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1024, 700);
    const QString images = base::appPath(base::appFolder(), QStringLiteral("images"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTitleBar(images));
    root->addWidget(buildHeader(images));
    root->addWidget(buildQuestionArea(images), 1);
    root->addWidget(buildBottomBar(images));

    // With no score window given, or one already destroyed (the QPointer is then null), the window
    // makes a frameless dialog of its own as a child, freed together with it.
    if (!m_scoreWindow) {
        m_scoreWindow = new ScoreWindow(m_db, this);
        m_scoreWindow->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    }

    // The countdown runs from the moment the paper is drawn (see drawPaper); the timer wakes the window whenever
    // the clock has a minute or a save of the time left to report.
    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setObjectName(QStringLiteral("tmr1"));
    // Single-shot because armClock restarts it with a fresh interval after every event;
    // PreciseTimer keeps the wake-ups close to the requested time instead of the looser timing of
    // Qt's default coarse timers.
    m_countdownTimer->setSingleShot(true);
    m_countdownTimer->setTimerType(Qt::PreciseTimer);
    connect(m_countdownTimer, &QTimer::timeout, this, &ExamWindow::updateClock);
    new WindowKeys(this, [this](QKeyEvent* e) { return handleKey(e); });
}

ExamWindow::~ExamWindow() {
    // Also a window that is destroyed without being closed (the program quits) keeps the time it had left.
    saveProgress();
}

// ---- building ---------------------------------------------------------------------------------------------

QWidget* ExamWindow::buildTitleBar(const QString& images) {
    auto* frame = new WindowFrame(this);
    TitleBar* titleBar = frame->addTitleBar(QStringLiteral("pnl1"), kTitleHeight);
    titleBar->setPicture(images + QStringLiteral("/dlg_title.png"));
    QLabel* caption = titleBar->addCaption(QStringLiteral("lbl_pnl1"), windowTitle(), {});
    caption->setStyleSheet(QStringLiteral("color:white; font-weight:bold; font-size:15px;"));
    // The caption starts 14 pixels in and spans the full bar height, so its text is centred
    // vertically in the bar.
    caption->setGeometry(14, 0, caption->sizeHint().width(), kTitleHeight);
    auto* closeButton =
        PictureButton::fromStem(QStringLiteral("img2"), images + QStringLiteral("/msg_close"), titleBar);
    closeButton->setFixedSize(27, 22);
    // With a 34-pixel bar and a 22-pixel button, (34 - 22) / 2 = 6 leaves equal gaps above and
    // below the close button.
    titleBar->setButtonTop((kTitleHeight - closeButton->height()) / 2);
    frame->addButton(WindowFrame::Button::Close, closeButton, 6);
    return titleBar;
}

QWidget* ExamWindow::buildHeader(const QString& images) {
    auto* header = new PicturePanel(QStringLiteral("pnl7"), images + QStringLiteral("/exam_header_bg.png"), this);
    header->setFixedHeight(kHeaderHeight);
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(28, 6, 28, 6);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(2);
    // The labels fill a grid three to a row: the fifth text, i = 4, becomes "Label5" at row 1,
    // column 1; the stretch on the empty fourth column keeps the three columns packed to the left.
    const QStringList texts = exam::examHeaderLabels();
    const QString style = QStringLiteral("color:#1d3f66; font-size:14px;");
    for (int i = 0; i < texts.size(); ++i)
        grid->addWidget(textLabel(header, QStringLiteral("Label%1").arg(i + 1), texts.at(i), style), i / 3, i % 3);
    grid->setColumnStretch(3, 1);
    return header;
}

QWidget* ExamWindow::buildQuestionArea(const QString& images) {
    auto* middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("pnlMiddle"));
    middle->setStyleSheet(QStringLiteral("#pnlMiddle{background:#eaf1f9;}"));
    auto* layout = new QHBoxLayout(middle);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_questionArea = new QWidget(middle);
    m_questionArea->setObjectName(QStringLiteral("pnl6"));
    // m_questionArea has no layout: the background label and the page view on top of it are placed
    // by hand in placeView.
    m_questionBackground = new QLabel(m_questionArea);
    m_questionBackground->setObjectName(QStringLiteral("Image3"));
    m_questionBackground->setScaledContents(true);
    m_questionBackground->setPixmap(QPixmap(images + QStringLiteral("/exam_question_bg.png")));
    m_questionView = new browser::PageView(m_questionArea);
    m_questionView->setObjectName(QStringLiteral("wb1"));
    rememberZoom(m_questionView, QStringLiteral("exam"));
    // onPageCommand acts only on the exam answer command and drops every other command that
    // arrives.
    m_questionView->setCommandPrefixes(pages::examCommandPrefixes());
    m_pageReader = new browser::PageReader(m_questionView);
    connect(m_questionView, &browser::PageView::pageCommand, this, &ExamWindow::onPageCommand);
    // In the review every page shows its answers.
    connect(m_questionView, &browser::PageView::pageLoaded, this, [this](bool ok) {
        if (ok && m_session.reviewing()) m_questionView->runPageScript(pages::showAllAnswersScript());
    });
    // Resizes of the question area reach eventFilter, which places the background and view again.
    m_questionArea->installEventFilter(this);
    layout->addWidget(m_questionArea, 1);

    m_sheetScroll = new QScrollArea(middle);
    m_sheetScroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_sheetScroll->setFrameShape(QFrame::NoFrame);
    m_sheetScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sheetScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_sheetScroll->setWidgetResizable(true);
    // The sheet is made without a parent; setWidget hands it to the scroll area, which then owns
    // it.
    m_sheet = new AnswerSheet(images);
    m_sheetScroll->setWidget(m_sheet);
    // The sheet is 219 wide; its scroll bar comes on top of that.
    m_sheetScroll->setFixedWidth(AnswerSheet::kWidth + m_sheetScroll->verticalScrollBar()->sizeHint().width());
    // Sheet clicks go through jumpToQuestion, i.e. moveTo with fromSheet true.
    connect(m_sheet, &AnswerSheet::buttonClicked, this, &ExamWindow::jumpToQuestion);
    layout->addWidget(m_sheetScroll);
    return middle;
}

QWidget* ExamWindow::buildBottomBar(const QString& images) {
    auto* bottomBar = new PicturePanel(QStringLiteral("pnl8"), images + QStringLiteral("/exam_bottom_bg.png"), this);
    bottomBar->setFixedHeight(kBottomHeight);
    auto* layout = new QHBoxLayout(bottomBar);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(8);

    m_previousButton = pictureButton(bottomBar, QStringLiteral("btn_Prev"), images + QStringLiteral("/exam_prev"));
    m_nextButton = pictureButton(bottomBar, QStringLiteral("btn_Next"), images + QStringLiteral("/exam_next"));
    auto* calculatorButton = pictureButton(bottomBar, QStringLiteral("btn3"), images + QStringLiteral("/exam_calc"));
    auto* submitButton = pictureButton(bottomBar, QStringLiteral("btn5"), images + QStringLiteral("/exam_submit"));
    connect(m_previousButton, &PictureButton::clicked, this, &ExamWindow::previousQuestion);
    connect(m_nextButton, &PictureButton::clicked, this, &ExamWindow::nextQuestion);
    connect(calculatorButton, &PictureButton::clicked, this, &ExamWindow::openCalculator);
    connect(submitButton, &PictureButton::clicked, this, &ExamWindow::submitPaper);

    const QString plain = QStringLiteral("color:#23344a; font-size:14px;");
    const QString figure = QStringLiteral("color:#d6301f; font-size:17px; font-weight:bold;");
    // drawPaper leaves this initial text as it is, while resumePaper rewrites it from the stored
    // time left.
    m_timeLeftLabel = textLabel(bottomBar, QStringLiteral("Label9"), m_clock.label(), figure);
    // "0" and "/0" stand only until fillCounters writes the paper's real counts.
    m_answeredLabel = textLabel(bottomBar, QStringLiteral("Lbl_Curr_Total"), QStringLiteral("0"),
                                QStringLiteral("color:#1d7a3a; font-size:15px; font-weight:bold;"));
    m_totalLabel = textLabel(bottomBar, QStringLiteral("Lbl_Total"), QStringLiteral("/0"),
                             QStringLiteral("color:#23344a; font-size:15px; font-weight:bold;"));
    m_answeredBar = new QProgressBar(bottomBar);
    m_answeredBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_answeredBar->setFixedSize(160, 12);
    m_answeredBar->setTextVisible(false);
    // A range of 0 to 1 rather than 0 to 0, which QProgressBar would draw as a busy indicator;
    // fillCounters sets the real maximum.
    m_answeredBar->setRange(0, 1);
    m_answeredBar->setValue(0);
    m_answeredBar->setStyleSheet(
        QStringLiteral("QProgressBar{background:white; border:1px solid #9fb3c8; border-radius:3px;}"
                       "QProgressBar::chunk{background:#2fae4e; border-radius:2px;}"));

    // Time and progress in two short lines between the move buttons and the calculator and submit buttons.
    auto* status = new QWidget(bottomBar);
    status->setObjectName(QStringLiteral("pnlStatus"));
    auto* lines = new QGridLayout(status);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setHorizontalSpacing(4);
    lines->setVerticalSpacing(0);
    auto* time = new QHBoxLayout;
    time->setSpacing(4);
    time->addWidget(textLabel(status, QStringLiteral("Label7"), exam::ExamClock::leadText(), plain));
    time->addWidget(m_timeLeftLabel);
    time->addWidget(textLabel(status, QStringLiteral("Label10"), exam::ExamClock::unitText(), plain));
    time->addStretch(1);
    auto* count = new QHBoxLayout;
    count->setSpacing(4);
    count->addWidget(textLabel(status, QStringLiteral("Label11"), QStringLiteral("总题数："), plain));
    count->addWidget(m_answeredLabel);
    count->addWidget(m_totalLabel);
    count->addSpacing(8);
    count->addWidget(m_answeredBar, 0, Qt::AlignVCenter);
    count->addStretch(1);
    lines->addLayout(time, 0, 0);
    lines->addLayout(count, 1, 0);
    // The labels and the bar were created on bottomBar; this makes them children of status, the
    // widget whose grid holds them.
    for (QLabel* l : {m_timeLeftLabel, m_answeredLabel, m_totalLabel}) l->setParent(status);
    m_answeredBar->setParent(status);

    layout->addWidget(m_previousButton);
    layout->addWidget(m_nextButton);
    layout->addSpacing(16);
    layout->addWidget(status, 1);
    layout->addSpacing(16);
    layout->addWidget(calculatorButton);
    layout->addWidget(submitButton);
    return bottomBar;
}

// ---- showing ----------------------------------------------------------------------------------------------

void ExamWindow::drawPaper() {
    // start returns the paper's question count, used for the counters and the sheet's range.
    const int n = m_session.start(exam::ExamClock::kExamMs);
    // The first page is read now but loaded only in startExam once the window is shown; a read
    // failure throws out of drawPaper before m_paperDrawn is set, so saveProgress still writes
    // nothing.
    m_firstPage = exam::readExamPageBody(m_db, 1, m_session.reviewing());
    fillCounters(n);
    m_paperDrawn = true;
    // The clock starts only after the paper, sheet and counters are ready, so the time spent
    // reading them is not counted.
    m_clock.start();
    armClock();
}

void ExamWindow::resumePaper(const exam::StoredExam& stored) {
    const int n = m_session.resume(stored);
    // The first page is the stored current position, not question 1.
    m_firstPage = exam::readExamPageBody(m_db, m_session.currentPosition(), m_session.reviewing());
    fillCounters(n);
    m_paperDrawn = true;
    m_resumed = true;
    // A paper without time left is submitted as soon as the window is on screen (see startExam).
    m_clock.start(stored.msLeft);
    m_timeLeftLabel->setText(m_clock.label());
    armClock();
}

void ExamWindow::fillCounters(int n) {
    m_sheet->build(exam::readAnswerSheet(m_db, m_session.title()), exam::readSheetCaptions(m_db));
    m_sheet->setLegend(QStringLiteral("已答"), QStringLiteral("在答"));
    m_totalLabel->setText(QStringLiteral("/") + QString::number(n));
    const int answered = exam::answeredCount(m_db);
    m_answeredLabel->setText(QString::number(answered));
    // A maximum of at least 1 keeps the range valid for an empty paper: with n = 40 and 12
    // answered the bar shows 12 of 40; with n = 0 and 1 answered it shows 1 of 1.
    m_answeredBar->setMaximum(std::max(n, 1));
    m_answeredBar->setValue(std::min(answered, std::max(n, 1)));
}

std::int64_t ExamWindow::msLeft() const { return m_clock.msLeft(); }

void ExamWindow::saveProgress() {
    // Before drawPaper or resumePaper has succeeded there is no paper to write.
    if (!m_paperDrawn || m_closed) return;
    try {
        m_session.saveProgress(msLeft());
    } catch (const std::exception& e) {
        // The answers are stored at each click already; a lost time-left save costs at most one interval.
        base::logCaught(lcExam(), QStringLiteral("storing the exam's time left"), e);
    }
}

void ExamWindow::closeEvent(QCloseEvent* event) {
    // The save comes before the base handler so it runs while m_closed is still false; a close
    // that is ignored leaves the countdown and later saves running.
    saveProgress();
    QWidget::closeEvent(event);
    // Its last state is stored: from now on the paper may be opened in another window, which this one must not
    // write over.
    if (event->isAccepted()) {
        m_countdownTimer->stop();
        m_closed = true;
    }
}

void ExamWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // showEvent runs again after a hide and show or a minimise and restore; the page load and the
    // expired-paper check must happen only once.
    if (m_shownOnce) return;
    m_shownOnce = true;
    startExam();
}

void ExamWindow::startExam() {
    // Without a drawn paper nothing is loaded, but the move buttons are still set from the
    // session.
    if (m_paperDrawn) {
        m_questionView->loadExamPage(base::appFolder(), m_firstPage);
        // A resumed paper gets every stored answer coloured with the current position red; a fresh
        // one only marks question 1 as the one being answered.
        if (m_resumed)
            refreshSheet();
        else
            m_sheet->setColour(1, AnswerSheet::Colour::Red);
    }
    // The body is no longer needed once loaded; clearing it frees the text.
    m_firstPage.clear();
    // With a one-question paper both move buttons start disabled: 1 < 1 fails and 1 >= 2 fails.
    m_nextButton->setEnabled(m_session.currentPosition() < m_session.questionCount());
    m_previousButton->setEnabled(m_session.currentPosition() >= 2);
    placeView();
    // The time ran out while the program was closed: the paper is submitted now, as the countdown would have.
    if (m_resumed && m_clock.minutesLeft() == 0 && !m_session.submitted()) {
        // The submission is deferred until the show has finished, and the QPointer drops it if the
        // window has been destroyed meanwhile.
        const QPointer<ExamWindow> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->submitPaper();
        });
    }
}

bool ExamWindow::showPage(int position) {
    try {
        m_questionView->loadExamPage(base::appFolder(), exam::readExamPageBody(m_db, position, m_session.reviewing()));
        return true;
    } catch (const std::exception& e) {
        base::logCaught(lcExam(), QStringLiteral("exam page %1").arg(position), e);
        return false;
    }
}

void ExamWindow::refreshSheet() {
    const int position = m_session.currentPosition();
    m_nextButton->setEnabled(position != m_session.questionCount());
    m_previousButton->setEnabled(position >= 2);
    // A failure while reading the states leaves the sheet's colours as they were; the buttons
    // above are set regardless.
    guarded(lcExam(), this, [&] {
        const QHash<int, exam::AnswerState> states = exam::readAnswerStates(m_db);
        for (auto it = states.cbegin(); it != states.cend(); ++it) {
            const bool answered = exam::isAnswered(it.value());
            m_sheet->setColour(it.key(), answered ? AnswerSheet::Colour::Green : AnswerSheet::Colour::Face);
        }
        // Red is set after the loop so that the current question overrides its green or plain
        // colour.
        m_sheet->setColour(position, AnswerSheet::Colour::Red);
    });
}

void ExamWindow::placeView() {
    const QSize size = m_questionArea->size();
    // An 8-pixel margin frames the background and the view is inset 20 pixels at each side: in an
    // 800x600 area the background is at 8,8 sized 784x584 and the view at 20,8 sized 760x584.
    m_questionBackground->setGeometry(8, 8, size.width() - 16, size.height() - 16);
    m_questionView->setGeometry(20, m_questionBackground->y(), size.width() - 40, m_questionBackground->height());
}

bool ExamWindow::eventFilter(QObject* watched, QEvent* event) {
    // The page keeps the background's height.
    if (watched == m_questionArea && event->type() == QEvent::Resize) placeView();
    return QWidget::eventFilter(watched, event);
}

// ---- moves ------------------------------------------------------------------------------------------------

bool ExamWindow::handleKey(QKeyEvent* e) {
    // The keypad modifier is dropped so keypad Enter and keypad digits count like the main keys.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const int key = e->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::ControlModifier) {
        // The chord is easily pressed by mistake: it asks first, the submit button keeps its own behaviour.
        if (askOkCancel(kSubmitQuestion) == kAnswerOk) submitPaper();
        // Handled even when the candidate cancels, so the chord goes no further.
        return true;
    }
    // Any other modifier, e.g. Ctrl+A, is left to other handlers.
    if (mods != Qt::NoModifier) return false;
    // The move buttons' own rules: a disabled button does nothing.
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        PictureButton* button = key == Qt::Key_Left ? m_previousButton : m_nextButton;
        if (m_paperDrawn && button->isEnabled()) {
            if (key == Qt::Key_Left)
                previousQuestion();
            else
                nextQuestion();
        }
        // Arrows are always consumed, even when the move is refused because the button is disabled
        // or no paper is drawn.
        return true;
    }
    int option = -1;
    // Letters and digits give the same option index: A or 1 is 0, and pressing 3 gives 2, which
    // becomes option 'C' below.
    if (key >= Qt::Key_A && key <= Qt::Key_E)
        option = key - Qt::Key_A;
    else if (key >= Qt::Key_1 && key <= Qt::Key_5)
        option = key - Qt::Key_1;
    if (option < 0) return false;
    // A click on the option, judged and recorded by the page's own command; in the review options are not chosen.
    if (!m_session.submitted())
        m_questionView->runPageScript(pages::clickExamOptionScript(m_session.currentPosition(), QChar(u'A' + option)));
    // Option keys are consumed also after submission, when they do nothing.
    return true;
}

void ExamWindow::nextQuestion() { moveTo(m_session.currentPosition() + 1, false); }

void ExamWindow::previousQuestion() { moveTo(m_session.currentPosition() - 1, false); }

void ExamWindow::jumpToQuestion(int position) { moveTo(position, true); }

void ExamWindow::moveTo(int to, bool fromSheet) {
    // Targets outside 1 to questionCount are ignored, e.g. Next on the last question.
    if (to < 1 || to > m_session.questionCount()) return;
    // showInfo waits for the candidate, during which the window can be closed and freed; self
    // tells whether it still exists.
    const QPointer<ExamWindow> self(this);
    exam::GateResult gate;
    // A gate that throws aborts the move with nothing shown on screen changed.
    if (!guarded(lcExam(), this, [&] { gate = m_session.gate(m_session.currentPosition(), to); })) return;
    if (!gate.allowed) {
        showInfo(exam::refusalMessage());
        return;
    }
    // Each section prompt is shown in turn before the page changes.
    for (const exam::SectionPrompt prompt : gate.prompts) {
        showInfo(exam::promptText(prompt));
        if (!self) return;
    }
    // From the sheet the position is set whatever showPage returns; from the buttons and keys it
    // changes only after the page has loaded.
    if (fromSheet) {
        m_session.setCurrentPosition(to);
        showPage(to);
        // In the review a sheet click leaves the colours by result alone.
        if (!m_session.reviewing()) refreshSheet();
        saveProgress();
        return;
    }
    if (!showPage(to)) return;
    m_session.setCurrentPosition(to);
    refreshSheet();
    saveProgress();
}

// ---- answers ----------------------------------------------------------------------------------------------

void ExamWindow::onPageCommand(const pages::PageCommand& command) {
    if (command.prefix != pages::kExamAnswerCommand) return;
    // Once the paper is submitted a click on an option records nothing (the view has kept the page).
    if (m_session.submitted()) return;
    recordAnswer(command.argument);
}

void ExamWindow::recordAnswer(const QString& lsid) {
    const int position = m_session.currentPosition();
    // Only a command for the question on screen is taken: a command carrying "5" while question 6
    // is shown is dropped.
    if (lsid != QString::number(position)) return;
    // Both values in one reading, so they belong to the same click. Clicks are read in turn, each after the one
    // before is stored, so the last state of the page is the one kept; a move drops the reads of the page it left.
    m_pageReader->readValues({pages::examAnswerId(lsid), pages::verdictId(position)},
                             [this, position](const std::optional<QStringList>& values) {
                                 if (values && m_session.currentPosition() == position)
                                     storeAnswer(position, values->at(1), values->at(0).toUpper());
                             });
}

void ExamWindow::storeAnswer(int position, const QString& verdict, const QString& letters) {
    std::optional<exam::RecordedAnswer> recorded;
    // If recording throws, recorded stays empty and the sheet and counters are left as they were.
    guarded(lcExam(), this, [&] { recorded = m_session.recordAnswer(position, verdict, letters); });
    if (recorded && recorded->found) {
        // An answer is only ever coloured green here; a state that is not answered leaves the
        // question's colour unchanged.
        if (exam::isAnswered(recorded->state)) m_sheet->setColour(position, AnswerSheet::Colour::Green);
        m_answeredLabel->setText(QString::number(recorded->answeredCount));
        m_answeredBar->setValue(recorded->answeredCount);
    }
    // The time left is stored even when recording failed or found nothing.
    saveProgress();
}

// ---- countdown, calculator, submission --------------------------------------------------------------------

void ExamWindow::updateClock() { showClock(m_clock.update()); }

void ExamWindow::countdownTick() { showClock(m_clock.endMinute()); }

void ExamWindow::setClock(const exam::Clock& clock) {
    m_clock.setClock(clock);
    // The timer is re-armed only if it was running, so a countdown stopped at zero or by closing
    // stays stopped.
    if (m_countdownTimer->isActive()) armClock();
}

void ExamWindow::showClock(const exam::ExamClock::Update& update) {
    if (update.minutesChanged) m_timeLeftLabel->setText(m_clock.label());
    if (update.saveDue) saveProgress();
    // The timer is re-armed or stopped from the clock's new state before submitPaper presents the
    // score window.
    armClock();
    // At zero the paper is handed in; a paper submitted already says so.
    if (update.expired) submitPaper();
}

void ExamWindow::armClock() {
    const std::int64_t ms = m_clock.msUntilNextEvent();
    // A negative value means the clock has no further event; a closed window never re-arms.
    if (ms < 0 || m_closed) {
        m_countdownTimer->stop();
        return;
    }
    // The wait is capped at kMinuteMs, so even a distant event is reached through wake-ups of at
    // most that length, each recomputing the time left.
    m_countdownTimer->start(static_cast<int>(std::min<std::int64_t>(ms, exam::ExamClock::kMinuteMs)));
}

void ExamWindow::openCalculator() {
    const QString program = exam::calculatorProgram(base::appFolder());
    // An empty path, as calculatorProgram returns it, opens nothing.
    if (!program.isEmpty()) launcher().startProgram(program);
}

void ExamWindow::submitPaper() {
    std::optional<QVector<exam::SectionScore>> scores;
    // beginSubmission returns no scores for a paper submitted already, which gets a message
    // instead of a second scoring.
    if (!guarded(lcExam(), this, [&] { scores = m_session.beginSubmission(); })) return;
    if (!scores) {
        showInfo(exam::ExamSession::repeatedSubmissionMessage());
        return;
    }
    const QPointer<ExamWindow> self(this);
    // A slot connected to paperSubmitted may close and free the window, so the score window is
    // presented only while self still exists.
    emit paperSubmitted();
    if (!self) return;
    // The first callback colours the sheet by result and the second starts the review; both check
    // that the window still exists.
    m_scoreWindow->present(
        [self] {
            if (self) self->showAnswerReview();
        },
        [self] {
            if (self) self->beginReview();
        });
}

void ExamWindow::showAnswerReview() {
    guarded(lcExam(), this, [&] {
        const QHash<int, exam::AnswerState> states = exam::readAnswerStates(m_db);
        for (auto it = states.cbegin(); it != states.cend(); ++it) {
            // States other than Right and Wrong, such as unanswered questions, keep their current
            // colour.
            if (it.value() == exam::AnswerState::Right)
                m_sheet->setColour(it.key(), AnswerSheet::Colour::Green);
            else if (it.value() == exam::AnswerState::Wrong)
                m_sheet->setColour(it.key(), AnswerSheet::Colour::Red);
        }
    });
    m_sheet->setLegend(QStringLiteral("正确"), QStringLiteral("错误"));
}

void ExamWindow::beginReview() {
    // The session is finished before the reload, because both the page body and the pageLoaded
    // handler depend on m_session.reviewing().
    m_session.finishSubmission();
    // The question on screen shows its answer at once, like every page from now on.
    showPage(m_session.currentPosition());
    emit reviewStarted();
}

}  // namespace examora::ui
