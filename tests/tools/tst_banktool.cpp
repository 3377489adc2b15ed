// The bank tool: the sample bank it builds, the source format's errors, numbering, the lint, the synthetic
// bank and the command line.

#include "BankCheck.h"
#include "BankSource.h"
#include "BankWriter.h"
#include "Synth.h"
#include "TestSupport.h"
#include "store/BankLookups.h"
#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/ItemFingerprint.h"
#include "store/SearchIndex.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QtTest>

using namespace examora;

namespace {

// The small bank source in the tool's text format that most tests build from: '@' directives with
// '|'-separated fields, then question bodies. It declares two subject types, two configs and four
// exam sections, plus a chain of four chapters. The third field of a chapter line is what the
// parse test calls its kind: empty on chapters 1 and 2, 1 on chapter 3 (two questions) and 3 on
// chapter 4 (two stems with three subs in all). No @q or @stem line carries id=, so build refuses
// this text until numberSource writes seven ids, one for each of the 2 questions, 2 stems and 3
// subs.
const char* const kSmallSource = R"(@kemu 测试题库 | test
@subjecttype 1 | A1型题
@subjecttype 3 | A3型题
@config 1 | 1
@config 3 | 3
@examsection 1 | 1 | 单选题 | 20 | 1
@examsection 2 | 2 | 多选题 | 10 | 2
@examsection 3 | 3 | 共用题干单选题 | 24 | 99
@examsection 4 | 7 | 案例分析题 | 36 | 88
@node 1 | -1 |  | 1 | 1 | 基础知识
@node 2 | 1 |  | 1 | 1 | 药理学
@node 3 | 2 | 1 | 1 | 1 | 第一节
@q config=1
药物的治疗指数是
- A ED50/LD50
+ B LD50/ED50
= 略
@q
第二题
+ A 对
- B 错
@node 4 | 2 | 3 | 2 | 1 | 第二节
@stem config=3 form=0
患者，男，45岁。
@sub
第一小题
+ A 甲
- B 乙
@sub
第二小题
- A 甲
+ B 乙
@stem form=0
另一个题干
@sub
第三小题
+ A 甲
)";

// Each call parses the text afresh into an empty model, so every test gets its own copy. Any
// SourceError message would name "small.txt".
banktool::BankModel smallModel() {
    banktool::BankModel m;
    banktool::parseSource(m, QString::fromUtf8(kSmallSource), QStringLiteral("small.txt"));
    return m;
}

// Gives one SHA-256 fingerprint over six tables, so two banks can be compared for equality without
// printing their rows. Each column's text is fed in followed by a tab, and rows go in rowid order,
// so equal results also mean the rows were written in the same order.
QByteArray dump(Database& db) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* table : {"ICOM_QUESTION_TREE_TABLE", "ICOM_RADIO_LEVEL_TABLE", "ICOM_ALL_LEVEL_TABLE",
                              "ICOM_EXERCISE_LEVEL_TABLE", "ICOM_B_RADIO_LEVEL_TABLE", "ICOM_ALL_QUESTION_TABLE"}) {
        // The table names come from the fixed list above, so they are pasted into the SQL as text;
        // a table name cannot be bound as a parameter.
        Statement st = db.prepare(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
        while (st.next())
            for (int i = 0; i < st.columnCount(); ++i) hash.addData(QByteArray(st.text(i).toUtf8() + '\t'));
    }
    // Hex output lets QCOMPARE print readable values when two dumps differ.
    return hash.result().toHex();
}

}  // namespace

// Each private slot is one Qt test; a slot ending in _data supplies the rows for the slot of the
// same name without that suffix.
class TestBankTool : public QObject {
    Q_OBJECT
private slots:
    void sampleBank_passesCheck_andExercisesEveryKind();
    void parse_badSource_namesFileAndLine_data();
    void parse_badSource_namesFileAndLine();
    void build_numbersQuestionsAndStems();
    void build_keepsIdsWhenSourceIsEdited();
    void number_writesIdsOnce_sampleSourceIsNumbered();
    void build_refusesQuestionWithoutId_checkSaysWhenIdsAreUnstable();
    void check_reportsEachProblem_data();
    void check_reportsEachProblem();
    void synth_isDeterministicAndSound();
    void synth_history_realisticAndSound();
    void cli_badInput_oneClearLine_data();
    void cli_badInput_oneClearLine();
    void cli_sql_printsRowsTabSeparated();
    void cli_sqlKeepsSearchIndexCurrent_checkReportsStale();

private:
    // One scratch directory lives as long as the test object, and the tests share it. Data-driven
    // tests write to the same file name in it on every row.
    QTemporaryDir m_tmp;
};

