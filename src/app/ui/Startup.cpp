#include "Startup.h"

#include "MainWindow.h"
#include "SplashWindow.h"
#include "app/AppLogging.h"
#include "base/AppValues.h"
#include "base/DataFolder.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "coach/ReviewFeed.h"
#include "coach/SectionForecast.h"
#include "coach/ui/CoachPanel.h"
#include "coach/ui/ForecastPanel.h"
#include "coach/ui/ReviewTodayWindow.h"
#include "exam/PaperScorer.h"
#include "exam/ui/CandidateCard.h"
#include "exam/ui/ExamWindow.h"
#include "exam/ui/LoginWindow.h"
#include "exam/ui/ScoreWindow.h"
#include "maint/Countdown.h"
#include "maint/ui/BackupWindow.h"
#include "maint/ui/RestoreWindow.h"
#include "maint/ui/SetDateWindow.h"
#include "practice/ChapterList.h"
#include "practice/ui/ChapterPanel.h"
#include "practice/ui/MistakeSetsWindow.h"
#include "practice/ui/OutlinePanel.h"
#include "practice/ui/OwnQuestionsWindow.h"
#include "practice/ui/PracticeWindow.h"
#include "print/ui/PrintWindow.h"
#include "records/FeedbackOutbox.h"
#include "records/ui/FeedbackWindow.h"
#include "records/ui/NotesWindow.h"
#include "records/ui/RecordBrowser.h"
#include "records/ui/RecordsAsideWindow.h"
#include "records/ui/SearchWindow.h"
#include "report/ui/ReportWindow.h"
#include "sheets/OwnChapters.h"
#include "store/BankCarry.h"
#include "store/BankLookups.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <type_traits>
#include <utility>

