// The study report and the feedback outbox as the running program wires them: the home tile brings the report up
// and reads it again, a double click opens the chapter with its resume question, each set button opens its own set,
// answers and a real submission show at once, the exam date comes from the bank, midnight moves "today"; the outbox
// the program starts waits for the network and sends a report queued offline once the server answers.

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
#include "exam/ui/CandidateCard.h"
#include "exam/ui/ExamWindow.h"
#include "maint/Countdown.h"
#include "practice/PracticeCommand.h"
#include "practice/ui/MistakeSetsWindow.h"
#include "practice/ui/PracticeWindow.h"
#include "records/FeedbackOutbox.h"
#include "records/ui/FeedbackWindow.h"
#include "report/ui/ReportWindow.h"
#include "store/AnswerStore.h"
#include "store/DataModule.h"
#include "store/Database.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>

using namespace examora;
using namespace examora::ui;

class TestReportWiring : public test::GuiTestCase {
    Q_OBJECT
public:
    TestReportWiring() : GuiTestCase(test::Opens::Program, test::Pictures::All) {}

private slots:
    void init();
    void cleanup();
    void report_wiredInTheProgram();
    void report_todayMovesAtMidnight();
    void outbox_startedByProgram_waitsForNetwork();

private:
    ReportWindow* report() const { return m_startup->mainWindow()->findChild<ReportWindow*>(); }
    QString summary(const char* name) const { return report()->summaryText(QString::fromLatin1(name)); }
    void clickTile();
};

void TestReportWiring::init() {
    startWindowTest();
    showMainWindow();
}

void TestReportWiring::cleanup() {
    if (auto* card = qobject_cast<CandidateCard*>(m_startup->window(QStringLiteral("TFrm_PeopleMachineType"))))
        if (QPointer<ExamWindow> exam = card->examWindow()) {
            exam->close();
            QTRY_VERIFY(!exam);
        }
    base::setAppClock({});
    FeedbackWindow::setServer(std::nullopt);
    endWindowTest();
}

void TestReportWiring::clickTile() {
    auto* tile = m_startup->mainWindow()->findChild<PictureButton*>(QStringLiteral("Img_report"));
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(75, 55));
}