// Runs the check command on the shipped sample bank, then counts rows to prove the sample has at
// least some of every kind of content the pages have to show. The thresholds are minimums, so the
// sample can grow without breaking this test.
void TestBankTool::sampleBank_passesCheck_andExercisesEveryKind() {
    QByteArray out, err;
    // Exit 0 with nothing on stdout is what a clean check looks like; the damage tests show that
    // check reports its problems on stdout with exit 1.
    QCOMPARE(test::runBankTool({QStringLiteral("check"), test::sampleBank()}, &out, &err), 0);
    QCOMPARE(out, QByteArray());

    Database db;
    openBank(db, test::sampleBank(), true);
    // Reads each count as a 64-bit value so it compares against 0LL and 6LL with matching types.
    auto count = [&](const char* sql) { return db.scalar(QString::fromUtf8(sql)).toLongLong(); };
    QVERIFY(count("select count(*) from ICOM_RADIO_LEVEL_TABLE") >= 60);
    QVERIFY(count("select count(*) from ICOM_CHECK_LEVEL_TABLE") >= 40);
    // UPPER_LEVEL_ID = -1 marks a stem row, as the build test below shows. Stems with level_type 0
    // and those with level_type 1 are counted separately; in the small source, form=0 produced
    // level_type 0.
    QVERIFY(count("select count(*) from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID=-1 and level_type=0") >= 12);
    QVERIFY(count("select count(*) from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID=-1 and level_type=1") >= 14);
    // Every stem has 2 to 5 sub-questions.
    QCOMPARE(count("select count(*) from ICOM_ALL_LEVEL_TABLE s where UPPER_LEVEL_ID=-1 and (select count(*) from "
                   "ICOM_ALL_LEVEL_TABLE q where q.UPPER_LEVEL_ID=s.LEVEL_ID) not between 2 and 5"),
             0LL);
    // For each listed chapter kind, at least one chapter of that kind must have items in the table
    // itemTableOf gives for it. The kind is also bound to the '?' as the chapter's LEVEL_TYPE.
    for (int kind : {1, 2, 3, 4, 6, 8})
        QVERIFY2(db.scalar(QStringLiteral("select count(*) from ICOM_QUESTION_TREE_TABLE t where LEVEL_TYPE=? and "
                                          "exists (select 1 from %1 i where i.TREE_ID=t.TREE_ID)")
                               .arg(itemTableOf(kind)),
                           kind)
                         .toInt() > 0,
                 qPrintable(QStringLiteral("no chapter of kind %1").arg(kind)));
    // Looks for nodes two levels below a root (root, child, grandchild) whose LEVEL_TYPE is null
    // or outside the six item kinds. At least one such node must exist.
    QVERIFY(count("select count(*) from ICOM_QUESTION_TREE_TABLE where ICO_TREE_ID in (select TREE_ID from "
                  "ICOM_QUESTION_TREE_TABLE where ICO_TREE_ID in (select TREE_ID from ICOM_QUESTION_TREE_TABLE "
                  "where ICO_TREE_ID=-1)) and (LEVEL_TYPE is null or LEVEL_TYPE not in (1,2,3,4,6,8))") >= 1);
    // There must be at least two roots, and the next query requires each root to have at least two
    // children.
    QVERIFY(count("select count(*) from ICOM_QUESTION_TREE_TABLE where ICO_TREE_ID=-1") >= 2);
    QCOMPARE(count("select count(*) from ICOM_QUESTION_TREE_TABLE r where ICO_TREE_ID=-1 and (select count(*) from "
                   "ICOM_QUESTION_TREE_TABLE g where g.ICO_TREE_ID=r.TREE_ID) < 2"),
             0LL);
    // The exercise chapter holds every row form.
    QCOMPARE(count("select count(distinct level_type) from ICOM_EXERCISE_LEVEL_TABLE where level_type in "
                   "(1,2,3,6,7,8) and (UPPER_LEVEL_ID=-1 or level_type in (1,2))"),
             6LL);
    // The main and B-radio item tables must each hold at least two stems.
    QVERIFY(count("select count(*) from ICOM_MAIN_LEVEL_TABLE where UPPER_LEVEL_ID=-1") >= 2);
    QVERIFY(count("select count(*) from ICOM_B_RADIO_LEVEL_TABLE where UPPER_LEVEL_ID=-1") >= 2);
    // A three-level outline with texts.
    QVERIFY(count("select count(*) from ICOM_OUTLINE_TABLE") >= 20);
    // The two self-joins find outline entries whose parent itself has a parent, which proves a
    // chain three levels deep.
    QVERIFY(
        count("select count(*) from ICOM_OUTLINE_TABLE a join ICOM_OUTLINE_TABLE b on b.OUTLINE_ID=a.ICO_OUTLINE_ID "
              "join ICOM_OUTLINE_TABLE c on c.OUTLINE_ID=b.ICO_OUTLINE_ID") >= 1);
    // At least 20 different outline entries must have text rows.
    QVERIFY(count("select count(distinct OUTLINE_ID) from ICOM_OUTLINE_VALUE_TABLE") >= 20);
    // Texts the pages must cope with: "略", "null" and pictures.
    QVERIFY(count("select (select count(*) from ICOM_RADIO_LEVEL_TABLE where EXPLAIN_VALUE='略') + (select count(*) "
                  "from ICOM_CHECK_LEVEL_TABLE where EXPLAIN_VALUE='略') + (select count(*) from ICOM_ALL_LEVEL_TABLE "
                  "where EXPLAIN_VALUE='略')") >= 1);
    // In SQLite, || gives NULL when either side is NULL, so a row whose EXPLAIN_VALUE is NULL
    // never matches here. The literal text 'null' has to appear in the stored values.
    QVERIFY(count("select (select count(*) from ICOM_RADIO_LEVEL_TABLE where LEVEL_VALUE||EXPLAIN_VALUE like '%null%') "
                  "+ (select count(*) from ICOM_CHECK_LEVEL_TABLE where LEVEL_VALUE||EXPLAIN_VALUE like '%null%') + "
                  "(select count(*) from ICOM_ALL_LEVEL_TABLE where LEVEL_VALUE||EXPLAIN_VALUE like '%null%')") >= 1);
    // Counts at least one question or stem whose text holds an HTML image tag.
    QVERIFY(count("select (select count(*) from ICOM_RADIO_LEVEL_TABLE where LEVEL_VALUE like '%<img%') + (select "
                  "count(*) from ICOM_ALL_LEVEL_TABLE where LEVEL_VALUE like '%<img%')") >= 1);
    // The two per-table distinct counts are added together, so two configs in total across both
    // tables is enough.
    QVERIFY(count("select count(distinct config_id) from ICOM_RADIO_LEVEL_TABLE") +
                count("select count(distinct config_id) from ICOM_EXERCISE_LEVEL_TABLE") >=
            2);
}