namespace examora::ui {

QString recordsAsideQuestion(qint64 count) { return recordsAsideText(count) + QStringLiteral("现在查看这些记录吗？"); }

QString correctionsQuestion(qint64 count) { return correctionsText(count) + QStringLiteral("现在查看这些题目吗？"); }

std::vector<coach::SectionForecast> forecastDrawnPaper(Database& db, exam::TitleLevel title) {
    std::vector<coach::SectionShape> shapes;
    for (const exam::SectionMarks& m : exam::drawnPaperMarks(db, title))
        shapes.push_back({m.row.subjectTypeId, m.row.title, m.row.realTypeId, m.fullPoints});
    const std::int64_t now = base::appNow().toMSecsSinceEpoch();
    const std::optional<QDateTime> examDate = maint::loadExamDate(db);
    return coach::storeSectionForecasts(db, shapes, examDate ? examDate->toMSecsSinceEpoch() : now, now);
}

MainPanels attachMainPanels(MainWindow& main, DataModule& data) {
    MainPanels panels;
    panels.records = new RecordBrowser(main, data);
    QObject::connect(&main, &MainWindow::recordViewShown, panels.records, [records = panels.records, &main](int kind) {
        guarded(lcApp(), &main, [&] { records->enterView(kind); });
    });
    QObject::connect(&main, &MainWindow::searchRequested, panels.records, [records = panels.records, &main] {
        guarded(lcApp(), &main, [&] { records->enterSearchView(); });
    });
    // Notes and feedback opened from a record page work on the chapter of that page.
    QObject::connect(panels.records, &RecordBrowser::notesRequested, &main, [&main, &data](std::int64_t levelId) {
        const auto& node = data.currentRecordNode;
        NotesWindow::openModal(
            data, records::NoteContext{levelId, node ? itemKindOf(node->levelType) : 0, node ? node->treeId : 0},
            &main);
    });
    QObject::connect(panels.records, &RecordBrowser::feedbackRequested, &main, [&main, &data](std::int64_t levelId) {
        const auto& node = data.currentRecordNode;
        FeedbackWindow::openModal(data, levelId, node ? itemKindOf(node->levelType) : 0, &main);
    });
    panels.outline = new OutlinePanel(main, data);
    QObject::connect(&main, &MainWindow::outlineShown, panels.outline, &OutlinePanel::openPanel);
    panels.chapters = new ChapterPanel(main, data);
    QObject::connect(&main, &MainWindow::chapterPracticeShown, panels.chapters, &ChapterPanel::openPanel);
    // Notes and feedback asked for by a practice page open over its window, on its question.
    // The study report, made first: every practice window tells it of the answers it records.
    panels.report = new ReportWindow(data, &main);
    // "今日复习" follows every answer too; an attempt reaches the review log when the window moves on or closes.
    panels.review = new ReviewTodayWindow(data, &main);
    // Personal weights are fitted in the background once the log is large enough: at start and whenever a
    // practice window has added reviews, at most once a day; stopped when the main window goes.
    panels.weightFit = new coach::WeightFitRunner(data.db(), &main);
    panels.weightFit->setObjectName(QStringLiteral("weightFitRunner"));
    panels.weightFit->setClock([] { return base::appNow(); });
    const auto fitWhenDue = [fit = panels.weightFit] { guarded(lcApp(), [&] { fit->startIfDue(); }); };
    // Print and PDF of the sets the other windows show.
    panels.print = new PrintWindow(data, &main);
    QObject::connect(panels.records, &RecordBrowser::printRequested, panels.print,
                     [print = panels.print, &main](int recordKind, std::int64_t nodeId) {
                         guarded(lcApp(), &main, [&] {
                             print->showRecords(recordKind, nodeId < 0 ? std::nullopt : std::optional(nodeId), &main);
                         });
                     });
    const auto wirePracticeWindow = [&data, report = panels.report, review = panels.review, fitWhenDue,
                                     print = panels.print](PracticeWindow* window) {
        QObject::connect(
            window, &PracticeWindow::printRequested, print,
            [print, window](std::int64_t treeId, const QVector<std::int64_t>& ids, const QString& name) {
                guarded(lcApp(), window, [&] {
                    if (ids.isEmpty())
                        print->showChapter(treeId, window);
                    else
                        print->showChapterSets({{treeId, QSet<std::int64_t>(ids.begin(), ids.end())}}, name, window);
                });
            });
        QObject::connect(window, &PracticeWindow::answerRecorded, report, &ReportWindow::refreshSoon);
        QObject::connect(window, &QObject::destroyed, report, &ReportWindow::refreshSoon);
        QObject::connect(window, &QObject::destroyed, report, fitWhenDue);
        const auto reviewAgain = [review] {
            if (review->isVisible()) guarded(lcApp(), review, [&] { review->refresh(); });
        };
        QObject::connect(window, &PracticeWindow::answerRecorded, review, reviewAgain);
        QObject::connect(window, &QObject::destroyed, review, reviewAgain);
        QObject::connect(
            window, &PracticeWindow::notesRequested, window,
            [&data, window](const records::NoteContext& context) { NotesWindow::openModal(data, context, window); });
        QObject::connect(window, &PracticeWindow::feedbackRequested, window,
                         [&data, window](std::int64_t itemId, int itemKind) {
                             FeedbackWindow::openModal(data, itemId, itemKind, window);
                         });
    };
    QObject::connect(panels.chapters, &ChapterPanel::practiceWindowOpened, &main, wirePracticeWindow);
    // The sets to practise again, in a window of their own over the main window.
    panels.mistakes = new MistakeSetsWindow(data, &main);
    panels.mistakes->setStatusSource([&main] { return main.statusText(0); });
    QObject::connect(panels.mistakes, &MistakeSetsWindow::practiceWindowOpened, &main, wirePracticeWindow);
    QObject::connect(
        panels.mistakes, &MistakeSetsWindow::printRequested, panels.print,
        [&data, print = panels.print, mistakes = panels.mistakes](AnswerSource source, std::int64_t treeId) {
            guarded(lcApp(), mistakes, [&] {
                const bool errorBook = source == AnswerSource::ErrorBook;
                AnswerStore answers(data.db());
                QVector<print::ChapterIds> chapters;
                for (const SetChapter& c : errorBook ? answers.errorBookChapters() : answers.mistakeChapters()) {
                    if (treeId >= 0 && c.treeId != treeId) continue;
                    const QVector<std::int64_t> ids =
                        errorBook ? answers.errorBookItems(c.treeId) : answers.mistakeItems(c.itemKind, c.treeId);
                    chapters.push_back({c.treeId, QSet<std::int64_t>(ids.begin(), ids.end())});
                }
                print->showChapterSets(
                    chapters, errorBook ? QStringLiteral("模拟考试错题本") : QStringLiteral("练习错题"), mistakes);
            });
        });
    QObject::connect(&main, &MainWindow::mistakeSetsRequested, panels.mistakes,
                     [mistakes = panels.mistakes] { mistakes->showSet(std::nullopt); });
    // The candidate's own questions from a spreadsheet; the practice tree follows the groups added or removed.
    panels.ownQuestions = new OwnQuestionsWindow(data, &main);
    QObject::connect(&main, &MainWindow::ownQuestionsRequested, panels.ownQuestions, &OwnQuestionsWindow::present);
    QObject::connect(panels.ownQuestions, &OwnQuestionsWindow::ownChaptersChanged, panels.chapters,
                     &ChapterPanel::reloadTree);
    // The records an update of the bank could not place, attached to a question or discarded by the candidate;
    // what they become shows in the report and the sets to practise again.
    panels.recordsAside = new RecordsAsideWindow(data, &main);
    QObject::connect(&main, &MainWindow::recordsAsideRequested, panels.recordsAside, &RecordsAsideWindow::present);
    QObject::connect(panels.recordsAside, &RecordsAsideWindow::recordsChanged, panels.report,
                     &ReportWindow::refreshSoon);
    QObject::connect(panels.recordsAside, &RecordsAsideWindow::recordsChanged, panels.mistakes,
                     [mistakes = panels.mistakes] {
                         if (mistakes->isVisible()) guarded(lcApp(), mistakes, [&] { mistakes->refresh(); });
                     });
    // The study report; its chapters open like a double click in the chapter list, its sets in the sets window.
    // The exam date as the bank keeps it, counted as the home panel counts it.
    panels.report->setDaysLeftSource([&data]() -> std::optional<int> {
        const std::optional<QDateTime> exam = maint::loadExamDate(data.db());
        if (!exam) return std::nullopt;
        return maint::countdown(*exam, base::appNow());
    });
    QObject::connect(&main, &MainWindow::reportRequested, panels.report, &ReportWindow::present);
    // The review coach in the report: today's review beside the sets to practise again, the plan in a tab.
    panels.coach = new CoachPanel(data);
    panels.coach->setDaysLeftSource([&data]() -> std::optional<int> {
        const std::optional<QDateTime> exam = maint::loadExamDate(data.db());
        if (!exam) return std::nullopt;
        return maint::countdown(*exam, base::appNow());
    });
    panels.coach->setClock([] { return base::appNow(); });
    panels.review->setClock([] { return base::appNow(); });
    panels.report->addPanel(panels.coach, QStringLiteral("复习计划"));
    panels.report->addSummaryButton(panels.coach->reviewButton());
    QObject::connect(panels.report, &ReportWindow::summaryRefreshed, panels.coach,
                     [coach = panels.coach] { guarded(lcApp(), coach, [&] { coach->refreshCount(); }); });
    QObject::connect(panels.report, &ReportWindow::detailsRefreshed, panels.coach,
                     [coach = panels.coach] { guarded(lcApp(), coach, [&] { coach->refresh(); }); });
    // The forecast of each mock exam section beside the score the paper got.
    panels.forecasts = new ForecastPanel(data);
    panels.report->addPanel(panels.forecasts, QStringLiteral("预测得分"));
    QObject::connect(panels.report, &ReportWindow::detailsRefreshed, panels.forecasts,
                     [forecasts = panels.forecasts] { guarded(lcApp(), forecasts, [&] { forecasts->refresh(); }); });
    // The fit's progress shows there; once it ends, the model in use shows everywhere the report reads it.
    QObject::connect(panels.weightFit, &coach::WeightFitRunner::progressed, panels.forecasts,
                     &ForecastPanel::showFitProgress);
    QObject::connect(panels.weightFit, &coach::WeightFitRunner::finished, panels.forecasts,
                     &ForecastPanel::endFitProgress);
    QObject::connect(panels.weightFit, &coach::WeightFitRunner::failed, panels.forecasts,
                     &ForecastPanel::endFitProgress);
    QObject::connect(panels.weightFit, &coach::WeightFitRunner::finished, panels.report, &ReportWindow::refreshSoon);
    QObject::connect(panels.coach, &CoachPanel::reviewRequested, panels.review, &ReviewTodayWindow::present);
    QObject::connect(&main, &MainWindow::reviewTodayRequested, panels.review, &ReviewTodayWindow::present);
    QObject::connect(panels.review, &ReviewTodayWindow::practiceRequested, &main,
                     [&data, &main, wirePracticeWindow](const SetChapter& chapter, const QVector<std::int64_t>& ids) {
                         if (PracticeWindow* window = PracticeWindow::openItems(data, chapter, AnswerSource::Review,
                                                                                ids, main.statusText(0), &main))
                             wirePracticeWindow(window);
                     });
    QObject::connect(panels.review, &ReviewTodayWindow::printRequested, panels.print,
                     [print = panels.print, review = panels.review](const QVector<std::int64_t>& treeIds,
                                                                    const QVector<QVector<std::int64_t>>& itemIds) {
                         QVector<print::ChapterIds> chapters;
                         for (qsizetype i = 0; i < treeIds.size(); ++i)
                             chapters.push_back({treeIds[i], QSet<std::int64_t>(itemIds[i].begin(), itemIds[i].end())});
                         guarded(lcApp(), review,
                                 [&] { print->showChapterSets(chapters, QStringLiteral("今日复习"), review); });
                     });
    QObject::connect(panels.report, &ReportWindow::practiceSetRequested, panels.mistakes,
                     [mistakes = panels.mistakes](AnswerSource source) { mistakes->showSet(source); });
    // Whatever is recorded shows in a report on screen.
    QObject::connect(panels.records, &RecordBrowser::answerRecorded, panels.report, &ReportWindow::refreshSoon);
    QObject::connect(
        panels.report, &ReportWindow::chapterRequested, &main,
        [&data, &main, wirePracticeWindow](std::int64_t treeId, const QString& title, int itemKind, int questions) {
            practice::ChapterOpening opening;
            opening.chapter = ChapterRow{treeId, title, itemKind, questions, QString(), 0};
            opening.windowTitle = title;
            opening.currentChapterTitle = title;
            base::appValues().currentChapterTitle = title;
            if (PracticeWindow* window = PracticeWindow::open(data, opening, main.statusText(0), &main))
                wirePracticeWindow(window);
        });
    return panels;
}

Startup::Startup(const QString& appFolder) : m_appFolder(appFolder) {}

Startup::~Startup() {
    // An exam window still open works on the bank: it goes before the data module.
    if (m_card) delete m_card->examWindow();
    m_login.reset();
    m_card.reset();
    m_backup.reset();
    m_restore.reset();
    m_search.reset();
    m_score.reset();
    m_feedback.reset();
    m_setDate.reset();
    m_practice.reset();
    m_main.reset();
    m_splash.reset();
    m_data.reset();
}

void Startup::createAll() {
    m_splash = std::make_unique<SplashWindow>(m_appFolder);
    m_order << m_splash->objectName();

    const QString dataFolder = base::dataFolderFor(m_appFolder);
    m_data = std::make_unique<DataModule>(dataFolder);
    m_main = std::make_unique<MainWindow>(m_appFolder, *m_data);
    m_order << m_main->objectName();

    // A bank that cannot be opened is reported; start-up goes on with the connection closed. A user's copy that
    // cannot be brought up to a new shipped bank is reported too, and the copy they had is used.
    m_order << QStringLiteral("Dm_Sqlite");
    guarded(lcApp(), [&] { base::prepareUserBank(m_appFolder, dataFolder); });
    guarded(lcApp(), [&] { base::openUserBank(*m_data, dataFolder); });
    // Own questions imported before their texts were kept as content are kept so from now on.
    guarded(lcApp(), [&] {
        if (m_data->isOpen() && sheets::sanitiseOwnTexts(m_data->db()) > 0)
            qCInfo(lcApp) << "texts of own questions kept as content";
    });
    // Every finished practice attempt becomes a review event; the memory cache starts out matching the log.
    setAttemptFeed(&coach::logPracticeAttempt);
    guarded(lcApp(), [&] {
        if (m_data->isOpen()) coach::prepareMemoryStates(m_data->db());
    });

    createLaterWindows();
    m_main->setMaintenanceWindows(m_backup.get(), m_restore.get(), m_setDate.get());
    QObject::connect(m_setDate.get(), &SetDateWindow::examDateSaved, m_main.get(), &MainWindow::setCountdown);

    // The mock exam: login, candidate card, and the score window every exam window shows.
    LoginWindow* login = m_login.get();
    CandidateCard* card = m_card.get();
    ScoreWindow* score = m_score.get();
    login->setCandidateCard(card);
    card->setLoginWindow(login);
    card->setScoreWindow(score);
    score->setCentreOn(m_main.get());
    QObject::connect(m_main.get(), &MainWindow::examLoginRequested, login, &ui::LoginWindow::showLogin);

    // The record browser works in the main window's record panel; it lives as long as the main window.
    const MainPanels panels = attachMainPanels(*m_main, *m_data);
    m_records = panels.records;
    // The report follows the exam too: a scored paper, a new exam date.
    QObject::connect(
        card, &ui::CandidateCard::examStarted, panels.report,
        [this, report = panels.report, fit = panels.weightFit](ExamWindow* exam) {
            // Before the paper is answered, the coach's forecast of each section on the exam date.
            guarded(lcApp(), [&] { forecastDrawnPaper(m_data->db(), exam->session().title()); });
            // The answers of a scored paper become review events; its scores meet the forecast.
            QObject::connect(exam, &ExamWindow::paperSubmitted, report, [this] {
                guarded(lcApp(), [&] { coach::logSubmittedPaper(m_data->db(), base::appNow().toMSecsSinceEpoch()); });
                guarded(lcApp(), [&] { coach::linkSubmittedForecast(m_data->db()); });
            });
            QObject::connect(exam, &ExamWindow::paperSubmitted, report, &ReportWindow::refreshSoon);
            QObject::connect(exam, &ExamWindow::paperSubmitted, fit,
                             [fit] { guarded(lcApp(), [&] { fit->startIfDue(); }); });
        });
    QObject::connect(m_setDate.get(), &SetDateWindow::examDateSaved, panels.report, &ReportWindow::refreshSoon);
    m_records->setSearchWindow(m_search.get());
    // A fit due since the last run starts once the event loop does, never holding up the start.
    QTimer::singleShot(0, panels.weightFit, [fit = panels.weightFit] { guarded(lcApp(), [&] { fit->startIfDue(); }); });
    // The paper just scored, printed from the score window.
    QObject::connect(score, &ui::ScoreWindow::printPaperRequested, panels.print, [print = panels.print, score] {
        guarded(lcApp(), score, [&] { print->showScoredPaper(score); });
    });

    // Feedback that did not reach the server is sent again in the background while the program runs.
    auto* outbox = new records::FeedbackOutbox(
        m_data->db(), [] { return FeedbackWindow::server(); }, m_main.get());
    outbox->setObjectName(QStringLiteral("feedbackOutbox"));
    outbox->start();

    // What an update of the bank did to the candidate's records is told of once, over the main window: the questions
    // found corrected, then the records it could not place, each with the window that lists them one answer away.
    QObject::connect(m_splash.get(), &SplashWindow::handedOver, m_main.get(), [this, aside = panels.recordsAside] {
        QTimer::singleShot(0, m_main.get(), [this, aside] {
            if (!m_data || !m_data->isOpen()) return;
            bool showCorrections = false, showAside = false;
            guarded(lcApp(), [&] {
                if (const qint64 corrected = untoldCorrections(m_data->db()); corrected > 0) {
                    markCorrectionsTold(m_data->db());
                    showCorrections = askOkCancel(correctionsQuestion(corrected), m_main.get()) == kAnswerOk;
                }
                const qint64 untold = untoldRecordsAside(m_data->db());
                if (untold == 0) return;
                markRecordsAsideTold(m_data->db());
                showAside = askOkCancel(recordsAsideQuestion(untold), m_main.get()) == kAnswerOk;
            });
            if (showAside)
                aside->present();
            else if (showCorrections)
                aside->presentCorrections();
        });
    });
    m_splash->setMainWindow(m_main.get());
    QObject::connect(m_main.get(), &MainWindow::closed, m_splash.get(), [this] {
        m_splash->close();
        QApplication::quit();
    });
}

void Startup::showSplash() { m_splash->show(); }

void Startup::createLaterWindows() {
    // Each is recorded as it is made, so the order shows what was made before what.
    const auto made = [this](auto& member, auto&&... args) {
        using Window = typename std::remove_reference_t<decltype(member)>::element_type;
        member = std::make_unique<Window>(std::forward<decltype(args)>(args)...);
        m_order << member->objectName();
    };
    made(m_login);
    made(m_card, m_data->db());
    made(m_backup, *m_data);
    made(m_restore, *m_data);
    made(m_search, *m_data);
    made(m_score, m_data->db());
    made(m_feedback, *m_data, 0, 0);
    made(m_setDate, *m_data);
    made(m_practice, *m_data, practice::PracticeChapter{});
}

std::vector<QWidget*> Startup::windows() const {
    return {m_splash.get(), m_main.get(),  m_login.get(),    m_card.get(),    m_backup.get(),  m_restore.get(),
            m_search.get(), m_score.get(), m_feedback.get(), m_setDate.get(), m_practice.get()};
}

QWidget* Startup::window(const QString& objectName) const {
    for (QWidget* w : windows())
        if (w && w->objectName() == objectName) return w;
    return nullptr;
}

}  // namespace examora::ui
