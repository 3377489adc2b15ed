// Paper assembly: what lands in the two exam tables for each title, how it is numbered (positions 1..N
// without a gap, stems with their own numbers), what is copied from the bank, and what a failed draw leaves.

#include "ExamFixture.h"
#include "TestSupport.h"
#include "exam/PaperAssembler.h"
#include "store/BankSchema.h"

#include <QtTest>
#include <cstdint>

using namespace examora;
using namespace examora::exam;

// Registers the enum with Qt's meta-type system, which QTest::addColumn and QFETCH need in order
// to carry a TitleLevel through the data table.
Q_DECLARE_METATYPE(TitleLevel)

namespace {

// One row of ICOM_Person_Machine as read back: kind is LEVEL_TYPE, lsid is the position or stem
// number, and upper is UPPER_LEVEL_ID kept as text, so that it compares to an empty QString on
// rows without a parent.
struct ExamRow {
    std::int64_t levelId;
    int kind;
    std::int64_t lsid;
    QString levelCode, serino, upper;
};

// Rows come back ordered by rowid, which is insertion order; the numbering checks depend on that
// order.
QVector<ExamRow> examRows(Database& db) {
    QVector<ExamRow> rows;
    Statement st =
        db.prepare(QStringLiteral("select LEVEL_ID, LEVEL_TYPE, LSID, LEVEL_CODE, serino, UPPER_LEVEL_ID from "
                                  "ICOM_Person_Machine order by rowid"));
    while (st.next()) rows.push_back({st.int64(0), int(st.int64(1)), st.int64(2), st.text(3), st.text(4), st.text(5)});
    return rows;
}

// The kinds of the exam table in insertion order, runs collapsed: "1x20 2x10 3x8 ...".
QString kindRuns(const QVector<ExamRow>& rows) {
    QStringList runs;
    int last = -1, n = 0;
    for (const ExamRow& r : rows) {
        // When the kind changes and a run is open, the finished run is emitted and the comma
        // operator resets n. For kinds 1,1,2 this emits "1x2" at the 2, and the last run is then
        // added after the loop, giving "1x2 2x1".
        if (r.kind != last && n) runs << QStringLiteral("%1x%2").arg(last).arg(n), n = 0;
        last = r.kind;
        ++n;
    }
    // With no rows n stays 0, so the result is the empty string that the empty-bank case expects.
    if (n) runs << QStringLiteral("%1x%2").arg(last).arg(n);
    return runs.join(QLatin1Char(' '));
}

}  // namespace

class TestPaperAssembler : public QObject {
    Q_OBJECT
private slots:
    void init();
    void paper_numberedWithoutGap_data();
    void paper_numberedWithoutGap();
    void paper_copiesBankRowsAndOptions();
    void draw_isRandomAndDistinct();
    void secondExam_replacesFirst();
    void failedDraw_rollsBack_leavesNoOpenTransaction();

private:
    // The directory outlives every test function; each function gets its own database file in it,
    // named after the function.
    QTemporaryDir m_tmp;
    Database m_db;
};

// Runs before each test function and before each data row; the old connection is closed first so
// the next bank opens on a clean handle.
void TestPaperAssembler::init() {
    m_db.close();
    openBank(m_db, test::makeEmptyBank(m_tmp.path(), QStringLiteral("%1.db3").arg(QTest::currentTestFunction())));
}