// Each row pairs a bad source with a fragment the SourceError message must contain. Most rows
// expect "bad.txt:N:", the file and line of the fault. Two rows expect the name of the bad field
// (TREE_ID) or the missing key (config=) instead.
void TestBankTool::parse_badSource_namesFileAndLine_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expect");
    QTest::newRow("unknown directive") << "@kemu a | b\n@frobnicate 1"
                                       << "bad.txt:2:";
    QTest::newRow("question before chapter") << "@q config=1\n题目"
                                             << "bad.txt:1:";
    QTest::newRow("chapter without kind") << "@node 1 | -1 |  | 1 | 1 | 根\n@q config=1"
                                          << "bad.txt:2:";
    QTest::newRow("field count") << "# x\n@node 1 | -1 | 1"
                                 << "bad.txt:2:";
    // "x" sits in the first field of @node, which the message names as TREE_ID.
    QTest::newRow("not an integer") << "@node x | -1 | 1 | 1 | 1 | t"
                                    << "TREE_ID";
    QTest::newRow("sub without stem") << "@node 1 | -1 | 3 | 1 | 1 | t\n@q config=1\nq\n@sub\ns"
                                      << "bad.txt:4:";
    // The first item of a chapter has no config= and none came before it.
    QTest::newRow("first item without config") << "@node 1 | -1 | 1 | 1 | 1 | t\n@q\n题目"
                                               << "config=";
    QTest::newRow("options out of order") << "@node 1 | -1 | 1 | 1 | 1 | t\n@q config=1\nq\n- B b\n+ A a"
                                          << "bad.txt:5:";
    QTest::newRow("body with no owner") << "@kemu a | b\n孤立的一行"
                                        << "bad.txt:2:";
}

// Reaching QFAIL means the source was accepted. Any exception other than SourceError escapes and
// fails the test by itself.
void TestBankTool::parse_badSource_namesFileAndLine() {
    QFETCH(QString, source);
    QFETCH(QString, expect);
    banktool::BankModel m;
    try {
        banktool::parseSource(m, source, QStringLiteral("bad.txt"));
        QFAIL("bad source accepted");
    } catch (const banktool::SourceError& e) {
        QVERIFY2(e.message().contains(expect), qPrintable(e.message()));
    }
}

// Builds the small bank and reads the stem table in id order. Numbering runs within a chapter:
// subs get 1, 2, 3 across both stems, and each stem takes the code of its first sub. So the first
// stem is 1 (subs 1 and 2), and the second stem is 3 (sub 3).
void TestBankTool::build_numbersQuestionsAndStems() {
    const QString path = m_tmp.filePath(QStringLiteral("small.db3"));
    banktool::writeBankFile(path, smallModel());
    Database db;
    openBank(db, path);
    // checkBank returns a list of problem lines; an empty list means the bank passes.
    QVERIFY(banktool::checkBank(db).isEmpty());
    Statement st = db.prepare(QStringLiteral(
        "select LEVEL_CODE, UPPER_LEVEL_ID, level_type, LEVEL_VALUE from ICOM_ALL_LEVEL_TABLE order by LEVEL_ID"));
    QStringList rows;
    // Each row is formatted as code/stem-or-sub/level_type/text, so the whole table can be
    // compared as one list.
    while (st.next())
        rows << QStringLiteral("%1/%2/%3/%4")
                    .arg(st.text(0), st.int64(1) == -1 ? QStringLiteral("stem") : QStringLiteral("sub"), st.text(2),
                         st.text(3));
    QCOMPARE(rows, (QStringList{QStringLiteral("1/stem/0/患者，男，45岁。"), QStringLiteral("1/sub/0/第一小题"),
                                QStringLiteral("2/sub/0/第二小题"), QStringLiteral("3/stem/0/另一个题干"),
                                QStringLiteral("3/sub/0/第三小题")}));
    // Chapter 4 (kind 3) counts its three subs, not its two stems. Chapter 3 (kind 1) counts its
    // two plain questions.
    QCOMPARE(countChapterQuestions(db, 4, 3), 3);
    QCOMPARE(countChapterQuestions(db, 3, 1), 2);
    // Ids are unique across the item tables; options keep their letters and marks.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from (select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE intersect "
                                      "select LEVEL_ID from ICOM_ALL_LEVEL_TABLE)"))
                 .toInt(),
             0);
    // The expected "BA" is the marked-right letters in storage order: B from the first question, A
    // from the second.
    QCOMPARE(db.scalar(QStringLiteral("select group_concat(QUESTION_CODE, '') from ICOM_RADIO_QUESTION_TABLE where "
                                      "IF_RIGHT=1"))
                 .toString(),
             QStringLiteral("BA"));
    // LEVEL_CODE 1 is the first question, and its explanation comes from the "=" line under it.
    QCOMPARE(
        db.scalar(QStringLiteral("select EXPLAIN_VALUE from ICOM_RADIO_LEVEL_TABLE where LEVEL_CODE=1")).toString(),
        QStringLiteral("略"));
}

