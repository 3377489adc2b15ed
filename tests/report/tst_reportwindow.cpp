// The study report window over the sample bank: the home tile that opens it, its figures, the chapter that a
// double click opens, a submitted paper that adds a row and a point, and a bank without any history.

#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "app/ui/MainWindow.h"
#include "base/ui/PictureButton.h"
#include "exam/PaperScorer.h"
#include "report/ui/ReportWindow.h"
#include "store/AnswerStore.h"
#include "store/DataModule.h"
#include "store/Database.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>

using namespace examora;
using namespace examora::ui;

// The fixture opens the sample bank with all pictures, and provides m_folder and m_data to each
// slot.
class TestReportWindow : public test::GuiTestCase {
    Q_OBJECT
public:
    TestReportWindow() : GuiTestCase(test::Opens::Bank, test::Pictures::All) {}

private slots:
    void homeTile_opensReport_othersStay();
    void report_showsHistory_opensChapter_addsPaper();
    void report_emptyHistory();
};

// The tile sits in the free place beside "手机学习"; the tiles around it keep their places.
void TestReportWindow::homeTile_opensReport_othersStay() {
    MainWindow main(m_folder, *m_data);
    main.show();
    auto* tile = main.findChild<PictureButton*>(QStringLiteral("Img_report"));
    QVERIFY(tile);
    // Same row as Img_phone but 170 px to its right, and same column as Image12 one row up.
    QCOMPARE(tile->geometry(), QRect(820, 154, 150, 110));
    QCOMPARE(main.findChild<PictureButton*>(QStringLiteral("Img_phone"))->geometry(), QRect(650, 154, 150, 110));
    QCOMPARE(main.findChild<PictureButton*>(QStringLiteral("Image12"))->geometry(), QRect(820, 30, 150, 110));
    // Only the signal is checked; the window itself is opened by whatever listens to it.
    QSignalSpy opened(&main, &MainWindow::reportRequested);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    QCOMPARE(opened.size(), 1);
}

void TestReportWindow::report_showsHistory_opensChapter_addsPaper() {
    Database& db = m_data->db();
    // The first three single-choice items, by tree and code, in trees of level type 1. treeId and
    // title keep the values of the last row read.
    Statement chapter = db.prepare(QStringLiteral(
        "select t.TREE_ID, t.TREE_TITLE, i.LEVEL_ID from ICOM_QUESTION_TREE_TABLE t join ICOM_RADIO_LEVEL_TABLE i on "
        "i.TREE_ID = t.TREE_ID where t.LEVEL_TYPE = 1 order by t.TREE_ID, i.LEVEL_CODE limit 3"));
    QVector<std::int64_t> items;
    std::int64_t treeId = 0;
    QString title;
    while (chapter.next()) {
        treeId = chapter.int64(0);
        title = chapter.text(1);
        items << chapter.int64(2);
    }
    QCOMPARE(items.size(), 3);
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    AnswerStore answers(db);
    // Three answers with only the first right, all at the same moment. That gives 3 practised, 1/3
    // shown as "33%", one day studied, a streak of 1, and 2 mistakes on the button.
    for (int i = 0; i < 3; ++i) answers.record({items[i], 1, treeId, i + 1, QStringLiteral("A"), i == 0, now});
    exam::recordPaperHistory(db, exam::TitleLevel::DeputySenior, {now, 42},
                             {{1, QStringLiteral("单选题"), 10, 7, 10, 7, 70}});

    ReportWindow report(*m_data);
    // A fixed count, so the days-left label does not depend on today's date.
    report.setDaysLeftSource([] { return 57; });
    report.show();
    // Waits until the chapter tree has been filled before the figures are read.
    QTRY_VERIFY(report.chapterTree()->topLevelItemCount() > 0);
    QCOMPARE(report.summaryText(QStringLiteral("lblPractised")), QStringLiteral("3"));
    QCOMPARE(report.summaryText(QStringLiteral("lblShareRight")), QStringLiteral("33%"));
    QCOMPARE(report.summaryText(QStringLiteral("lblDaysStudied")), QStringLiteral("1"));
    QCOMPARE(report.summaryText(QStringLiteral("lblStreak")), QStringLiteral("1"));
    QCOMPARE(report.summaryText(QStringLiteral("lblDaysLeft")), QStringLiteral("57"));
    QCOMPARE(report.findChild<QPushButton*>(QStringLiteral("btnMistakeSet"))->text(), QStringLiteral("练习错题（2）"));
    test::saveShot(&report, "report_history");

    // The chapter's row, found in the tree: a double click asks for that chapter.
    const QList<QTreeWidgetItem*> rows = report.chapterTree()->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY(!rows.isEmpty());
    // The chapter row shows 3 in column 2 and 1 in column 3, the counts of practised and right
    // answers above.
    QCOMPARE(rows.first()->text(2), QStringLiteral("3"));
    QCOMPARE(rows.first()->text(3), QStringLiteral("1"));
    QSignalSpy asked(&report, &ReportWindow::chapterRequested);
    QVERIFY(report.openChapterRow(rows.first()));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().at(0).value<std::int64_t>(), treeId);
    // The first top-level row opens nothing and sends no second request.
    QVERIFY(!report.openChapterRow(report.chapterTree()->topLevelItem(0)));

    // A further paper: a row in the table and a point on the total's line.
    QCOMPARE(report.paperTable()->rowCount(), 1);
    // A second paper 1000 ms later, which becomes row 2 after refresh.
    exam::recordPaperHistory(db, exam::TitleLevel::DeputySenior, {now + 1000, 60},
                             {{1, QStringLiteral("单选题"), 10, 9, 10, 9, 90}});
    report.refresh();
    QCOMPARE(report.paperTable()->rowCount(), 2);
    QCOMPARE(report.paperTable()->item(1, 6)->text(), QStringLiteral("9"));
    auto* total = qobject_cast<QLineSeries*>(
        report.findChild<QChartView*>(QStringLiteral("chartPapers"))->chart()->series().first());
    // x is the paper's place in order, y its 7 and 9, so the line gains one point per paper.
    QCOMPARE(total->points(), (QList<QPointF>{{1, 7}, {2, 9}}));
}

void TestReportWindow::report_emptyHistory() {
    ReportWindow report(*m_data);
    report.show();
    QTRY_VERIFY(report.chapterTree()->topLevelItemCount() > 0);
    QCOMPARE(report.summaryText(QStringLiteral("lblPractised")), QStringLiteral("0"));
    // With no answers the share is shown as a dash rather than "0%".
    QCOMPARE(report.summaryText(QStringLiteral("lblShareRight")), QStringLiteral("—"));
    QCOMPARE(report.summaryText(QStringLiteral("lblStreak")), QStringLiteral("0"));
    QCOMPARE(report.paperTable()->rowCount(), 0);
    // Both charts say in their titles that there is no data instead of drawing empty lines.
    for (const char* name : {"chartPapers", "chartActivity"})
        QVERIFY(report.findChild<QChartView*>(QString::fromLatin1(name))
                    ->chart()
                    ->title()
                    .contains(QStringLiteral("暂无数据")));
    test::saveShot(&report, "report_empty");
}

EXAMORA_GUI_TEST_MAIN(TestReportWindow)
#include "tst_reportwindow.moc"