void TestPaperAssembler::paper_numberedWithoutGap_data() {
    QTest::addColumn<TitleLevel>("title");
    QTest::addColumn<int>("radio");
    QTest::addColumn<int>("check");
    QTest::addColumn<QVector<int>>("shared");  // sub-questions per shared stem
    QTest::addColumn<QVector<int>>("cases");   // sub-questions per case stem
    QTest::addColumn<QString>("runs");
    QTest::addColumn<int>("lastQuestion");     // positions of exam questions run 1..lastQuestion
    QTest::addColumn<QString>("stemNumbers");  // first-last of the shared stems, then of the case stems
    QTest::addColumn<int>("subQuestionCountS");

    // Every stem has the same number of sub-questions here, so the totals do not depend on the draw.
    const QVector<int> two(10, 2), three(12, 3);
    // The source has 25 single-choice, 12 multiple-choice, ten shared stems of 2 and twelve case
    // stems of 3. The deputy paper takes 20, 10, 8 stems and 8 stems, which gives 16 sub-questions
    // of kind 99 and 24 of kind 88. Positions reach 20+10+16+24=70; the stems are numbered on from
    // 30 (31-38), then 39-46, and S is 16.
    QTest::newRow("deputy: 20 + 10 + 8 stems + 8 stems")
        << TitleLevel::DeputySenior << 25 << 12 << two << three << "1x20 2x10 3x8 7x8 99x16 88x24" << 70
        << "31-38 39-46" << 16;
    // The full paper takes 25 of the 30 multiple-choice items, and 10 of the 12 case stems give 30
    // sub-questions, so the last position is 55. There are no shared stems, hence "-" and S=0, and
    // the case stems follow 25 as 26-35.
    QTest::newRow("full: 25 multiple + 10 case stems")
        << TitleLevel::FullSenior << 25 << 30 << two << three << "2x25 7x10 88x30" << 55 << "- 26-35" << 0;
    // Sources smaller than the quota are taken whole: 15+4 questions, so the shared stems are
    // numbered 20-24 and the case stems 25-26, and the positions end at 15+4+10+6=35.
    QTest::newRow("deputy from short sources: numbered on from the last number given")
        << TitleLevel::DeputySenior << 15 << 4 << QVector<int>(5, 2) << QVector<int>(2, 3)
        << "1x15 2x4 3x5 7x2 99x10 88x6" << 35 << "20-24 25-26" << 10;
    // With no multiple-choice rows there is no kind-2 run, and the stem numbers follow the 20
    // single-choice positions directly.
    QTest::newRow("deputy without multiple-choice items")
        << TitleLevel::DeputySenior << 20 << 0 << QVector<int>(8, 1) << QVector<int>(8, 1) << "1x20 3x8 7x8 99x8 88x8"
        << 36 << "21-28 29-36" << 8;
    // Stems with no sub-questions still get numbers 31-38 and 39-46, but the positions stop at 30
    // and S is 0.
    QTest::newRow("stems without sub-questions give their stem rows only")
        << TitleLevel::DeputySenior << 20 << 10 << QVector<int>(8, 0) << QVector<int>(8, 0) << "1x20 2x10 3x8 7x8" << 30
        << "31-38 39-46" << 0;
    QTest::newRow("empty bank") << TitleLevel::FullSenior << 0 << 0 << QVector<int>{} << QVector<int>{} << "" << 0
                                << "- -" << 0;
}

void TestPaperAssembler::paper_numberedWithoutGap() {
    QFETCH(TitleLevel, title);
    QFETCH(int, radio);
    QFETCH(int, check);
    QFETCH(QVector<int>, shared);
    QFETCH(QVector<int>, cases);
    test::fillExamBank(m_db, radio, check, shared, cases);

    // QTEST checks the return value of assemblePaper against the S column.
    QTEST(PaperAssembler(m_db).assemblePaper(title), "subQuestionCountS");
    const QVector<ExamRow> rows = examRows(m_db);
    QTEST(kindRuns(rows), "runs");

    // Exam questions in insertion order have positions 1, 2, ... N; stems keep their own numbers.
    int expected = 0;
    // A stored first of 0 means "not set yet", which holds only while stem numbers are above zero.
    QMap<int, QPair<std::int64_t, std::int64_t>> stemRange;  // kind -> first, last stem number
    QHash<std::int64_t, std::int64_t> stemNumber;            // stem LEVEL_ID -> its number
    QHash<std::int64_t, int> subIndex;                       // stem LEVEL_ID -> sub-questions seen
    for (const ExamRow& r : rows) {
        // Stems (kinds 3 and 7) are not counted as positions; within each kind their numbers must
        // rise by exactly one.
        if (r.kind == 3 || r.kind == 7) {
            auto& range = stemRange[r.kind];
            if (!range.first) range.first = r.lsid;
            QVERIFY2(!range.second || r.lsid == range.second + 1, "stem numbers run on");
            range.second = r.lsid;
            stemNumber.insert(r.levelId, r.lsid);
            QCOMPARE(r.levelCode, QString::number(r.lsid));
            QCOMPARE(r.serino, QString::number(r.lsid));
            QCOMPARE(r.upper, QString());
            continue;
        }
        // Every non-stem row must take the next position in insertion order, so the positions run
        // 1..N without a gap, whatever the kinds.
        QCOMPARE(r.lsid, ++expected);
        if (r.kind == 1 || r.kind == 2) {
            QCOMPARE(r.levelCode, QString::number(r.lsid));
            QCOMPARE(r.serino, QString::number(r.lsid));
            QCOMPARE(r.upper, QString());
        } else {
            // A sub-question finds its stem through UPPER_LEVEL_ID; the stem must already have
            // been seen. The k-th sub of the stem numbered 31 has code "k" and serial "31.k", so
            // the third is "31.3".
            const std::int64_t stem = r.upper.toLongLong();
            QVERIFY(stemNumber.contains(stem));
            const int k = ++subIndex[stem];
            QCOMPARE(r.levelCode, QString::number(k));
            QCOMPARE(r.serino, QStringLiteral("%1.%2").arg(stemNumber[stem]).arg(k));
        }
    }
    QTEST(expected, "lastQuestion");
    // Formats a kind's stem numbers as "first-last", or "-" when no stem of that kind was drawn.
    auto range = [&](int kind) {
        return stemRange.contains(kind) ? QStringLiteral("%1-%2").arg(stemRange[kind].first).arg(stemRange[kind].second)
                                        : QStringLiteral("-");
    };
    QTEST(QString(range(3) + QLatin1Char(' ') + range(7)), "stemNumbers");
    // Every new row starts unmarked: IF_TRUE is exactly 0, not NULL, and USER_ANSWER is empty.
    QCOMPARE(
        m_db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where IF_TRUE <> 0 or IF_TRUE is null"))
            .toInt(),
        0);
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where USER_ANSWER <> ''")).toInt(),
             0);
}