// Each row holds SQL that damages a freshly built small bank and the text check's report must then
// contain. The practice rows insert answer records rather than damage the questions.
void TestBankTool::check_reportsEachProblem_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("expect");
    // Changes code 2 to 3, leaving the codes 1, 3 with a gap.
    QTest::newRow("gap in numbering") << "update ICOM_RADIO_LEVEL_TABLE set LEVEL_CODE=3 where LEVEL_CODE=2"
                                      << "题号";
    QTest::newRow("no correct option") << "update ICOM_ALL_QUESTION_TABLE set IF_RIGHT=0"
                                       << "没有正确选项";
    // Each small single-choice question has two options, so marking every option right leaves
    // exactly 2 right per question.
    QTest::newRow("two correct in single choice") << "update ICOM_RADIO_QUESTION_TABLE set IF_RIGHT=1"
                                                  << "2 个正确选项";
    // Moves the first stem's second sub (code 2; the other sub with code 2 is not a stem child)
    // under a stem id that does not exist.
    QTest::newRow("orphan sub-question")
        << "update ICOM_ALL_LEVEL_TABLE set UPPER_LEVEL_ID=999 where LEVEL_CODE=2 and UPPER_LEVEL_ID<>-1"
        << "题干不存在";
    QTest::newRow("section without title") << "delete from ICOM_SUBJECT_TYPE_TABLE where SUBJECT_TYPE_ID=3"
                                           << "config_id 3";
    // Removes the exam section rows with SUBJECT_TYPE_ID 7; the small source's only 7 is in its
    // fourth @examsection line.
    QTest::newRow("exam section missing") << "delete from problem_type_config where SUBJECT_TYPE_ID=7"
                                          << "problem_type_config";
    QTest::newRow("settings row missing") << "delete from kemu"
                                          << "kemu";
    // Moves the first single-choice question to tree id 77, which no chapter line defines.
    QTest::newRow("item in a missing chapter") << "update ICOM_RADIO_LEVEL_TABLE set TREE_ID=77 where LEVEL_CODE=1"
                                               << "不属于";
    // The two tables list their columns in different orders, so each tuple appended below must
    // follow its own prefix's order.
    const QString answer = QStringLiteral(
        "insert into tbl_practice_answer (ANSWER_ID, LEVEL_ID, LEVEL_TYPE, TREE_ID, "
        "LEVEL_CODE, USER_ANSWER, IF_RIGHT, ANSWERED_AT) values ");
    const QString latest = QStringLiteral(
        "insert into tbl_practice_latest (LEVEL_TYPE, LEVEL_ID, TREE_ID, LEVEL_CODE, "
        "USER_ANSWER, IF_RIGHT, ANSWERED_AT, ANSWER_ID) values ");
    // This subquery finds the generated id of the first single-choice question, so the answer rows
    // point at a real question without hard-coding the id.
    const QString first = QStringLiteral("(select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where LEVEL_CODE=1)");
    // LEVEL_ID 9999 matches no row in the single-choice table, which is the table LEVEL_TYPE 1
    // points the check at.
    QTest::newRow("practice answer on a missing question")
        << answer + "(1, 9999, 1, 3, 1, 'A', 1, 0); " + latest + "(1, 9999, 3, 1, 'A', 1, 0, 1)"
        << "不在 ICOM_RADIO_LEVEL_TABLE";
    // The verdict 2 is stored in both the answer row and the latest row, so only the value itself
    // is wrong.
    QTest::newRow("practice verdict neither 0 nor 1")
        << answer + "(1, " + first + ", 1, 3, 1, 'A', 2, 0); " + latest + "(1, " + first + ", 3, 1, 'A', 2, 0, 1)"
        << "IF_RIGHT";
    // Answer 2 (time 5, 'B', right) is newer, but the latest row still carries answer 1 (time 0,
    // 'A', wrong).
    QTest::newRow("latest answer not the last one")
        << answer + "(1, " + first + ", 1, 3, 1, 'A', 0, 0), (2, " + first + ", 1, 3, 1, 'B', 1, 5); " + latest +
               "(1, " + first + ", 3, 1, 'A', 0, 0, 1)"
        << "最近一次答题与答题记录不符";
    // An answer row exists, but no latest row is inserted for it.
    QTest::newRow("answered question without a latest answer") << answer + "(1, " + first + ", 1, 3, 1, 'A', 0, 0)"
                                                               << "没有最近一次答题";
    // Replaces the latest table with one of the same name that lacks the other columns.
    QTest::newRow("practice table without its columns")
        << "drop table tbl_practice_latest; create table tbl_practice_latest (LEVEL_ID INTEGER)"
        << "缺少列";
}

