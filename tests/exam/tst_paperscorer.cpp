// Scoring a submitted paper: points per question and their rounding, the accuracy, the result rows per section,
// the walk that ends at an empty section, the error book, and a submission that fails.

#include "ExamFixture.h"
#include "TestSupport.h"
#include "exam/PaperScorer.h"
#include "store/BankSchema.h"
#include "store/RecordStore.h"

#include <QtTest>

using namespace examora;
using namespace examora::exam;

// Registering TitleLevel as a metatype lets QTest::addColumn and QFETCH carry it as a data column.
Q_DECLARE_METATYPE(TitleLevel)

namespace {

// Builds answer-state strings for the paper layouts, e.g. rep(5, '1') gives "11111".
QString rep(int n, char c) { return QString(n, QLatin1Char(c)); }

// "1:states 2:states 99:states 88:states"
QVector<QPair<int, QString>> parts(const QString& layout) {
    QVector<QPair<int, QString>> out;
    // Each space-separated part is split at the colon. kv.value(1) yields an empty state list when
    // a part has no colon. An empty layout gives an empty vector, so "1:12 2:11" becomes
    // {(1,"12"), (2,"11")}.
    for (const QString& p : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList kv = p.split(QLatin1Char(':'));
        out.push_back({kv[0].toInt(), kv.value(1)});
    }
    return out;
}

// Column 1 (the title) is read as text, and every other column goes through real() and
// QString::number. That prints 20.0 as "20" and 36.16 as "36.16", so the table matches the same
// expected "rows" string as rowsOf.
QString resultRows(Database& db) {
    QStringList rows;
    Statement st = db.prepare(QStringLiteral("select * from TBL_KNOWLEDGE_SCORE order by rowid"));
    while (st.next()) {
        QStringList f;
        for (int i = 0; i < st.columnCount(); ++i) f << (i == 1 ? st.text(i) : QString::number(st.real(i)));
        rows << f.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

// Uses the same seven-field layout as resultRows, so one expected string checks both the returned
// scores and the stored rows.
QString rowsOf(const QVector<SectionScore>& scores) {
    QStringList rows;
    for (const SectionScore& s : scores)
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                    .arg(s.subjectTypeId)
                    .arg(s.title)
                    .arg(s.problemTotal)
                    .arg(s.rightTotal)
                    .arg(QString::number(s.scoreTotal), QString::number(s.score), QString::number(s.accuracy));
    return rows.join(QLatin1Char('\n'));
}

// Error-book records per question type, "2x5 7x28".
QString errorBook(Database& db) {
    QStringList out;
    // FUNCTION_TYPE=3 selects the error-book records. Grouping and ordering by LEVEL_TYPE keep the
    // string stable, and with no such records the result is empty.
    Statement st = db.prepare(
        QStringLiteral("select LEVEL_TYPE, count(*) from tbl_collect where FUNCTION_TYPE=3 group by 1 order by 1"));
    while (st.next()) out << QStringLiteral("%1x%2").arg(st.int64(0)).arg(st.int64(1));
    return out.join(QLatin1Char(' '));
}

}  // namespace

// init gives every test function, and every data row, a freshly opened bank.
class TestPaperScorer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void points_data();
    void points();
    void accuracy_data();
    void accuracy();
    void score_data();
    void score();
    void score_replacesLastResult_errorBookOncePerItem();
    void score_failure_keepsLastResult();
    void score_keepsEveryPaperInHistory();

private:
    // Each test function's bank is named after it inside this one directory.
    QTemporaryDir m_tmp;
    Database m_db;
};

void TestPaperScorer::init() {
    // Closing first releases the previous test's connection before the same Database object opens
    // a new file.
    m_db.close();
    openBank(m_db, test::makeEmptyBank(m_tmp.path(), QStringLiteral("%1.db3").arg(QTest::currentTestFunction())));
    // The chapter path runs 1 → 10 → 100, and only the leaf 100 carries a LEVEL_TYPE. Its three
    // nodes are what the COLLECT_TREE count of 3 in score_replacesLastResult_errorBookOncePerItem
    // checks.
    m_db.exec(QStringLiteral(
        "insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID) "
        "values (1, -1, '专业知识', null, 1, 1), (10, 1, '内科', null, 1, 1), (100, 10, '第一节', 3, 1, 1)"));
}

// section is the subject type, total the number of questions in it, and previous the last value in
// cents. The expected cents fit a shared-stem section worth 24 points, a deputy case section worth
// 36 and a full case section worth 50. For example, 2400/16 = 150 and 3600/8 = 450.
void TestPaperScorer::points_data() {
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("total");
    QTest::addColumn<TitleLevel>("title");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("cents");
    const auto D = TitleLevel::DeputySenior, F = TitleLevel::FullSenior;
    // Sections 1 and 2 give a fixed 100 and 200 cents whatever the total, title or previous value.
    QTest::newRow("single choice") << 1 << 20 << D << 0 << 100;
    QTest::newRow("multiple choice") << 2 << 25 << F << 100 << 200;
    QTest::newRow("shared stem, 16") << 3 << 16 << D << 200 << 150;
    // 2400/18 = 133.33 cents, rounded to 133. 2400/7 = 342.86 cents, rounded to 343.
    QTest::newRow("shared stem, 18: 1.33") << 3 << 18 << D << 200 << 133;
    QTest::newRow("shared stem, 7: 3.43") << 3 << 7 << D << 200 << 343;
    // 2400/64 = 37.5 cents, rounded up to 38. 2400/320 = 7.5 cents, rounded up to 8.
    QTest::newRow("shared stem, 64: 0.375 half up") << 3 << 64 << D << 200 << 38;
    QTest::newRow("shared stem, 320: 0.075 half up") << 3 << 320 << D << 200 << 8;
    // 3600/32 = 112.5 cents becomes 113. This row separates half-up rounding from the half-to-even
    // rounding of accuracyPercent, which would give 112.
    QTest::newRow("case deputy, 32: 1.125 half up") << 7 << 32 << D << 150 << 113;
    QTest::newRow("case deputy, 8") << 7 << 8 << D << 150 << 450;
    QTest::newRow("case full, 30: 1.67") << 7 << 30 << F << 200 << 167;
    // 5000/30 = 166.67 becomes 167, and 5000/32 = 156.25 becomes 156.
    QTest::newRow("case full, 32: 1.5625") << 7 << 32 << F << 200 << 156;
    // A section other than 1, 2, 3 or 7 passes the previous value through unchanged. With nothing
    // before it, as in the next row, that value is 0.
    QTest::newRow("other section keeps the previous value") << 5 << 10 << D << 133 << 133;
    QTest::newRow("other section first: 0") << 4 << 10 << D << 0 << 0;
}

void TestPaperScorer::points() {
    QFETCH(int, section);
    QFETCH(int, total);
    QFETCH(TitleLevel, title);
    QFETCH(int, previous);
    QTEST(pointsPerQuestionCents(section, total, title, previous), "cents");
}

void TestPaperScorer::accuracy_data() {
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("17 of 20") << 17 << 20 << 85;
    QTest::newRow("1 of 8: 0.125 to even") << 1 << 8 << 12;
    QTest::newRow("3 of 8: 0.375 to even") << 3 << 8 << 38;
    QTest::newRow("5 of 8: 0.625 to even") << 5 << 8 << 62;
    QTest::newRow("7 of 8: 0.875 to even") << 7 << 8 << 88;
    QTest::newRow("1 of 200: 0.005 to even") << 1 << 200 << 0;
    QTest::newRow("3 of 200: 0.015 to even") << 3 << 200 << 2;
    QTest::newRow("1 of 3") << 1 << 3 << 33;
    QTest::newRow("2 of 3") << 2 << 3 << 67;
    QTest::newRow("none right") << 0 << 24 << 0;
    QTest::newRow("all right") << 30 << 30 << 100;
}

void TestPaperScorer::accuracy() {
    QFETCH(int, right);
    QFETCH(int, total);
    QTEST(accuracyPercent(right, total), "percent");
}

// In paper, state '1' counts as right, and '2' as wrong and entered in the error book. '0' is
// neither. Parts 99 and 88 come out as sections 3 and 7. Rows read subject
// type|title|questions|right|score total|score|accuracy.
void TestPaperScorer::score_data() {
    QTest::addColumn<TitleLevel>("title");
    QTest::addColumn<QString>(
        "sections");  // problem_type_config rows "id|title|Real_Type_id ..."; empty: the usual four
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("errors");
    const auto D = TitleLevel::DeputySenior, F = TitleLevel::FullSenior;

    // The case section gives 32 × 1.13 = 36.16 and 4 × 1.13 = 4.52, and its accuracy 4/32 = 12.5%
    // rounds to even, giving 12. Totals are built from the rounded per-question points, not from
    // 36.
    QTest::newRow("deputy, 8 stems with 16 sub-questions")
        << D << QString()
        << "1:" + rep(20, '1') + " 2:" + rep(5, '1') + rep(5, '2') + " 99:" + rep(8, '1') + rep(8, '0') +
               " 88:" + rep(4, '1') + rep(28, '2')
        << "1|单选题|20|20|20|20|100\n2|多选题|10|5|20|10|50\n3|共用题干单选题|16|8|24|12|50\n7|案例分析题|32|4|36.16|"
           "4.52|12"
        << "2x5 7x28";
    // 18 × 1.33 = 23.94. The case section gives 8 × 4.5 = 36 and 3 × 4.5 = 13.5, and 3/8 = 37.5%
    // becomes 38.
    QTest::newRow("deputy, 18 sub-questions at 1.33, 17 of 20, 3 of 8")
        << D << QString()
        << "1:" + rep(17, '1') + rep(3, '2') + " 2:" + rep(10, '0') + " 99:1" + rep(17, '2') + " 88:111" + rep(5, '0')
        << "1|单选题|20|17|20|17|85\n2|多选题|10|0|20|0|0\n3|共用题干单选题|18|1|23.94|1.33|6\n7|案例分析题|8|3|36|13."
           "5|38"
        << "1x3 3x17";
    // Unanswered questions score nothing and put nothing in the error book.
    QTest::newRow("deputy, nothing answered")
        << D << QString() << "1:" + rep(20, '0') + " 2:" + rep(10, '0') + " 99:" + rep(16, '0') + " 88:" + rep(24, '0')
        << "1|单选题|20|0|20|0|0\n2|多选题|10|0|20|0|0\n3|共用题干单选题|16|0|24|0|0\n"
           "7|案例分析题|24|0|36|0|0"
        << "";
    QTest::newRow("empty paper: no result row") << D << QString() << ""
                                                << ""
                                                << "";
    // The full title uses 1.67 per case question: 30 × 1.67 = 50.1 and 15 × 1.67 = 25.05.
    QTest::newRow("full, two sections") << F << QString()
                                        << "2:" + rep(20, '1') + rep(5, '2') + " 88:" + rep(15, '1') + rep(15, '0')
                                        << "2|多选题|25|20|50|40|80\n7|案例分析题|30|15|50.1|25.05|50"
                                        << "2x5";
    QTest::newRow("full, 32 case sub-questions") << F << QString() << "2:" + rep(25, '1') + " 88:" + rep(32, '2')
                                                 << "2|多选题|25|25|50|50|100\n7|案例分析题|32|0|49.92|0|0"
                                                 << "7x32";
    // With no part 99, section 3 is empty. Scoring stops there, so part 88 gets no row and its
    // five wrong answers stay out of the error book.
    QTest::newRow("the walk ends at the first empty section")
        << D << QString() << "1:" + rep(20, '1') + " 2:" + rep(10, '2') + " 88:" + rep(5, '2')
        << "1|单选题|20|20|20|20|100\n2|多选题|10|0|20|0|0"
        << "2x10";
    // Section 5 comes first and is of another kind, so it scores 0 points per question but still
    // gets its accuracy and error-book entry. Section 6 takes the 2 points of section 2 before it:
    // 2 questions give 4.
    QTest::newRow("a section of another kind keeps the points before it")
        << D << "5|其他|1 2|多选题|2 6|另一|2"
        << "1:12 2:11"
        << "5|其他|2|1|0|0|50\n2|多选题|2|2|4|4|100\n6|另一|2|2|4|4|100"
        << "5x1";
}

void TestPaperScorer::score() {
    QFETCH(TitleLevel, title);
    QFETCH(QString, sections);
    QFETCH(QString, paper);
    // An empty "sections" column uses the standard four sections. Otherwise each
    // "id|title|Real_Type_id" entry becomes a problem_type_config row, with CONFIG_ID counting up
    // from 1 in the given order and PROBLEM_NO fixed at 10.
    if (sections.isEmpty()) {
        test::fillExamSections(m_db);
    } else {
        int config = 0;
        for (const QString& s : sections.split(QLatin1Char(' '))) {
            const QStringList f = s.split(QLatin1Char('|'));
            m_db.prepare(
                    QStringLiteral("insert into problem_type_config (CONFIG_ID, SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, "
                                   "PROBLEM_NO, Real_Type_id) values (?,?,?,10,?)"))
                .bindAll(++config, f[0].toInt(), f[1], f[2].toInt())
                .exec();
        }
    }
    test::writeExamPaper(m_db, parts(paper));
    const QVector<SectionScore> scores = scorePaper(m_db, title);
    // The same expected "rows" string is checked against both the stored table and the returned
    // vector.
    QTEST(resultRows(m_db), "rows");
    QTEST(rowsOf(scores), "rows");
    QTEST(errorBook(m_db), "errors");
    // scorePaper must close its transaction even when the paper is empty.
    QVERIFY(!m_db.inTransaction());
}

// A second submission replaces the result rows; a question already in the error book is not entered again,
// and its chapter path is there once.
void TestPaperScorer::score_replacesLastResult_errorBookOncePerItem() {
    test::fillExamSections(m_db);
    test::writeExamPaper(m_db, {{1, QStringLiteral("1222")}, {2, QStringLiteral("12")}});
    // This puts one of the paper's wrong answers into the error book before the first submission.
    RecordStore(m_db).addErrorRecord(10002, 1, 100);  // position 2, wrong again in this paper
    scorePaper(m_db, TitleLevel::DeputySenior);
    const QString first = resultRows(m_db);
    scorePaper(m_db, TitleLevel::DeputySenior);
    // Identical rows after a second submission show the result is replaced, not appended.
    QCOMPARE(resultRows(m_db), first);
    // Part 1 has three wrong answers at type 1, one of them already present. So the book holds
    // three type-1 records after both submissions, not more.
    QCOMPARE(errorBook(m_db), QStringLiteral("1x3 2x1"));
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from COLLECT_TREE where FUNCTION_TYPE=3")).toInt(), 3);
}

// A submission that fails leaves no trace: the last result stays, no error-book record of it remains, and no
// transaction is left open on the connection.
void TestPaperScorer::score_failure_keepsLastResult() {
    test::fillExamSections(m_db);
    test::writeExamPaper(m_db, {{1, QStringLiteral("11")}, {2, QStringLiteral("1")}});
    scorePaper(m_db, TitleLevel::DeputySenior);
    const QString last = resultRows(m_db);

    // Marking every answer this way gives the second submission error-book work to do, which needs
    // COLLECT_TREE. Renaming that table makes the submission fail part way through.
    m_db.exec(QStringLiteral("update ICOM_Person_Machine set IF_TRUE=2"));
    m_db.exec(QStringLiteral("alter table COLLECT_TREE rename to moved_away"));
    QVERIFY_THROWS_EXCEPTION(DbError, scorePaper(m_db, TitleLevel::DeputySenior));
    QVERIFY(!m_db.inTransaction());
    // The earlier result rows and an empty error book show that everything the failed submission
    // wrote was rolled back.
    QCOMPARE(resultRows(m_db), last);
    QCOMPARE(errorBook(m_db), QString());
    // The history still holds only the first paper and its two sections.
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from tbl_exam_paper")).toInt(), 1);
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from tbl_exam_paper_section")).toInt(), 2);
}

// Every submission adds a paper and its sections to the history, while TBL_KNOWLEDGE_SCORE holds the last one
// only. A bank without the history tables (a publisher's) gets them when it is opened.
void TestPaperScorer::score_keepsEveryPaperInHistory() {
    const QString path = m_db.path();
    // The history tables are dropped and the bank reopened, so openBank is the only place that can
    // recreate them before scoring.
    m_db.exec(QStringLiteral("drop table tbl_exam_paper; drop table tbl_exam_paper_section"));
    m_db.close();
    openBank(m_db, path);
    test::fillExamSections(m_db);
    test::writeExamPaper(m_db, {{1, QStringLiteral("1122")}, {2, QStringLiteral("12")}});
    // The third argument carries the submission time in milliseconds and the minutes used, which
    // appear as SUBMITTED_AT and MINUTES_USED.
    scorePaper(m_db, TitleLevel::DeputySenior, {1'700'000'000'000, 37});
    // Clearing the exam table lets the next paper be written from empty.
    m_db.exec(QStringLiteral("delete from ICOM_Person_Machine"));
    test::writeExamPaper(m_db, {{1, QStringLiteral("1111")}, {2, QStringLiteral("11")}});
    scorePaper(m_db, TitleLevel::DeputySenior, {1'700'090'000'000, 120});
    // No questions: scored as before, not kept.
    m_db.exec(QStringLiteral("delete from ICOM_Person_Machine"));
    // An empty paper returns no scores and adds no history row, which is why the query below finds
    // only two papers.
    QVERIFY(scorePaper(m_db, TitleLevel::DeputySenior, {1'700'100'000'000, 5}).isEmpty());

    QStringList papers;
    Statement st = m_db.prepare(QStringLiteral(
        "select p.SUBMITTED_AT, p.TITLE_LEVEL, p.TITLE, p.MINUTES_USED, p.PROBLEM_TOTAL, p.RIGHT_TOTAL, p.SCORE_TOTAL, "
        "p.SCORE, group_concat(s.SUBJECT_TYPE_ID || ':' || s.PROBLEM_TOTAL || '/' || s.RIGHT_TOTAL || '/' || s.SCORE, "
        "' ') "
        "from tbl_exam_paper p join tbl_exam_paper_section s on s.PAPER_ID = p.PAPER_ID group by p.PAPER_ID "
        "order by p.PAPER_ID"));
    while (st.next()) {
        QStringList f;
        for (int i = 0; i < st.columnCount(); ++i) f << st.text(i);
        papers << f.join(QLatin1Char('|'));
    }
    // Paper one: part 1 has 2 of 4 right at 1 point and part 2 has 1 of 2 right at 2 points. That
    // gives 6 questions, 3 right, a total of 8 and a score of 4.
    QCOMPARE(papers, (QStringList{QStringLiteral("1700000000000|1|副高级职称|37|6|3|8.0|4.0|1:4/2/2.0 2:2/1/2.0"),
                                  QStringLiteral("1700090000000|1|副高级职称|120|6|6|8.0|8.0|1:4/4/4.0 2:2/2/4.0")}));
}

// QTEST_APPLESS_MAIN creates no application object. The moc include supplies the Q_OBJECT code of
// the class above.
QTEST_APPLESS_MAIN(TestPaperScorer)
#include "tst_paperscorer.moc"
