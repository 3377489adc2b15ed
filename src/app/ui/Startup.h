#pragma once

#include "coach/SectionForecast.h"
#include "coach/WeightFitRunner.h"
#include "exam/ExamTypes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace examora {
class Database;
class DataModule;
}  // namespace examora

namespace examora::ui {

class BackupWindow;
class CandidateCard;
class ChapterPanel;
class CoachPanel;
class FeedbackWindow;
class LoginWindow;
class PracticeWindow;
class RestoreWindow;
class ScoreWindow;
class SearchWindow;
class SetDateWindow;
class ForecastPanel;
class ReviewTodayWindow;
class MainWindow;
class MistakeSetsWindow;
class OwnQuestionsWindow;
class ReportWindow;
class OutlinePanel;
class RecordBrowser;
class RecordsAsideWindow;
class SplashWindow;

// The panels that work inside the main window, owned by it.
class PrintWindow;

struct MainPanels {
    OutlinePanel* outline = nullptr;
    ChapterPanel* chapters = nullptr;
    RecordBrowser* records = nullptr;
    MistakeSetsWindow* mistakes = nullptr;
    OwnQuestionsWindow* ownQuestions = nullptr;
    ReportWindow* report = nullptr;
    ReviewTodayWindow* review = nullptr;
    CoachPanel* coach = nullptr;
    ForecastPanel* forecasts = nullptr;
    coach::WeightFitRunner* weightFit = nullptr;
    PrintWindow* print = nullptr;
    RecordsAsideWindow* recordsAside = nullptr;
};

// Before a mock exam: the coach's forecast of each section of the paper just drawn, on the stored exam date (now
// when there is none). Returns what was stored (nothing for a paper forecast already).
std::vector<coach::SectionForecast> forecastDrawnPaper(Database& db, exam::TitleLevel title);

// What the candidate is asked once after an update of the bank set `count` records aside: the update's word on them
// and whether to open "未能对应的学习记录" now.
QString recordsAsideQuestion(qint64 count);
// The same for `count` questions an update found corrected, whose list is the window's second tab.
QString correctionsQuestion(qint64 count);

// Creates the outline, chapter practice and record panels in the main window, connects its switches to them, and
// opens the notes and feedback windows that their pages ask for.
MainPanels attachMainPanels(MainWindow& main, DataModule& data);

// Creates the long-lived windows and the data module in their fixed order, before any is shown, and wires
// the hand-over from the splash to the main window and the end of the program.
class Startup final {
public:
    explicit Startup(const QString& appFolder);
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;
    ~Startup();

    void createAll();
    void showSplash();

    SplashWindow* splash() const { return m_splash.get(); }
    MainWindow* mainWindow() const { return m_main.get(); }
    DataModule& data() const { return *m_data; }
    RecordBrowser* recordBrowser() const { return m_records; }
    // Object names of the created objects, in creation order.
    QStringList creationOrder() const { return m_order; }
    // A created window by its object name; none for a name no window has.
    QWidget* window(const QString& objectName) const;

private:
    void createLaterWindows();
    // Every window made here, splash and main window first, then the later windows in creation order.
    std::vector<QWidget*> windows() const;

    QString m_appFolder;
    std::unique_ptr<SplashWindow> m_splash;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<DataModule> m_data;
    // The later windows, made before any is shown so that their fields live for the run. The practice and
    // feedback windows that the user meets are made per use; these two instances stay idle.
    std::unique_ptr<LoginWindow> m_login;
    std::unique_ptr<CandidateCard> m_card;
    std::unique_ptr<BackupWindow> m_backup;
    std::unique_ptr<RestoreWindow> m_restore;
    std::unique_ptr<SearchWindow> m_search;
    std::unique_ptr<ScoreWindow> m_score;
    std::unique_ptr<FeedbackWindow> m_feedback;
    std::unique_ptr<SetDateWindow> m_setDate;
    std::unique_ptr<PracticeWindow> m_practice;
    RecordBrowser* m_records = nullptr;  // owned by the main window
    QStringList m_order;
};

}  // namespace examora::ui