// The bank is written fresh at the same path on every row before it is damaged.
void TestBankTool::check_reportsEachProblem() {
    QFETCH(QString, damage);
    QFETCH(QString, expect);
    const QString path = m_tmp.filePath(QStringLiteral("damaged.db3"));
    banktool::writeBankFile(path, smallModel());
    {
        Database db;
        openBank(db, path);
        // The inner scope closes this connection before the tool opens the file, so the damage is
        // written and the file is not held open.
        db.exec(damage);
    }
    QByteArray out, err;
    // Exit 1 means problems were found; their text is checked on stdout.
    QCOMPARE(test::runBankTool({QStringLiteral("check"), path}, &out, &err), 1);
    QVERIFY2(QString::fromUtf8(out).contains(expect), out.constData());
}

// Builds the same synthetic bank twice: once through the CLI (--items 6000 --seed 7) and once in
// process with synthesize(6000, 7). Equal dumps show that the seed alone fixes the output and that
// the CLI adds nothing of its own. Seed 8 must then give a different dump.
void TestBankTool::synth_isDeterministicAndSound() {
    const QString a = m_tmp.filePath(QStringLiteral("synth-a.db3")), b = m_tmp.filePath(QStringLiteral("synth-b.db3"));
    QCOMPARE(test::runBankTool({QStringLiteral("synth"), a, QStringLiteral("--items"), QStringLiteral("6000"),
                                QStringLiteral("--seed"), QStringLiteral("7")}),
             0);
    banktool::writeBankFile(b, banktool::synthesize(6000, 7));
    Database da, dbb;
    openBank(da, a, true);
    openBank(dbb, b, true);
    QCOMPARE(dump(da), dump(dbb));
    // The requested 6000 is the number of questions countBankQuestions reports, not the number of
    // rows.
    QCOMPARE(countBankQuestions(da), 6000LL);
    QCOMPARE(banktool::checkBank(da), QStringList());
    // The first chapter is the largest a chapter gets; every kind is present.
    QCOMPARE(da.scalar(QStringLiteral("select max(LEVEL_CODE) from ICOM_RADIO_LEVEL_TABLE")).toInt(), 2000);
    // Every one of the six item kinds must appear as a chapter kind.
    QCOMPARE(da.scalar(QStringLiteral("select count(distinct LEVEL_TYPE) from ICOM_QUESTION_TREE_TABLE where "
                                      "LEVEL_TYPE in (1,2,3,4,6,8)"))
                 .toInt(),
             6);

    // Reuses path b for the seed-8 bank; only its dump is compared with seed 7's.
    banktool::writeBankFile(b, banktool::synthesize(6000, 8));
    Database other;
    openBank(other, b, true);
    QVERIFY(dump(other) != dump(da));
}

// Asks for 3000 items and 5000 past answers, then checks that the history looks real. The answers
// must span the last 120 days in time order, get about two in three right, and match the right
// option letters.
void TestBankTool::synth_history_realisticAndSound() {
    const QString a = m_tmp.filePath(QStringLiteral("synth-h.db3"));
    // Taken before the tool runs, so the window's lower bound cannot be later than the tool's own
    // clock.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QCOMPARE(test::runBankTool({QStringLiteral("synth"), a, QStringLiteral("--items"), QStringLiteral("3000"),
                                QStringLiteral("--history"), QStringLiteral("5000")}),
             0);
    Database db;
    openBank(db, a, true);
    QCOMPARE(banktool::checkBank(db), QStringList());
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_practice_answer")).toInt(), 5000);
    // Spread over the last 120 days, in order.
    const qint64 oldest = db.scalar(QStringLiteral("select min(ANSWERED_AT) from tbl_practice_answer")).toLongLong();
    const qint64 newest = db.scalar(QStringLiteral("select max(ANSWERED_AT) from tbl_practice_answer")).toLongLong();
    // 120 days is 10,368,000,000 ms. The extra 1000 ms allows for rounding between this clock
    // reading and the tool's.
    QVERIFY(oldest >= before - 120LL * 24 * 3600 * 1000 - 1000);
    QVERIFY(newest <= QDateTime::currentMSecsSinceEpoch());
    // The answers must cover more than 100 of the 120 days, not sit in one cluster.
    QVERIFY(newest - oldest > 100LL * 24 * 3600 * 1000);
    // Joins each answer to the one with the next ANSWER_ID; a later id with an earlier time would
    // count as a fault, and there must be none.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_practice_answer a join tbl_practice_answer b on "
                                      "b.ANSWER_ID = a.ANSWER_ID + 1 where b.ANSWERED_AT < a.ANSWERED_AT"))
                 .toInt(),
             0);
    // About two in three right; several kinds answered; some mistakes practised again; questions answered more
    // than once.
    const double right = db.scalar(QStringLiteral("select avg(IF_RIGHT) from tbl_practice_answer")).toDouble();
    QVERIFY2(right > 0.55 && right < 0.8, qPrintable(QString::number(right)));
    QVERIFY(db.scalar(QStringLiteral("select count(distinct LEVEL_TYPE) from tbl_practice_answer")).toInt() >= 3);
    QVERIFY(db.scalar(QStringLiteral("select count(*) from tbl_practice_answer where SOURCE=1")).toInt() > 0);
    // Fewer latest rows than answers shows that repeated answers to the same question collapse
    // into one latest row.
    QVERIFY(db.scalar(QStringLiteral("select count(*) from tbl_practice_latest")).toInt() < 5000);
    QVERIFY(db.scalar(QStringLiteral("select count(*) from tbl_practice_latest where IF_RIGHT=0")).toInt() > 0);
    // The answers given are those of the questions: right answers carry the right letters.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_practice_answer a join ICOM_RADIO_LEVEL_TABLE i on "
                                      "i.LEVEL_ID = a.LEVEL_ID where a.LEVEL_TYPE = 1 and a.IF_RIGHT = 1 and "
                                      "a.USER_ANSWER <> (select QUESTION_CODE from ICOM_RADIO_QUESTION_TABLE o where "
                                      "o.LEVEL_ID = i.LEVEL_ID and o.IF_RIGHT = 1)"))
                 .toInt(),
             0);
}

