// The chapter list of the practice panel: rebuilt from a group's chapters in ORDERNUMBER order with their
// question counts, kept whole when a rebuild fails, and the current chapter that a practice window takes.

#include "TestSupport.h"
#include "practice/ChapterList.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"

#include <QtTest>

using namespace examora;
using namespace examora::practice;

namespace {

// "chapters|title|kind|count" per row, in list order.
QString describe(const QVector<ChapterRow>& rows) {
    // Each row becomes one space-separated token, so an empty list gives an empty string, which is
    // what the groups without chapters expect.
    QStringList out;
    for (const ChapterRow& r : rows)
        out << QStringLiteral("%1|%2|%3|%4").arg(r.chapters, r.title).arg(r.levelType).arg(r.problemCount);
    return out.join(u' ');
}

}  // namespace

class TestChapterList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void rebuild_numbersAndCounts_data();
    void rebuild_numbersAndCounts();
    void rebuild_twice_sameList();
    void rebuild_failing_keepsPreviousList();
    void cells_followColumns();
    void click_rootKeepsList_groupRebuilds();
    void click_emptyGroup_noCurrentChapter();
    void open_takesCurrentChapter_nothingOnEmptyGrid();
    void list_survivesReopen();

private:
    // Holds both the bank file and the application folder, so every file a test touches goes away
    // when it is replaced.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_app;
    std::unique_ptr<DataModule> m_dm;
};

// Qt calls this before every test function, so each one starts from the same bank. The DataModule
// is released first because it works on files inside the temporary folder that the next line
// replaces and removes.
void TestChapterList::init() {
    m_dm.reset();
    m_tmp = std::make_unique<QTemporaryDir>();
    const QString bankFile = test::makeEmptyBank(m_tmp->path(), QStringLiteral("src.db3"));
    {
        // Scoped so the connection that writes the fixture closes before the application folder is
        // made from the bank file and DataModule opens it. In the recursive insert, v runs from 1
        // to 12 and gives LEVEL_IDs 151 to 162. For example, v = 1 gives 151 under stem 50, and v
        // = 7 gives 157 under stem 60, so the subjective chapter 100 has twelve sub-questions
        // besides its two stems.
        Database db;
        openBank(db, bankFile);
        // Root 1 > groups 10 (four chapters, ORDERNUMBER 30, 10, 20, 40), 11 (one chapter), 12 (none).
        db.exec(QStringLiteral(R"(
            insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID)
            values (1, -1, '基础知识', null, 1, 1), (10, 1, '药理学', null, 1, 1), (11, 1, '生理学', null, 2, 1),
              (12, 1, '空组', null, 3, 1),
              (100, 10, '主观题', 6, 30, 1), (101, 10, '单选', 1, 10, 1), (102, 10, '无题目', 2, 20, 1),
              (103, 10, '未知类', 5, 40, 1), (110, 11, '多选', 2, 1, 1);
            insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE) values
              (1, 101, 1, 'a'), (2, 101, 2, 'b'), (3, 101, 3, 'c');
            insert into ICOM_CHECK_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE) values (4, 110, 1, 'd');
            -- Subjective: two stems (numbered like their first sub-question) and twelve sub-questions.
            insert into ICOM_MAIN_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, UPPER_LEVEL_ID) values
              (50, 100, 1, -1), (60, 100, 7, -1);
            insert into ICOM_MAIN_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, UPPER_LEVEL_ID)
              with recursive n(v) as (select 1 union all select v + 1 from n where v < 12)
              select 50 + v + 100, 100, v, case when v < 7 then 50 else 60 end from n;
        )"));
    }
    m_app = test::makeAppFolder(*m_tmp, bankFile);
    m_dm = std::make_unique<DataModule>(m_app);
    m_dm->create();
}