void TestReportWiring::report_wiredInTheProgram() {
    Database& db = m_startup->data().db();
    // A chapter with one answer recorded earlier: it has progress to resume.
    Statement first = db.prepare(QStringLiteral(
        "select t.TREE_ID, t.TREE_TITLE from ICOM_QUESTION_TREE_TABLE t join ICOM_RADIO_LEVEL_TABLE i on i.TREE_ID = "
        "t.TREE_ID where t.LEVEL_TYPE = 1 group by t.TREE_ID having count(*) >= 3 order by t.TREE_ID limit 1"));
    QVERIFY(first.next());
    const std::int64_t treeId = first.int64(0);
    const QString title = first.text(1);
    const auto itemAt = [&db, treeId](int number) -> std::int64_t {
        return db
            .scalar(QStringLiteral("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID=? and LEVEL_CODE=?"),
                    treeId, number)
            .toLongLong();
    };
    AnswerStore(db).record({itemAt(1), 1, treeId, 1, QStringLiteral("A"), false, QDateTime::currentMSecsSinceEpoch()});

    // The tile opens the report, and with no exam date stored the report says so.
    clickTile();
    QTRY_VERIFY(report() && report()->isVisible());
    QTRY_VERIFY(report()->chapterTree()->topLevelItemCount() > 0);
    QCOMPARE(summary("lblPractised"), QStringLiteral("1"));
    QCOMPARE(summary("lblDaysLeft"), QStringLiteral("未设置考试日期"));
    QCOMPARE(report()->findChild<QPushButton*>(QStringLiteral("btnMistakeSet"))->text(),
             QStringLiteral("练习错题（1）"));

    // The exam date as the bank keeps it, counted as the home panel counts it; brought up again, it is read again.
    base::setAppClock([] { return QDate::currentDate().startOfDay(); });
    maint::saveExamDate(db, QDate::currentDate().addDays(10));
    clickTile();
    QCOMPARE(summary("lblDaysLeft"), QStringLiteral("10"));
    maint::saveExamDate(db, QDate::currentDate().addDays(-2));
    clickTile();
    QCOMPARE(summary("lblDaysLeft"), QStringLiteral("考试日期已过"));

    // A double click on the chapter's row opens it, asking whether to go on; the earlier answer is on the sheet.
    QTreeWidget* tree = report()->chapterTree();
    const QList<QTreeWidgetItem*> rows = tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY(!rows.isEmpty());
    m_hooks.messages.clear();
    emit tree->itemDoubleClicked(rows.first(), 0);
    QTRY_VERIFY(PracticeWindow::current());
    QPointer<PracticeWindow> window = PracticeWindow::current();
    QCOMPARE(window->chapter().treeId, treeId);
    QCOMPARE(m_hooks.messageTexts(), QStringList{practice::kResumeQuestion});
    QVERIFY(window->pageView()->waitForLoaded());
    QTRY_COMPARE(window->sheetButton(1)->mark(), practice::PracticeSheetState::Mark::Wrong);

    // An answer in that window shows in the report at once, without bringing it up again.
    const std::int64_t right = db.scalar(QStringLiteral("select QUESTION_ID from ICOM_RADIO_QUESTION_TABLE where "
                                                        "LEVEL_ID=? and IF_RIGHT=1 limit 1"),
                                         itemAt(2))
                                   .toLongLong();
    window->pageView()->runPageScript(
        QStringLiteral("document.getElementById('answer_select_%1').click();").arg(right));
    QTRY_COMPARE(summary("lblPractised"), QStringLiteral("2"));
    QTRY_COMPARE(summary("lblShareRight"), QStringLiteral("50%"));
    window->close();
    QTRY_VERIFY(!window);

    // Each set button opens its own set.
    auto* sets = m_startup->mainWindow()->findChild<MistakeSetsWindow*>();
    QVERIFY(sets);
    QTest::mouseClick(report()->findChild<QPushButton*>(QStringLiteral("btnErrorBookSet")), Qt::LeftButton);
    QTRY_VERIFY(sets->isVisible());
    QCOMPARE(sets->shownSet(), std::optional<AnswerSource>(AnswerSource::ErrorBook));
    QCOMPARE(sets->windowTitle(), QStringLiteral("模拟考试错题本"));
    QVERIFY(sets->tree()->topLevelItem(0)->isHidden());
    QVERIFY(!sets->tree()->topLevelItem(1)->isHidden());
    QTest::mouseClick(report()->findChild<QPushButton*>(QStringLiteral("btnMistakeSet")), Qt::LeftButton);
    QCOMPARE(sets->shownSet(), std::optional<AnswerSource>(AnswerSource::Mistakes));
    QVERIFY(!sets->tree()->topLevelItem(0)->isHidden());
    QVERIFY(sets->tree()->topLevelItem(1)->isHidden());
    QCOMPARE(sets->tree()->topLevelItem(0)->text(1), QStringLiteral("1"));
    sets->hide();

    // A real submission: a new row in the papers and a point on the total's line, while the report is open.
    QCOMPARE(report()->paperTable()->rowCount(), 0);
    auto* card = qobject_cast<CandidateCard*>(m_startup->window(QStringLiteral("TFrm_PeopleMachineType")));
    card->startExam();
    QPointer<ExamWindow> exam = card->examWindow();
    QVERIFY(exam);
    QVERIFY(exam->view()->waitForLoaded());
    exam->submitPaper();
    QTRY_COMPARE(report()->paperTable()->rowCount(), 1);
    auto* total = qobject_cast<QLineSeries*>(
        report()->findChild<QChartView*>(QStringLiteral("chartPapers"))->chart()->series().first());
    QCOMPARE(total->points().size(), 1);
}