// Every field the exam uses comes from the bank row; options are copied whole; stems get none.
void TestPaperAssembler::paper_copiesBankRowsAndOptions() {
    // Shared stems have 1 to 5 sub-questions, so S depends on which stems are drawn; the last
    // check compares it with the bank instead of a fixed number.
    test::fillExamBank(m_db, 20, 10, {1, 2, 3, 4, 1, 2, 3, 4, 5}, {3, 3, 3, 3, 3, 3, 3, 3, 3});
    PaperAssembler(m_db).assemblePaper(TitleLevel::DeputySenior);
    // Each exam row must match a bank row on id, subject, tree and value. EXPLAIN_VALUE is
    // compared with IS so that NULLs match, and the bank table is chosen by kind: 1 gives the
    // single-choice table, 2 the multiple-choice table, and any other kind the shared table.
    const char* mismatches = R"(
        select count(*) from ICOM_Person_Machine p where not exists (
          select 1 from (select LEVEL_ID, SUBJECT_ID, TREE_ID, LEVEL_VALUE, EXPLAIN_VALUE, 1 k from ICOM_RADIO_LEVEL_TABLE
                         union all select LEVEL_ID, SUBJECT_ID, TREE_ID, LEVEL_VALUE, EXPLAIN_VALUE, 2 from ICOM_CHECK_LEVEL_TABLE
                         union all select LEVEL_ID, SUBJECT_ID, TREE_ID, LEVEL_VALUE, EXPLAIN_VALUE, 3 from ICOM_ALL_LEVEL_TABLE) b
          where b.LEVEL_ID = p.LEVEL_ID and b.SUBJECT_ID = p.SUBJECT_ID and b.TREE_ID = p.TREE_ID
            and b.LEVEL_VALUE = p.LEVEL_VALUE and b.EXPLAIN_VALUE is p.EXPLAIN_VALUE
            and b.k = case when p.LEVEL_TYPE in (1, 2) then p.LEVEL_TYPE else 3 end))";
    QCOMPARE(m_db.scalar(QString::fromUtf8(mismatches)).toInt(), 0);
    // Sub-questions of a stem point at it, in the bank too.
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine p join ICOM_ALL_LEVEL_TABLE b on "
                                        "b.LEVEL_ID = p.LEVEL_ID where p.LEVEL_TYPE in (88, 99) and "
                                        "b.UPPER_LEVEL_ID <> p.UPPER_LEVEL_ID"))
                 .toInt(),
             0);
    // Each copied option must equal an option row with the same question id, level, code, text and
    // correctness in one of the three option tables.
    const char* options = R"(
        select count(*) from ICOM_Person_Machine_Answer a where not exists (
          select 1 from (select * from ICOM_RADIO_QUESTION_TABLE union all select * from ICOM_CHECK_QUESTION_TABLE
                         union all select * from ICOM_ALL_QUESTION_TABLE) o
          where o.QUESTION_ID = a.QUESTION_ID and o.LEVEL_ID = a.LEVEL_ID and o.QUESTION_CODE = a.QUESTION_CODE
            and o.QUESTION_VALUE = a.QUESTION_VALUE and o.IF_RIGHT = a.IF_RIGHT))";
    QCOMPARE(m_db.scalar(QString::fromUtf8(options)).toInt(), 0);
    const int questions =
        m_db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where LEVEL_TYPE not in (3, 7)")).toInt();
    // The answer table must hold exactly five options per non-stem row.
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine_Answer")).toInt(), questions * 5);
    // Stem rows must have no options.
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine_Answer where LEVEL_ID in "
                                        "(select LEVEL_ID from ICOM_Person_Machine where LEVEL_TYPE in (3, 7))"))
                 .toInt(),
             0);
    // S is the number of sub-questions of the drawn shared stems.
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID in "
                                        "(select level_id from ICOM_Person_Machine where level_type =3)"))
                 .toInt(),
             m_db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where LEVEL_TYPE = 99")).toInt());
}

