// The review coach as the running program wires it: a practice answer reaches the review log when its window
// closes; Ctrl+R opens today's review, a chapter opens its due questions in a practice window and a right answer
// takes the question out of today's review; the report shows the count, "今日计划", the plan chart and the daily
// budget, and says plainly when the budget cannot cover the bank in time. A log over the threshold gets personal
// weights fitted in the background and the report says which weights are in use.

#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "app/ui/MainWindow.h"
#include "app/ui/Startup.h"
#include "app/ui/UpdateCheck.h"
#include "base/AppValues.h"
#include "base/ui/PictureButton.h"
#include "browser/ui/PageView.h"
#include "coach/CoachSettings.h"
#include "coach/ReviewLog.h"
#include "coach/WeightFitRunner.h"
#include "coach/ui/CoachPanel.h"
#include "coach/ui/ForecastPanel.h"
#include "coach/ui/ReviewTodayWindow.h"
#include "exam/ui/CandidateCard.h"
#include "exam/ui/ExamWindow.h"
#include "maint/Countdown.h"
#include "practice/ui/PracticeWindow.h"
#include "print/ui/PrintWindow.h"
#include "report/ui/ReportWindow.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/Database.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUuid>

using namespace examora;
using namespace examora::ui;

class TestCoachWiring : public test::GuiTestCase {
    Q_OBJECT
public:
    TestCoachWiring() : GuiTestCase(test::Opens::Program, test::Pictures::All) {}

private slots:
    void init();
    void cleanup();
    void review_answersFeedTodaysReview();
    void report_showsPlanAndBudget();
    void exam_sectionForecastMeetsScore();
    void fit_personalWeightsOverThreshold_data();
    void fit_personalWeightsOverThreshold();

private:
    ReportWindow* report() const { return m_startup->mainWindow()->findChild<ReportWindow*>(); }
    ReviewTodayWindow* review() const { return m_startup->mainWindow()->findChild<ReviewTodayWindow*>(); }
    CoachPanel* coach() const { return report()->findChild<CoachPanel*>(); }
    QStringList reviewRows() const {
        QStringList rows;
        for (int i = 0; i < review()->tree()->topLevelItemCount(); ++i)
            rows << review()->tree()->topLevelItem(i)->text(0) + u'|' + review()->tree()->topLevelItem(i)->text(1);
        return rows;
    }
    void answer(PracticeWindow* window, std::int64_t itemId, bool right);

    std::int64_t m_treeId = 0;
    QString m_title;
    std::int64_t m_items[2] = {};
};

void TestCoachWiring::init() {
    // A bank of its own for each test.
    startWindowTest();
    showMainWindow();
    if (QTest::currentTestFailed()) return;
    Database& db = m_startup->data().db();
    Statement first = db.prepare(QStringLiteral(
        "select t.TREE_ID, t.TREE_TITLE from ICOM_QUESTION_TREE_TABLE t join ICOM_RADIO_LEVEL_TABLE i on i.TREE_ID = "
        "t.TREE_ID where t.LEVEL_TYPE = 1 group by t.TREE_ID having count(*) >= 3 order by t.TREE_ID limit 1"));
    QVERIFY(first.next());
    m_treeId = first.int64(0);
    m_title = first.text(1);
    for (int n = 1; n <= 2; ++n)
        m_items[n - 1] =
            db.scalar(QStringLiteral("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID=? and LEVEL_CODE=?"),
                      m_treeId, n)
                .toLongLong();
}

void TestCoachWiring::cleanup() {
    base::setAppClock({});
    endWindowTest();
}

void TestCoachWiring::answer(PracticeWindow* window, std::int64_t itemId, bool right) {
    const std::int64_t option =
        m_startup->data()
            .db()
            .scalar(QStringLiteral("select QUESTION_ID from ICOM_RADIO_QUESTION_TABLE where LEVEL_ID=? and "
                                   "IF_RIGHT=? limit 1"),
                    itemId, right ? 1 : 0)
            .toLongLong();
    QSignalSpy recorded(window, &PracticeWindow::answerRecorded);
    window->pageView()->runPageScript(
        QStringLiteral("document.getElementById('answer_select_%1').click();").arg(option));
    QTRY_COMPARE(recorded.count(), 1);
}