// Group 10 is listed by ORDERNUMBER 10, 20, 30, 40, which gives chapters 101, 102, 100, 103 as 第1章
// to 第4章. Chapter 101 counts its three radio rows. Chapter 102, kind 2, has no check rows under it
// and counts 0. Chapter 100 counts the twelve sub-questions, not the two stems. Chapter 103, kind
// 5, counts 0.
void TestChapterList::rebuild_numbersAndCounts_data() {
    QTest::addColumn<qint64>("group");
    QTest::addColumn<QString>("expected");
    QTest::newRow("numbered by ORDERNUMBER, counts by kind")
        << qint64(10) << "第1章|单选|1|3 第2章|无题目|2|0 第3章|主观题|6|12 第4章|未知类|5|0";
    QTest::newRow("one chapter") << qint64(11) << "第1章|多选|2|1";
    QTest::newRow("group without chapters") << qint64(12) << "";
    // A group id with no tree row gives the same empty list as a group that has no chapters.
    QTest::newRow("unknown group") << qint64(999) << "";
}

// The returned rows must match what read() gets back from the stored list, and no transaction may
// be left open afterwards.
void TestChapterList::rebuild_numbersAndCounts() {
    QFETCH(qint64, group);
    ChapterList list(m_dm->db());
    const QVector<ChapterRow> rows = list.rebuild(group);
    QTEST(describe(rows), "expected");
    QCOMPARE(describe(list.read()), describe(rows));
    QVERIFY(!m_dm->db().inTransaction());
}

// The second rebuild replaces the stored rows rather than adding to them, so the table holds 4
// rows, not 8. A rebuild for another group then leaves only that group's single row.
void TestChapterList::rebuild_twice_sameList() {
    ChapterList list(m_dm->db());
    const QString first = describe(list.rebuild(10));
    QCOMPARE(describe(list.rebuild(10)), first);
    QCOMPARE(m_dm->db().scalar(QStringLiteral("select count(*) from tbl_temp_threetree")).toInt(), 4);
    QCOMPARE(describe(list.rebuild(11)), QStringLiteral("第1章|多选|2|1"));
}

// Inserts follow ORDERNUMBER order, so 第3章 is the third row written. The DbError must roll back
// the emptying and the first two inserts, leaving group 11's row for read().
void TestChapterList::rebuild_failing_keepsPreviousList() {
    ChapterList list(m_dm->db());
    const QString before = describe(list.rebuild(11));
    // The third insert fails, after the list was emptied and two rows were written.
    m_dm->db().exec(
        QStringLiteral("create trigger fail_third before insert on tbl_temp_threetree "
                       "when new.chapters = '第3章' begin select raise(abort, 'disk full'); end"));
    QVERIFY_THROWS_EXCEPTION(DbError, list.rebuild(10));
    QVERIFY(!m_dm->db().inTransaction());
    QCOMPARE(describe(list.read()), before);
    // The connection is usable afterwards.
    m_dm->db().exec(QStringLiteral("drop trigger fail_third"));
    // Four rows come back once the trigger is gone, which shows the failed rebuild left no lock or
    // open transaction behind.
    QCOMPARE(list.rebuild(10).size(), 4);
}