// Each draw is a random choice of distinct rows: over many papers every row of the source turns up, in no
// fixed order.
void TestPaperAssembler::draw_isRandomAndDistinct() {
    // There are 30 single-choice rows and no others; each deputy paper draws 20 of them.
    test::fillExamBank(m_db, 30, 0, {}, {});
    QSet<std::int64_t> seen;
    bool unordered = false;
    PaperAssembler assembler(m_db);
    for (int i = 0; i < 20; ++i) {
        assembler.assemblePaper(TitleLevel::DeputySenior);
        QVector<std::int64_t> ids;
        for (const ExamRow& r : examRows(m_db)) ids << r.levelId;
        QCOMPARE(ids.size(), 20);
        QCOMPARE(QSet<std::int64_t>(ids.begin(), ids.end()).size(), 20);
        // Set once any paper lists its ids in other than ascending order.
        unordered = unordered || !std::is_sorted(ids.begin(), ids.end());
        seen.unite(QSet<std::int64_t>(ids.begin(), ids.end()));
    }
    // Across 20 draws of 20 from 30, every source row is expected to appear at least once.
    QCOMPARE(seen.size(), 30);
    QVERIFY(unordered);
}

void TestPaperAssembler::secondExam_replacesFirst() {
    test::fillExamBank(m_db, 25, 30, QVector<int>(8, 2), QVector<int>(12, 3));
    PaperAssembler assembler(m_db);
    assembler.assemblePaper(TitleLevel::DeputySenior);
    // The first paper is marked as answered so that the test can see whether these marks survive a
    // new paper.
    m_db.exec(QStringLiteral("update ICOM_Person_Machine set IF_TRUE=2, USER_ANSWER='B'"));
    assembler.assemblePaper(TitleLevel::FullSenior);
    // Only the full paper's rows remain, all marks are reset, and the options total 55 questions
    // times five, so none of the first paper's are left.
    QCOMPARE(kindRuns(examRows(m_db)), QStringLiteral("2x25 7x10 88x30"));
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where IF_TRUE <> 0")).toInt(), 0);
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine_Answer")).toInt(), 55 * 5);
}

// A draw that fails is rolled back: the connection is left without an open transaction, and the previous paper
// stays whole, whichever step failed.
void TestPaperAssembler::failedDraw_rollsBack_leavesNoOpenTransaction() {
    test::fillExamBank(m_db, 20, 10, QVector<int>(8, 2), QVector<int>(8, 3));
    PaperAssembler assembler(m_db);
    assembler.assemblePaper(TitleLevel::DeputySenior);
    const int rowsBefore = m_db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine")).toInt();

    // Renaming the multiple-choice option table makes the draw fail partway through, after the
    // earlier steps have already run.
    m_db.exec(QStringLiteral("alter table ICOM_CHECK_QUESTION_TABLE rename to moved_away"));
    QVERIFY_THROWS_EXCEPTION(DbError, assembler.assemblePaper(TitleLevel::DeputySenior));
    // The failure must leave no transaction open on the connection, and the row count must stay as
    // before.
    QVERIFY(!m_db.inTransaction());
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine")).toInt(), rowsBefore);
    m_db.exec(QStringLiteral("alter table moved_away rename to ICOM_CHECK_QUESTION_TABLE"));

    // A failure while copying the sub-questions must not leave stems without them.
    const QString before = kindRuns(examRows(m_db));
    // This time the failure comes from the shared option table, so the rollback is tested at a
    // later step.
    m_db.exec(QStringLiteral("alter table ICOM_ALL_QUESTION_TABLE rename to moved_away"));
    QVERIFY_THROWS_EXCEPTION(DbError, assembler.assemblePaper(TitleLevel::DeputySenior));
    QVERIFY(!m_db.inTransaction());
    QCOMPARE(kindRuns(examRows(m_db)), before);
    m_db.exec(QStringLiteral("alter table moved_away rename to ICOM_ALL_QUESTION_TABLE"));

    // With both tables restored, the same assembler builds a full deputy paper again.
    assembler.assemblePaper(TitleLevel::DeputySenior);
    QCOMPARE(kindRuns(examRows(m_db)), QStringLiteral("1x20 2x10 3x8 7x8 99x16 88x24"));
}

// Builds main without creating an application object and runs every private slot.
QTEST_APPLESS_MAIN(TestPaperAssembler)
#include "tst_paperassembler.moc"