void TestCoachWiring::review_answersFeedTodaysReview() {
    Database& db = m_startup->data().db();
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    // The second question was missed three days ago: it is due today.
    coach::ReviewLog(db).append(
        {m_items[1], 1, now - 3 * coach::Fsrs::kDayMs, false, 0, coach::ReviewSource::Practice});

    // A wrong answer in chapter practice reaches the log once the window closes.
    practice::ChapterOpening opening;
    opening.chapter = ChapterRow{m_treeId, m_title, 1, 3, QString(), 0};
    opening.windowTitle = m_title;
    QPointer<PracticeWindow> window = PracticeWindow::open(m_startup->data(), opening, QString());
    QVERIFY(window);
    QVERIFY(window->pageView()->waitForLoaded());
    answer(window, m_items[0], false);
    QCOMPARE(coach::ReviewLog(db).size(), 1);
    window->close();
    QTRY_VERIFY(!window);
    QCOMPARE(coach::ReviewLog(db).size(), 2);
    QCOMPARE(db.scalar(QStringLiteral("select RATING from tbl_review_log where LEVEL_ID=?"), m_items[0]).toInt(), 1);

    // Ctrl+R: today only the question missed days ago is due.
    QApplication::setActiveWindow(m_startup->mainWindow());
    QTRY_VERIFY(m_startup->mainWindow()->isActiveWindow());
    QTest::keyClick(m_startup->mainWindow(), Qt::Key_R, Qt::ControlModifier);
    QTRY_VERIFY(review() && review()->isVisible());
    QCOMPARE(reviewRows(), QStringList{m_title + QStringLiteral("|1")});

    // "打印…" puts today's due questions on paper.
    auto* print = m_startup->mainWindow()->findChild<PrintWindow*>();
    QVERIFY(print);
    review()->findChild<QPushButton*>(QStringLiteral("btnPrintReview"))->click();
    QTRY_VERIFY(print->isVisible());
    QCOMPARE(print->set().questionCount(), 1);
    QCOMPARE(print->set().name, QStringLiteral("今日复习 · ") + m_title);
    print->reject();

    // Its chapter opens that question alone; a right answer takes it out of today's review.
    emit review()->tree()->itemDoubleClicked(review()->tree()->topLevelItem(0), 0);
    QTRY_VERIFY(PracticeWindow::current() && PracticeWindow::current()->isVisible());
    window = PracticeWindow::current();
    QVERIFY(window->pageView()->waitForLoaded());
    QVERIFY(window->sheetButton(2));
    QVERIFY(!window->sheetButton(1));
    answer(window, m_items[1], true);
    window->close();
    QTRY_VERIFY(!window);
    QTRY_VERIFY(reviewRows().isEmpty());
    const std::int64_t dueAt =
        db.scalar(QStringLiteral("select DUE_AT from tbl_memory_state where LEVEL_TYPE=1 and LEVEL_ID=?"), m_items[1])
            .toLongLong();
    QVERIFY(dueAt > QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)).toMSecsSinceEpoch());

    // Tomorrow the wrong answer of today is due.
    base::setAppClock([] { return QDateTime::currentDateTime().addDays(1); });
    review()->present();
    QCOMPARE(reviewRows(), QStringList{m_title + QStringLiteral("|1")});
}

void TestCoachWiring::report_showsPlanAndBudget() {
    Database& db = m_startup->data().db();
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    coach::ReviewLog(db).append(
        {m_items[0], 1, now - 3 * coach::Fsrs::kDayMs, false, 0, coach::ReviewSource::Practice});
    base::setAppClock([] { return QDate::currentDate().startOfDay().addSecs(9 * 3600); });
    maint::saveExamDate(db, QDate::currentDate().addDays(60));

    QTest::mouseClick(m_startup->mainWindow()->findChild<PictureButton*>(QStringLiteral("Img_report")), Qt::LeftButton,
                      {}, QPoint(75, 55));
    QTRY_VERIFY(report() && report()->isVisible());
    auto* button = report()->findChild<QPushButton*>(QStringLiteral("btnReviewToday"));
    QVERIFY(button);
    QTRY_COMPARE(button->text(), QStringLiteral("今日复习（1）"));
    QTRY_VERIFY(coach()->todayPlanText().startsWith(QStringLiteral("今日计划：复习 1 题，新题 ")));
    // One day of plan for each day the report counts to the exam.
    const int daysLeft = report()->summaryText(QStringLiteral("lblDaysLeft")).toInt();
    QVERIFY(daysLeft >= 59);
    QCOMPARE(coach()->plan().days.size(), std::size_t(daysLeft));
    QVERIFY(coach()->plan().coversInTime);
    const QList<QAbstractSeries*> series = coach()->planChart()->chart()->series();
    QVERIFY(series.size() >= 2);
    QCOMPARE(qobject_cast<QLineSeries*>(series.first())->points().size(), daysLeft);

    // A budget too small for the bank: said plainly, and kept in the bank.
    coach()->budgetBox()->setValue(1);
    QCOMPARE(db.scalar(QStringLiteral("select VALUE from tbl_coach_setting where NAME='DAILY_BUDGET'")).toString(),
             QStringLiteral("1"));
    QVERIFY(!coach()->plan().coversInTime);
    QVERIFY2(coach()->planSummaryText().contains(QStringLiteral("练不完全部题目")),
             qPrintable(coach()->planSummaryText()));
    QCOMPARE(coach()->todayPlanText(), QStringLiteral("今日计划：复习 1 题，新题 0 题"));

    // The report's button opens today's review.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(review()->isVisible());

    // A look at the plan as the candidate sees it.
    coach()->budgetBox()->setValue(100);
    auto* tabs = report()->findChild<QTabWidget*>(QStringLiteral("tabReport"));
    tabs->setCurrentWidget(coach());
    QTest::qWait(50);
    const QString shot = qEnvironmentVariable("EXAMORA_COACH_SCREENSHOT");
    if (!shot.isEmpty()) QVERIFY(report()->grab().save(shot));
}