// Only the sum of the three widths is fixed here, 746. The cells follow the column order
// (numbering, title, count as text), and chapterNumbering is not limited to one digit.
void TestChapterList::cells_followColumns() {
    const QVector<ChapterColumn>& columns = chapterColumns();
    QCOMPARE(columns.size(), 3);
    QCOMPARE(columns[0].title, QStringLiteral("章节"));
    QCOMPARE(columns[1].title, QStringLiteral("标题"));
    QCOMPARE(columns[2].title, QStringLiteral("总题数"));
    QCOMPARE(columns[0].width + columns[1].width + columns[2].width, 88 + 548 + 110);
    QVERIFY(columns[1].titleCentred);
    QCOMPARE(columns[2].alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const ChapterRow row{101, QStringLiteral("单选"), 1, 3, QStringLiteral("第1章"), 10};
    QCOMPARE(chapterCells(row), (QStringList{QStringLiteral("第1章"), QStringLiteral("单选"), QStringLiteral("3")}));
    QCOMPARE(chapterNumbering(12), QStringLiteral("第12章"));
}

// The lambda looks nodes up in the loaded practice tree and aborts the whole run if one is
// missing. A group click rebuilds the list and takes its first row as the current chapter. A root
// click returns nothing, moves only currentPracticeNode and leaves the current chapter and the
// stored list as they were.
void TestChapterList::click_rootKeepsList_groupRebuilds() {
    const QVector<TreeNode>& tree = m_dm->practiceTree();
    auto node = [&](std::int64_t id) {
        for (const TreeNode& n : tree)
            if (n.treeId == id) return n;
        qFatal("node %lld not loaded", static_cast<long long>(id));
    };
    const std::optional<QVector<ChapterRow>> group = clickPracticeNode(*m_dm, node(11));
    QVERIFY(group);
    QCOMPARE(m_dm->currentChapter->treeId, 110);
    QCOMPARE(m_dm->currentPracticeNode->treeId, 11);

    selectChapterRow(*m_dm, *group, 0);
    QVERIFY(!clickPracticeNode(*m_dm, node(1)));  // a root
    QCOMPARE(m_dm->currentPracticeNode->treeId, 1);
    QCOMPARE(m_dm->currentChapter->treeId, 110);
    QCOMPARE(describe(ChapterList(m_dm->db()).read()), QStringLiteral("第1章|多选|2|1"));

    const std::optional<QVector<ChapterRow>> other = clickPracticeNode(*m_dm, node(10));
    QVERIFY(other);
    QCOMPARE(other->size(), 4);
    // The first row of group 10 in ORDERNUMBER order is chapter 101, 单选, even though 100 comes
    // first by id.
    QCOMPARE(m_dm->currentChapter->title, QStringLiteral("单选"));
}

// The node is built by hand, not taken from the tree. An engaged but empty result separates a
// group without chapters from a root click, which returns nullopt. The current chapter is cleared,
// so nothing can be opened.
void TestChapterList::click_emptyGroup_noCurrentChapter() {
    TreeNode empty;
    empty.treeId = 12;
    empty.parentId = 1;
    const std::optional<QVector<ChapterRow>> rows = clickPracticeNode(*m_dm, empty);
    QVERIFY(rows && rows->isEmpty());
    QVERIFY(!m_dm->currentChapter);
    QVERIFY(!openCurrentChapter(*m_dm));
}

// Row 2 of group 10 is 第3章, chapter 100 with its 12 sub-questions, and the window title is the
// chapter title. The first opening still holds chapter 100 after another row is selected. Index 4
// is one past the four rows, and it clears the current chapter just as -1 does.
void TestChapterList::open_takesCurrentChapter_nothingOnEmptyGrid() {
    m_dm->currentChapter.reset();
    QVERIFY(!openCurrentChapter(*m_dm));  // a double click on an empty grid opens nothing

    const QVector<ChapterRow> rows = ChapterList(m_dm->db()).rebuild(10);
    selectChapterRow(*m_dm, rows, 2);
    const std::optional<ChapterOpening> first = openCurrentChapter(*m_dm);
    QVERIFY(first);
    QCOMPARE(first->chapter.treeId, 100);
    QCOMPARE(first->chapter.problemCount, 12);
    QCOMPARE(first->windowTitle, QStringLiteral("主观题"));

    selectChapterRow(*m_dm, rows, 0);
    const std::optional<ChapterOpening> second = openCurrentChapter(*m_dm);
    QCOMPARE(second->currentChapterTitle, QStringLiteral("单选"));
    QCOMPARE(first->chapter.treeId, 100);  // the first window keeps its chapter

    selectChapterRow(*m_dm, rows, 4);
    QVERIFY(!m_dm->currentChapter);
    selectChapterRow(*m_dm, rows, -1);
    QVERIFY(!openCurrentChapter(*m_dm));
}

// The built list is stored in the database, so after reopening, loadStoredChapterList returns it
// unchanged and takes its first row, 第1章, as the current chapter.
void TestChapterList::list_survivesReopen() {
    const QString built = describe(ChapterList(m_dm->db()).rebuild(10));
    m_dm->reopen();
    m_dm->currentChapter.reset();
    QCOMPARE(describe(loadStoredChapterList(*m_dm)), built);
    QCOMPARE(m_dm->currentChapter->chapters, QStringLiteral("第1章"));
}

QTEST_GUILESS_MAIN(TestChapterList)
#include "tst_chapterlist.moc"