// Each row lists the arguments and the expected exit code. Usage errors (no command, an unknown
// command, bad or missing synth options) expect 2; failures on files or statements expect 1.
void TestBankTool::cli_badInput_oneClearLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no command") << QStringList{} << 2;
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frob")} << 2;
    QTest::newRow("sql on missing bank") << QStringList{QStringLiteral("sql"), QStringLiteral("/nonexistent/x.db3"),
                                                        QStringLiteral("select 1")}
                                         << 1;
    // A file that exists but is not a bank must fail cleanly with exit 1.
    QTest::newRow("check a foreign file")
        << QStringList{QStringLiteral("check"), QStringLiteral(EXAMORA_SOURCE_DIR "/CMakeLists.txt")} << 1;
    QTest::newRow("bad statement") << QStringList{QStringLiteral("sql"), test::sampleBank(),
                                                  QStringLiteral("select * from nowhere")}
                                   << 1;
    QTest::newRow("build from missing source")
        << QStringList{QStringLiteral("build"), QStringLiteral("/nonexistent"), QStringLiteral("/tmp/x.db3")} << 1;
    // synth needs --items; without it the call is a usage error.
    QTest::newRow("synth without count") << QStringList{QStringLiteral("synth"), QStringLiteral("/tmp/x.db3")} << 2;
    QTest::newRow("synth bad count") << QStringList{QStringLiteral("synth"), QStringLiteral("/tmp/x.db3"),
                                                    QStringLiteral("--items"), QStringLiteral("many")}
                                     << 2;
    // A negative --history is refused as a usage error even though --items is valid.
    QTest::newRow("synth negative history")
        << QStringList{QStringLiteral("synth"), QStringLiteral("/tmp/x.db3"), QStringLiteral("--items"),
                       QStringLiteral("10"),    QStringLiteral("--history"),  QStringLiteral("-5")}
        << 2;
}

// Every bad input must give its exit code, a message on stderr prefixed with the tool's name, and
// an empty stdout, so scripts reading the output never mix errors into data.
void TestBankTool::cli_badInput_oneClearLine() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QByteArray out, err;
    QCOMPARE(test::runBankTool(args, &out, &err), exitCode);
    QVERIFY(err.startsWith("examora-bank: "));
    QVERIFY(out.isEmpty());
}

// With no statement argument, the SQL comes in through runBankTool's extra text argument. Columns
// are tab-separated, NULL prints as an empty field, and each row ends in a newline. Every
// statement prints its own rows, so "select 1, null, '药'" gives "1\t\t药\n".
void TestBankTool::cli_sql_printsRowsTabSeparated() {
    QByteArray out;
    QCOMPARE(test::runBankTool({QStringLiteral("sql"), test::sampleBank()}, &out, nullptr,
                               "select 1, null, '药'; select 'a' union all select 'b';"),
             0);
    QCOMPARE(QString::fromUtf8(out), QStringLiteral("1\t\t药\na\nb\n"));
}