// A mock exam is forecast section by section on the exam date when it starts, and the report sets the forecast
// beside the score the paper got once it is submitted.
void TestCoachWiring::exam_sectionForecastMeetsScore() {
    Database& db = m_startup->data().db();
    maint::saveExamDate(db, QDate::currentDate().addDays(30));
    auto* card = qobject_cast<CandidateCard*>(m_startup->window(QStringLiteral("TFrm_PeopleMachineType")));
    card->setTitleLevel(exam::TitleLevel::DeputySenior);
    card->startExam();
    QPointer<ExamWindow> paper = card->examWindow();
    QVERIFY(paper);
    QVERIFY(paper->view()->waitForLoaded());
    const std::int64_t session = db.scalar(QStringLiteral("select PAPER_ID from tbl_exam_session")).toLongLong();
    const std::int64_t sections =
        db.scalar(QStringLiteral("select count(*) from tbl_section_forecast where PAPER_ID=?"), session).toLongLong();
    QVERIFY(sections >= 2);
    // Nothing reviewed yet: every question of a pool counts as a coin toss, half of each section's marks.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_section_forecast where PAPER_ID=? and "
                                      "abs(PREDICTED_SCORE - SCORE_TOTAL / 2) < 1e-9 and FORECAST_FOR=?"),
                       session, std::int64_t(QDate::currentDate().addDays(30).startOfDay().toMSecsSinceEpoch()))
                 .toLongLong(),
             sections);
    const double fullMarks =
        db.scalar(QStringLiteral("select sum(SCORE_TOTAL) from tbl_section_forecast where PAPER_ID=?"), session)
            .toDouble();

    // Submitted unanswered, the paper scores nothing: the forecast was half the marks too high.
    paper->submitPaper();
    QTRY_VERIFY(db.scalar(QStringLiteral("select count(*) from tbl_section_forecast where EXAM_PAPER_ID is not null"))
                    .toLongLong() == sections);
    QTest::mouseClick(m_startup->mainWindow()->findChild<PictureButton*>(QStringLiteral("Img_report")), Qt::LeftButton,
                      {}, QPoint(75, 55));
    QTRY_VERIFY(report() && report()->isVisible());
    auto* forecasts = report()->findChild<ForecastPanel*>();
    QVERIFY(forecasts);
    QTRY_COMPARE(forecasts->table()->rowCount(), static_cast<int>(sections));
    QCOMPARE(forecasts->error().papers, 1);
    QVERIFY(qFuzzyCompare(forecasts->error().meanAbsolute, fullMarks / 2 / static_cast<double>(sections)));
    QVERIFY(qFuzzyCompare(forecasts->error().meanSigned, forecasts->error().meanAbsolute));
    QVERIFY2(forecasts->errorText().startsWith(QStringLiteral("1 次模拟考试")), qPrintable(forecasts->errorText()));
    QCOMPARE(forecasts->table()->item(0, 4)->text(), QStringLiteral("0.0"));
}

namespace {
// A candidate who forgets faster than the default weights expect, over `days` days up to now, each answer drawn
// with that memory's recall; `perQuestion` reviews at most per question.
void writeForgetfulLog(Database& db, int questions, int days, int perQuestion) {
    coach::FsrsWeights w = coach::defaultFsrsWeights();
    w[0] = 0.1;
    w[1] = 0.4;
    w[2] = 0.8;
    w[3] = 2.5;
    w[8] = 1.2;
    w[20] = 0.4;
    const coach::Fsrs truth(w);
    QRandomGenerator rng(11);
    const std::int64_t end = QDateTime::currentMSecsSinceEpoch(), start = end - days * coach::Fsrs::kDayMs;
    coach::ReviewLog log(db);
    Transaction tx(db);
    for (int q = 0; q < questions; ++q) {
        std::int64_t at = start + rng.bounded(std::max(1, days / 4)) * coach::Fsrs::kDayMs + rng.bounded(3600000);
        std::optional<coach::MemoryState> state;
        for (int n = 0; n < perQuestion && at < end; ++n) {
            const double p = state ? truth.recallAt(*state, at) : 0.6;
            const coach::Rating r = rng.generateDouble() < p ? coach::Rating::Good : coach::Rating::Again;
            log.appendLogged({QUuid::createUuid().toString(QUuid::WithoutBraces), 900000 + q, 1, at, r, 0,
                              coach::ReviewSource::Practice});
            state = truth.review(state, at, r);
            at += std::max<std::int64_t>(1, std::llround(state->intervalDays * (0.5 + 1.5 * rng.generateDouble()))) *
                  coach::Fsrs::kDayMs;
        }
    }
    tx.commit();
}
}  // namespace