// "Today" moves on at midnight while the report stays open: the daily chart ends on the new day.
void TestReportWiring::report_todayMovesAtMidnight() {
    QDateTime now(QDate(2024, 3, 10), QTime(23, 59, 50));
    report()->setClock([&now] { return now; });
    clickTile();
    QTRY_VERIFY(report()->isVisible());
    const auto lastDay = [this] {
        const QList<QAbstractAxis*> axes =
            report()->findChild<QChartView*>(QStringLiteral("chartActivity"))->chart()->axes(Qt::Horizontal);
        auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QDateTimeAxis*>(axes.first());
        return axis ? axis->max().date() : QDate();
    };
    QTRY_COMPARE(lastDay(), QDate(2024, 3, 10));
    QVERIFY(report()->midnightTimer()->isActive());
    QVERIFY(report()->midnightTimer()->remainingTime() <= 11000);
    now = QDateTime(QDate(2024, 3, 11), QTime(0, 0, 1));
    report()->midnightTimer()->start(0);  // its moment has come
    QTRY_COMPARE(lastDay(), QDate(2024, 3, 11));
    // Armed again for the next midnight.
    QVERIFY(report()->midnightTimer()->isActive());
    QVERIFY(report()->midnightTimer()->remainingTime() > 23 * 3600 * 1000);
    report()->setClock({});
}

// The outbox the program starts: rounds without the network try nothing; a report queued while offline for a day
// goes at the first round once the network is back and the server answers.
void TestReportWiring::outbox_startedByProgram_waitsForNetwork() {
    const records::FeedbackServer server = test::feedbackTestServer();
    QVERIFY2(server.port > 0, "no test server");
    FeedbackWindow::setServer(server);
    auto* outbox = m_startup->mainWindow()->findChild<records::FeedbackOutbox*>(QStringLiteral("feedbackOutbox"));
    QVERIFY(outbox);
    QVERIFY(outbox->timer()->isActive());
    std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    bool network = false;
    outbox->setClock([&now] { return now; });
    outbox->setNetworkProbe([&network] { return network; });

    Database& db = m_startup->data().db();
    const std::int64_t id = db.scalar(QStringLiteral("select max(LEVEL_ID) from ICOM_RADIO_LEVEL_TABLE")).toLongLong();
    const QStringList remoteBefore = test::feedbackRemoteRows(server, id, 1);
    records::FeedbackReport r;
    r.levelId = id;
    r.levelType = 1;
    r.flags[1] = true;
    r.content = QStringLiteral("离线时写的");
    records::saveLocalFeedback(db, r);
    records::queueFeedback(db, r, {QStringLiteral("医药高级"), QStringLiteral("宝典"), QStringLiteral("第一章")},
                           QStringLiteral("no network"), now, false);

    QSignalSpy rounds(outbox, &records::FeedbackOutbox::roundFinished);
    for (int hour = 1; hour <= 24; ++hour) {
        now += 3600 * 1000;
        outbox->timer()->start(0);  // the next round is due
        QTRY_COMPARE(rounds.size(), hour);
        QCOMPARE(rounds.last().at(0).toInt() + rounds.last().at(1).toInt(), 0);
    }
    // The rounds follow one another a minute apart once started.
    QCOMPARE(outbox->timer()->interval(), records::FeedbackOutbox::kIntervalMs);
    QCOMPARE(records::pendingFeedback(db, id, 1)->tries, 0);
    QCOMPARE(test::feedbackRemoteRows(server, id, 1), remoteBefore);

    network = true;
    rounds.clear();
    outbox->timer()->start(0);
    QTRY_COMPARE_WITH_TIMEOUT(rounds.size(), 1, 30000);
    QCOMPARE(rounds.first().at(0).toInt(), 1);
    QVERIFY(!records::pendingFeedback(db, id, 1));
    const QStringList remote = test::feedbackRemoteRows(server, id, 1);
    QCOMPARE(remote.size(), 1);
    QVERIFY(remote.first().endsWith(QStringLiteral("离线时写的")));
}

EXAMORA_GUI_TEST_MAIN(TestReportWiring)
#include "tst_reportwiring.moc"