// Shows that the sql command keeps the full-text index up to date, even when a later statement
// fails. A write made outside the tool leaves the index stale; check reports that, and the tool
// then refreshes the index.
void TestBankTool::cli_sqlKeepsSearchIndexCurrent_checkReportsStale() {
    const QString path = m_tmp.filePath(QStringLiteral("indexed.db3"));
    // The third argument of writeBankFile marks the bank as having stable ids; the unstable-ids
    // test below shows check complains when that mark is missing.
    banktool::writeBankFile(path, smallModel(), true);  // as build marks a bank of a numbered source
    // Opens the bank and returns "stale" if the search index is not current. Otherwise it returns
    // the matching LEVEL_IDs, sorted and joined by spaces, so one hit compares equal to a bare id.
    auto indexFinds = [&](const QString& term) {
        Database db;
        openBank(db, path, true);
        if (searchIndexState(db) != SearchIndexState::Current) return QStringLiteral("stale");
        QStringList ids;
        Statement st =
            db.prepare(QStringLiteral("select k.LEVEL_ID from search_text t join search_keys k on k.seq = "
                                      "t.rowid where search_text match ? order by 1"));
        // The double quotes make the term a single phrase, so the full-text engine does not read
        // its text as query syntax.
        st.bind(1, QLatin1Char('"') + term + QLatin1Char('"'));
        while (st.next()) ids << st.text(0);
        return ids.join(QLatin1Char(' '));
    };
    QByteArray out, err;
    QCOMPARE(test::runBankTool({QStringLiteral("check"), path}, &out, &err), 0);
    // The lowest single-choice id is the question whose text the steps below rewrite.
    const QString levelId = [&] {
        Database db;
        openBank(db, path, true);
        return db.scalar(QStringLiteral("select min(LEVEL_ID) from ICOM_RADIO_LEVEL_TABLE")).toString();
    }();

    // A text changed through the tool: the index follows, and check has nothing to say.
    QCOMPARE(test::runBankTool({QStringLiteral("sql"), path,
                                QStringLiteral("update ICOM_RADIO_LEVEL_TABLE set LEVEL_VALUE = '头孢曲松钠' where "
                                               "LEVEL_ID = %1")
                                    .arg(levelId)},
                               &out, &err),
             0);
    QCOMPARE(indexFinds(QStringLiteral("头孢曲松")), levelId);
    QCOMPARE(test::runBankTool({QStringLiteral("check"), path}, &out, &err), 0);

    // A change followed by a failing statement took effect: the index follows it too.
    QCOMPARE(test::runBankTool({QStringLiteral("sql"), path,
                                QStringLiteral("update ICOM_RADIO_LEVEL_TABLE set LEVEL_VALUE = '阿奇霉素' where "
                                               "LEVEL_ID = %1; select * from nowhere")
                                    .arg(levelId)},
                               &out, &err),
             1);
    // The tool exited 1 because of the failing select, but the update before it still took effect,
    // and the index moved with it: the old text is gone and the new one is found.
    QCOMPARE(indexFinds(QStringLiteral("头孢曲松")), QString());
    QCOMPARE(indexFinds(QStringLiteral("阿奇霉素")), levelId);

    // Changed by another writer: check names the stale index; the tool brings it up to date.
    {
        Database db;
        openBank(db, path);
        // This write goes through Database directly, not through the tool, so the index is not
        // updated.
        db.exec(QStringLiteral("update ICOM_RADIO_QUESTION_TABLE set QUESTION_VALUE = '克拉霉素' where LEVEL_ID = %1")
                    .arg(levelId));
    }
    QCOMPARE(indexFinds(QStringLiteral("克拉霉素")), QStringLiteral("stale"));
    QCOMPARE(test::runBankTool({QStringLiteral("check"), path}, &out, &err), 1);
    QVERIFY2(QString::fromUtf8(out).contains(QStringLiteral("搜索索引已过期")), out.constData());
    // An empty statement runs nothing but still brings the index up to date, after which check
    // passes again.
    QCOMPARE(test::runBankTool({QStringLiteral("sql"), path, QString()}, &out, &err), 0);
    QCOMPARE(indexFinds(QStringLiteral("克拉霉素")), levelId);
    QCOMPARE(test::runBankTool({QStringLiteral("check"), path}, &out, &err), 0);
}

// Every question's id with its text, over the item tables.
static QMap<qint64, QString> idsWithText(const banktool::BankModel& model) {
    // Writes the model into a throwaway in-memory bank with the full schema, then reads id and
    // text from all six item tables. Stems and subs both come from the stem table. If two tables
    // shared an id, the later table's text would replace the earlier one in the map.
    Database db;
    db.open(QStringLiteral(":memory:"), {}, Database::OpenMode::Create);
    createBankSchema(db);
    banktool::writeModel(db, model);
    QMap<qint64, QString> out;
    for (const char* table : {"ICOM_RADIO_LEVEL_TABLE", "ICOM_CHECK_LEVEL_TABLE", "ICOM_ALL_LEVEL_TABLE",
                              "ICOM_EXERCISE_LEVEL_TABLE", "ICOM_MAIN_LEVEL_TABLE", "ICOM_B_RADIO_LEVEL_TABLE"}) {
        Statement st = db.prepare(QStringLiteral("select LEVEL_ID, LEVEL_VALUE from %1").arg(QLatin1String(table)));
        while (st.next()) out.insert(st.int64(0), st.text(1));
    }
    return out;
}