void TestCoachWiring::fit_personalWeightsOverThreshold_data() {
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("perQuestion");
    QTest::addColumn<bool>("due");
    QTest::addColumn<bool>("closeWhileFitting");
    QTest::newRow("over the threshold") << 600 << 240 << 100 << true << false;
    QTest::newRow("closed while fitting") << 600 << 240 << 100 << true << true;
    // Twelve days back from now touch at most thirteen calendar days.
    QTest::newRow("many reviews on too few days") << 600 << 12 << 100 << false << false;
    QTest::newRow("one review short") << int(coach::FitThreshold::kMinimumReviews - 1) << 60 << 1 << false << false;
}

// Personal weights are fitted in the background with the report open, saved when they predict the later part of the
// log better, and the report says which weights are in use; a log below the threshold keeps the defaults. Closing
// the program stops a fit under way and stores nothing.
void TestCoachWiring::fit_personalWeightsOverThreshold() {
    QFETCH(int, questions);
    QFETCH(int, days);
    QFETCH(int, perQuestion);
    QFETCH(bool, due);
    QFETCH(bool, closeWhileFitting);
    Database& db = m_startup->data().db();
    writeForgetfulLog(db, questions, days, perQuestion);
    auto* runner = m_startup->mainWindow()->findChild<coach::WeightFitRunner*>(QStringLiteral("weightFitRunner"));
    QVERIFY(runner);
    report()->present();
    QTRY_VERIFY(report()->isVisible());
    auto* forecasts = report()->findChild<ForecastPanel*>();
    QTRY_VERIFY(!forecasts->modelText().isEmpty());
    QVERIFY2(forecasts->modelText().startsWith(QStringLiteral("记忆模型：默认参数（复习记录满 1000 次、跨 14 天后")),
             qPrintable(forecasts->modelText()));

    QSignalSpy progressed(runner, &coach::WeightFitRunner::progressed);
    QSignalSpy finished(runner, &coach::WeightFitRunner::finished);
    QVERIFY(coach::ReviewLog(db).size() >= (due ? 1000 : 999));
    QCOMPARE(runner->startIfDue(), due);
    if (!due) {
        QVERIFY(!runner->isRunning());
        QVERIFY(!coach::CoachSettings(db).personalWeights());
        return;
    }
    // The window answers while the fit runs, and shows its progress.
    QTRY_VERIFY(progressed.count() >= 1);
    QTRY_VERIFY(forecasts->fitProgressText().startsWith(QStringLiteral("正在后台用你的复习记录拟合个人参数：第 ")));
    if (closeWhileFitting) {
        QVERIFY(runner->isRunning());
        m_startup.reset();
        Database bank;
        openBank(bank, DataModule::bankPathFor(m_folder), true);
        QCOMPARE(bank.scalar(QStringLiteral("select count(*) from tbl_coach_setting where NAME in "
                                            "('PERSONAL_WEIGHTS', 'WEIGHT_FIT_DAY')"))
                     .toLongLong(),
                 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    QCOMPARE(progressed.count(), coach::WeightFitRunner::kSteps);
    QCOMPARE(finished.first().first().toBool(), true);
    coach::CoachSettings settings(db);
    QVERIFY(settings.personalWeights().has_value());
    // The memory cache follows the weights now in use.
    QVERIFY(coach::ReviewLog(db, settings.model()).memoryStatesCurrent());
    QTRY_VERIFY(forecasts->fitProgressText().isEmpty());
    QTRY_VERIFY2(forecasts->modelText().startsWith(QStringLiteral("记忆模型：个人参数。")),
                 qPrintable(forecasts->modelText()));
    const std::optional<coach::FitRecord> fit = coach::FitRecord::load(db);
    QVERIFY(fit);
    QVERIFY(fit->fitted.logLoss < fit->defaults.logLoss);
    QVERIFY(forecasts->modelText().contains(QString::number(fit->fitted.logLoss, 'f', 4)));
    qInfo("held-out log loss default %.4f fitted %.4f on %lld reviews", fit->defaults.logLoss, fit->fitted.logLoss,
          static_cast<long long>(fit->defaults.reviews));
    // At most once a day.
    QVERIFY(!runner->startIfDue());
}

EXAMORA_GUI_TEST_MAIN(TestCoachWiring)
#include "tst_coachwiring.moc"
