#pragma once

#include "exam/ExamClock.h"
#include "exam/ExamSession.h"
#include "exam/ExamTypes.h"

#include <QPointer>
#include <QStringList>

#include <QWidget>
#include <optional>

class QKeyEvent;
class QLabel;
class QProgressBar;
class QScrollArea;
class QTimer;

namespace examora {
class Database;
}
namespace examora::browser {
class PageReader;
class PageView;
}  // namespace examora::browser
namespace examora::pages {
struct PageCommand;
}
namespace examora::ui {

class PictureButton;

class AnswerSheet;
class ScoreWindow;

// The exam window (TFrm_PeopleMachineMain, "人机对话"): one exam question per page, the answer sheet, the
// 120-minute countdown, the moves through the section rules, the calculator and the submission; after the
// submission the same window is the review of the paper with the correct answers shown.
//
// Created per exam, without an owner; it frees itself when closed. Every answer is written to the exam table
// the moment an option is clicked, so closing the window loses nothing and asks nothing.
class ExamWindow final : public QWidget {
    Q_OBJECT
public:
    // `scoreWindow` is the program's score window; without one the window makes its own.
    ExamWindow(Database& db, exam::TitleLevel title, ScoreWindow* scoreWindow, QWidget* parent = nullptr);
    ~ExamWindow() override;

    const exam::ExamSession& session() const { return m_session; }
    int currentPosition() const { return m_session.currentPosition(); }
    int questionCount() const { return m_session.questionCount(); }
    browser::PageView* view() const { return m_questionView; }
    AnswerSheet* sheet() const { return m_sheet; }
    // The timer that wakes the countdown; it stops once the count stands at zero.
    QTimer* countdownTimer() const { return m_countdownTimer; }
    int minutesLeft() const { return m_clock.minutesLeft(); }
    // The countdown's time source (the steady clock unless a test gives its own); the time left is kept.
    void setClock(const exam::Clock& clock);

    // Exam time left, to the millisecond.
    std::int64_t msLeft() const;
    // Ctrl+Enter asks this before submitting.
    static inline const QString kSubmitQuestion = QStringLiteral("确定要交卷吗？");
    // How often the time left is stored while the paper is answered (it is stored at every answer and move too).
    static constexpr int kSaveIntervalMs = exam::ExamClock::kSaveIntervalMs;

    // Draws the paper and fills the sheet and the counters; the countdown starts once it is drawn. Called
    // before the window is shown: a paper that cannot be drawn throws, and the window is not to be shown.
    void drawPaper();
    // Opens the stored paper instead, where it was left: its position, prompt flags, answers on the sheet and
    // the time it had left. A paper without time left is submitted once the window is shown. Throws like
    // drawPaper.
    void resumePaper(const exam::StoredExam& stored);
    bool paperDrawn() const { return m_paperDrawn; }

    void nextQuestion();
    void previousQuestion();
    // A click on the answer sheet.
    void jumpToQuestion(int position);
    void openCalculator();
    void submitPaper();
    // Shows what the countdown's clock says now: the minutes left, a save of the time left, and at zero the
    // submission. The countdown timer calls it.
    void updateClock();
    // The minute under way ends now; at zero the paper is submitted.
    void countdownTick();

signals:
    // The review has begun: the score window has closed.
    void reviewStarted();
    // The paper has been scored and its result written.
    void paperSubmitted();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTitleBar(const QString& images);
    QWidget* buildHeader(const QString& images);
    QWidget* buildQuestionArea(const QString& images);
    QWidget* buildBottomBar(const QString& images);

    // The first question on screen, once shown.
    void startExam();
    // False when the page could not be read (nothing is said).
    bool showPage(int position);
    void refreshSheet();
    // A move through the section rules; a sheet click keeps the review's colours.
    void moveTo(int to, bool fromSheet);
    void onPageCommand(const pages::PageCommand& command);
    // Reads the candidate's letters and the page's verdict for the question on screen, then stores them.
    void recordAnswer(const QString& lsid);
    void storeAnswer(int position, const QString& verdict, const QString& letters);
    // The sheet by result, and the legend that says so.
    void showAnswerReview();
    void beginReview();
    void placeView();
    // The keyboard: A-E (1-5) choose an option, Left/Right move, Ctrl+Enter submits; true for a key carried out.
    bool handleKey(QKeyEvent* e);
    // Stores the position, prompt flags and time left of the paper being answered; a failure is logged only.
    void saveProgress();
    void showClock(const exam::ExamClock::Update& update);
    // Sets the countdown timer for the clock's next event.
    void armClock();
    void fillCounters(int n);

    Database& m_db;
    exam::ExamSession m_session;
    exam::SteadyClock m_steadyClock;
    exam::ExamClock m_clock{m_steadyClock};
    QPointer<ScoreWindow> m_scoreWindow;
    QTimer* m_countdownTimer = nullptr;
    QWidget* m_questionArea = nullptr;
    QLabel* m_questionBackground = nullptr;
    browser::PageView* m_questionView = nullptr;
    browser::PageReader* m_pageReader = nullptr;
    QScrollArea* m_sheetScroll = nullptr;
    AnswerSheet* m_sheet = nullptr;
    PictureButton* m_previousButton = nullptr;
    PictureButton* m_nextButton = nullptr;
    QLabel* m_timeLeftLabel = nullptr;
    QLabel* m_answeredLabel = nullptr;
    QLabel* m_totalLabel = nullptr;
    QProgressBar* m_answeredBar = nullptr;
    QString m_firstPage;
    bool m_paperDrawn = false;
    bool m_resumed = false;
    bool m_closed = false;
    bool m_shownOnce = false;
};

}  // namespace examora::ui