// Numbers a copy of the small source, then edits it: adds a question first in chapter 3, removes
// the second question, and corrects one sub's text. Each item that stayed must keep its id. With
// ids 1 to 7 already given, the new question gets 8, one past the highest ever written.
void TestBankTool::build_keepsIdsWhenSourceIsEdited() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(source);
    QFile f(source + QStringLiteral("/10-small.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kSmallSource);
    f.close();
    // numberSource returns how many ids it wrote.
    QCOMPARE(banktool::numberSource(source), 7);  // five questions and two stems
    const auto before = idsWithText(banktool::readSource(source));

    // A question inserted first in the first chapter, one removed, one text corrected.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    // After numbering, this still finds the first question's header, because numbering keeps
    // config=1 at the start of the line; the new question is inserted before it.
    const qsizetype first = text.indexOf(QStringLiteral("@q config=1"));
    text.insert(first, QStringLiteral("@q config=1\n新插入的题目\n+ A 是\n- B 否\n"));
    // The search starts after the first question's text, so the "@q id=" it finds is the second
    // question's header. Everything from there up to chapter 4 is then removed, which drops that
    // question.
    const qsizetype second = text.indexOf(QStringLiteral("@q id="), text.indexOf(QStringLiteral("药物的治疗指数")));
    const qsizetype third = text.indexOf(QStringLiteral("@node 4"));
    text.remove(second, third - second);
    text.replace(QStringLiteral("第一小题"), QStringLiteral("第一小题（已更正）"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();

    // readSource assigns the still unnumbered new question an id in memory, without writing it to
    // the file.
    const auto after = idsWithText(banktool::readSource(source));
    // Every question that stayed keeps its id; the removed one leaves a gap; the new one has an id never used.
    QCOMPARE(after.size(), before.size());
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.value() == QStringLiteral("第二题")) {
            QVERIFY(!after.contains(it.key()));
        } else if (it.value() == QStringLiteral("第一小题")) {
            QCOMPARE(after.value(it.key()), QStringLiteral("第一小题（已更正）"));
        } else {
            QCOMPARE(after.value(it.key()), it.value());
        }
    }
    QCOMPARE(after.key(QStringLiteral("新插入的题目")), qint64(8));

    // @lastid keeps a removed last question's id from being given again.
    QCOMPARE(banktool::numberSource(source), 1);
    QFile settings(source + QStringLiteral("/10-small.txt"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains("@lastid 8"));

    // An id written twice is refused with both places.
    banktool::BankModel twice;
    // Id 5 appears on the source's third line (@q config=1 id=5) and sixth line (@q id=5). The
    // error must name both places.
    banktool::parseSource(twice,
                          QStringLiteral("@kemu a | b\n@node 3 | -1 | 1 | 1 | 1 | 节\n@q config=1 id=5\n"
                                         "甲\n+ A 对\n@q id=5\n乙\n+ A 对\n"),
                          QStringLiteral("t.txt"));
    try {
        banktool::assignItemIds(twice);
        QFAIL("a duplicate id was accepted");
    } catch (const banktool::SourceError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("t.txt:6")) && e.message().contains(QStringLiteral("t.txt:3")),
                 qPrintable(e.message()));
    }
    // Ids from 2,000,000,000 up are the candidates' own chapters and never shipped.
    banktool::BankModel own;
    banktool::parseSource(own,
                          QStringLiteral("@kemu a | b\n@node 3 | -1 | 1 | 1 | 1 | 节\n@q config=1 id=2000000000\n"
                                         "甲\n+ A 对\n"),
                          QStringLiteral("t.txt"));
    // assignItemIds refuses an id of 2,000,000,000 written in a source.
    QVERIFY_THROWS_EXCEPTION(banktool::SourceError, banktool::assignItemIds(own));
}

// Records follow a question by its id only in a bank whose every id is written in its source: build refuses a question
// without one and says where it is; such a bank says so, and check names a bank that does not.
void TestBankTool::build_refusesQuestionWithoutId_checkSaysWhenIdsAreUnstable() {
    // Starts from the unnumbered small source: build must fail before it writes any file.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(source);
    QFile f(source + QStringLiteral("/10-small.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kSmallSource);
    f.close();
    const QString bank = dir.filePath(QStringLiteral("out.db3"));
    QByteArray out, err;
    QCOMPARE(test::runBankTool({QStringLiteral("build"), source, bank}, &out, &err), 1);
    // The thirteenth line of kSmallSource is its first @q, the first item without an id. The
    // message also points the user to the number command.
    QVERIFY2(err.contains("10-small.txt:13") && err.contains("examora-bank number"), err.constData());
    QVERIFY(!QFileInfo::exists(bank));

    // Once the seven ids are written, build and check both pass and the bank reports stable ids.
    QCOMPARE(banktool::numberSource(source), 7);
    QCOMPARE(test::runBankTool({QStringLiteral("build"), source, bank}, &out, &err), 0);
    QCOMPARE(test::runBankTool({QStringLiteral("check"), bank}, &out, &err), 0);
    {
        Database db;
        openBank(db, bank, true);
        QVERIFY(hasStableIds(db));
    }

    // The same content numbered by the tool, not the source.
    banktool::BankModel model;
    banktool::parseSource(model, QString::fromUtf8(kSmallSource), QStringLiteral("small.txt"));
    const QString numbered = dir.filePath(QStringLiteral("numbered.db3"));
    // Written without the stable-ids mark, as for a model whose ids the tool assigned itself.
    banktool::writeBankFile(numbered, model);
    QCOMPARE(test::runBankTool({QStringLiteral("check"), numbered}, &out, &err), 1);
    QVERIFY2(QString::fromUtf8(out).contains(QStringLiteral("题目编号不稳定")), out.constData());
}

// Reads the shipped sample source and counts every item and sub. Every one must carry a written
// id, and lastId must be at least the item count, so no new question could be given an id already
// in use.
void TestBankTool::number_writesIdsOnce_sampleSourceIsNumbered() {
    // The shipped sample carries its ids, so a question added to it never renumbers the others.
    const banktool::BankModel model = banktool::readSource(QStringLiteral(EXAMORA_SOURCE_DIR "/bank/sample"));
    int without = 0, items = 0;
    for (const auto& node : model.tree)
        for (const auto& item : node.items) {
            ++items;
            // An id of 0 counts as missing; the comma expression below counts each sub both as an
            // item and, when its id is 0, as missing.
            without += !item.id;
            for (const auto& sub : item.subs) without += !sub.id, ++items;
        }
    QVERIFY(items > 200);
    QCOMPARE(without, 0);
    QVERIFY(model.lastId >= items);
}

// Runs the tests without creating a GUI application. The moc include is needed because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBankTool)
#include "tst_banktool.moc"
