// The two shared lookups and the bank's question total.

#include "TestSupport.h"
#include "store/BankLookups.h"
#include "store/BankSchema.h"

#include <QtTest>

using namespace examora;

// One bank built in initTestCase serves the counting and section-title tests; the total test uses
// a bank of its own.
class TestLookups : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void chapterQuestionCount_data();
    void chapterQuestionCount();
    void sectionTitle();
    void questionTotal_sumsEveryChapter();

private:
    QTemporaryDir m_tmp;
    // Opened once in initTestCase and shared by every row of chapterQuestionCount and by
    // sectionTitle.
    Database m_db;
};

// Each chapter number is filled in only one item table. Going by the rows below, the kinds map to
// tables as follows: 1 is RADIO, 2 is CHECK, 6 is MAIN, 3 is ALL, 4 is EXERCISE and 8 is B_RADIO.
void TestLookups::initTestCase() {
    openBank(m_db, test::makeEmptyBank(m_tmp.path()));
    m_db.exec(QStringLiteral(R"(
        -- chapter 10: single choice numbered 1..40, only 3 rows (the count is the highest number)
        insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE) values (1, 10, 1), (2, 10, 2), (3, 10, 40);
        -- chapter 11: codes 9 and 10 (numeric maximum)
        insert into ICOM_CHECK_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE) values (4, 11, '9'), (5, 11, '10');
        -- chapter 12: subjective, 3 stems and 9 sub-questions numbered 1..9; the stems carry 1, 4 and 7
        insert into ICOM_MAIN_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, UPPER_LEVEL_ID) values
          (100, 12, 1, -1), (101, 12, 1, 100), (102, 12, 2, 100), (103, 12, 3, 100),
          (110, 12, 4, -1), (111, 12, 4, 110), (112, 12, 5, 110), (113, 12, 6, 110),
          (120, 12, 12, -1), (121, 12, 7, 120), (122, 12, 8, 120), (123, 12, 9, 120);
        -- chapter 13: shared stems count as rows too; the stem carries the number of its first question
        insert into ICOM_ALL_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, UPPER_LEVEL_ID) values
          (200, 13, 1, -1), (201, 13, 1, 200), (202, 13, 2, 200);
        insert into ICOM_EXERCISE_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE) values (300, 14, 5);
        insert into ICOM_B_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, UPPER_LEVEL_ID) values
          (400, 15, 1, -1), (401, 15, 1, 400), (402, 15, 2, 400), (403, 15, 3, 400);
        insert into ICOM_SUBJECT_TYPE_TABLE values (1, 'A1型题（单句型最佳选择题）'), (2, '');
        insert into ICOM_SUBJECT_TYPE_CONFIG values (11, 1), (12, 2), (13, 99);
    )"));
}

void TestLookups::chapterQuestionCount_data() {
    QTest::addColumn<qint64>("tree");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("expected");
    // Chapter 10 has three rows, but its highest code is 40, and that highest code is the count.
    QTest::newRow("highest number, not rows") << 10LL << 1 << 40;
    QTest::newRow("10 above 9") << 11LL << 2 << 10;
    // The third stem, 120, carries code 12, so 9 comes out only if rows with UPPER_LEVEL_ID -1 are
    // left out of the maximum.
    QTest::newRow("subjective stems not counted") << 12LL << 6 << 9;
    QTest::newRow("shared stem") << 13LL << 3 << 2;
    QTest::newRow("exercise") << 14LL << 4 << 5;
    QTest::newRow("matching") << 15LL << 8 << 3;
    QTest::newRow("chapter without items") << 99LL << 1 << 0;
    // Kinds 0, 5 and 7 map to no item table, so the count is 0 even though chapter 10 has rows.
    QTest::newRow("kind 0 names no table") << 10LL << 0 << 0;
    QTest::newRow("kind 5 names no table") << 10LL << 5 << 0;
    QTest::newRow("kind 7 names no table") << 10LL << 7 << 0;
    // Kind 2 searches CHECK, which has no chapter 10 rows, so the RADIO rows must not be counted.
    QTest::newRow("wrong table for the kind") << 10LL << 2 << 0;
}

void TestLookups::chapterQuestionCount() {
    QFETCH(qint64, tree);
    QFETCH(int, kind);
    QFETCH(int, expected);
    QCOMPARE(countChapterQuestions(m_db, tree, kind), expected);
}

// Config 11 points to a type with a heading, 12 to a type whose heading is empty, 13 to type 99
// with no row, and 404 has no config at all; only the first yields a title.
void TestLookups::sectionTitle() {
    QCOMPARE(readSectionTitle(m_db, 11), QStringLiteral("A1型题（单句型最佳选择题）"));
    QCOMPARE(readSectionTitle(m_db, 12), QString());
    QCOMPARE(readSectionTitle(m_db, 13), QString());  // type without a heading row
    QCOMPARE(readSectionTitle(m_db, 404), QString());
}

void TestLookups::questionTotal_sumsEveryChapter() {
    Database db;
    openBank(db, test::makeEmptyBank(m_tmp.path(), QStringLiteral("total.db3")));
    db.exec(QStringLiteral(R"(
        insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, LEVEL_TYPE) values
          (1, -1, null), (2, 1, ''), (3, 2, 1), (4, 2, '3'), (5, 2, 7), (6, 2, 0);
        insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE) values (1, 3, 120);
        insert into ICOM_ALL_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, UPPER_LEVEL_ID) values (2, 4, 35, 9);
        insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE) values (3, 5, 1000), (4, 6, 1000);
    )"));
    // Tree 3 is kind 1 with highest code 120, and tree 4 is kind '3' (text) with code 35 on a
    // sub-question, giving 120 + 35 = 155. Trees 5 and 6 have kinds 7 and 0, which name no table,
    // so their 1000s are ignored, and the LEVEL_TYPE values null and '' add nothing.
    QCOMPARE(countBankQuestions(db), 155LL);
}

QTEST_GUILESS_MAIN(TestLookups)
#include "tst_lookups.moc"
