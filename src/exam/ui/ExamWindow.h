#pragma once

#include "exam/ExamCountdown.h"
#include "exam/ExamSession.h"
#include "exam/ExamTypes.h"

#include <QPointer>
#include <QStringList>

#include <optional>
#include <QWidget>

class QLabel;
class QProgressBar;
class QScrollArea;
class QTimer;

namespace examora {
class Database;
}
namespace examora::browser {
class PageView;
}
namespace examora::pages {
struct PageCommand;
}
namespace examora::ui {
class PictureButton;
}

namespace examora::exam::ui {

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
    ExamWindow(Database& db, TitleLevel title, ScoreWindow* scoreWindow, QWidget* parent = nullptr);
    ~ExamWindow() override;

    const ExamSession& session() const { return m_session; }
    int currentPosition() const { return m_session.currentPosition(); }
    int questionCount() const { return m_session.questionCount(); }
    browser::PageView* view() const { return m_wb1; }
    AnswerSheet* sheet() const { return m_sheet; }
    // tmr1, the countdown's minute timer: tests drive it through this seam.
    QTimer* countdownTimer() const { return m_tmr1; }
    int minutesLeft() const { return m_countdown.minutesLeft(); }

    // The handlers, by control and event.
    void btn_NextClick();
    void btn_PrevClick();
    void sheetButtonClick(int position);
    void btn3Click();
    void btn5Click() { submitPaper(); }
    void img2Click() { close(); }
    void tmrtime1Timer();

signals:
    // The review has begun: the score window has closed.
    void reviewStarted();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTitleBar(const QString& images);
    QWidget* buildHeader(const QString& images);
    QWidget* buildQuestionArea(const QString& images);
    QWidget* buildBottomBar(const QString& images);

    void formShow();
    // ShowPage: false when the page could not be read (nothing is said).
    bool showPage(int position);
    void refreshSheet();
    // A move through the section rules; a sheet click keeps the review's colours.
    void moveTo(int to, bool sheetClick);
    void onPageCommand(const pages::PageCommand& command);
    void recordAnswer(const QString& lsid);
    // The candidate's letters and the page's verdict for the question on screen; nullopt when the page is gone.
    std::optional<QStringList> readAnswerValues(const QString& lsid, int position);
    void submitPaper();
    // ShowAnswerReview: the sheet by result, and the legend that says so.
    void showAnswerReview();
    void beginReview();
    void placeView();

    Database& m_db;
    ExamSession m_session;
    ExamCountdown m_countdown;
    QPointer<ScoreWindow> m_scoreWindow;
    QTimer* m_tmr1 = nullptr;
    QWidget* m_pnl6 = nullptr;
    QLabel* m_image3 = nullptr;
    browser::PageView* m_wb1 = nullptr;
    QScrollArea* m_scrollBox1 = nullptr;
    AnswerSheet* m_sheet = nullptr;
    examora::ui::PictureButton* m_btnPrev = nullptr;
    examora::ui::PictureButton* m_btnNext = nullptr;
    QLabel* m_label9 = nullptr;
    QLabel* m_lblCurrTotal = nullptr;
    QLabel* m_lblTotal = nullptr;
    QProgressBar* m_progressBar1 = nullptr;
    bool m_shownOnce = false;
    bool m_recording = false;
    bool m_recordAgain = false;
};

}  // namespace examora::exam::ui
