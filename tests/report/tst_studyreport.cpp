// The study report's figures on a small bank whose every count is taken by hand below, and on an empty bank.

#include "TestSupport.h"
#include "exam/PaperScorer.h"
#include "report/StudyReport.h"
#include "store/AnswerStore.h"
#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/RecordStore.h"

#include <QtTest>

using namespace examora;
using namespace examora::report;

namespace {

constexpr int kOffset = 8 * 3600;  // local time is UTC+8

// Milliseconds since 1970 of a local time, "2024-03-10 09:00".
std::int64_t at(const char* local) {
    QDateTime t = QDateTime::fromString(QString::fromLatin1(local), QStringLiteral("yyyy-MM-dd HH:mm"));
    t.setOffsetFromUtc(kOffset);
    return t.toMSecsSinceEpoch();
}

QString line(const ChapterStats& c) {
    const auto share = c.shareRightPercent();
    return QStringLiteral("%1%2 %3/%4/%5 %6%%7")
        .arg(QString(c.depth * 2, QLatin1Char(' ')), c.title)
        .arg(c.questions)
        .arg(c.practised)
        .arg(c.right)
        .arg(share ? QString::number(*share) : QStringLiteral("-"), c.weak() ? QStringLiteral(" weak") : QString());
}

}  // namespace

class TestStudyReport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void summary_countsAnswersDaysAndStreak();
    void streak_data();
    void streak();
    void chapters_sumUpTheTree_markWeak();
    void activity_localDays_zeroDaysIncluded();
    void papers_andPracticeSets();
    void daysLeftText_neverNegative_data();
    void daysLeftText_neverNegative();
    void emptyBank_noDivisionByZero();

private:
    void answer(std::int64_t item, int kind, std::int64_t chapter, bool right, const char* when);
    void fillFixture();

    QTemporaryDir m_tmp;
    Database m_db;
};

void TestStudyReport::init() {
    m_db.close();
    openBank(m_db, test::makeEmptyBank(m_tmp.path(), QStringLiteral("%1.db3").arg(QTest::currentTestFunction())));
    if (QByteArray(QTest::currentTestFunction()) != "emptyBank_noDivisionByZero") fillFixture();
}

void TestStudyReport::answer(std::int64_t item, int kind, std::int64_t chapter, bool right, const char* when) {
    PracticeAnswer a;
    a.itemId = item;
    a.itemKind = kind;
    a.chapterId = chapter;
    a.number = static_cast<int>(item % 100);
    a.answer = QStringLiteral("A");
    a.right = right;
    a.answeredAtMs = at(when);
    a.msSpent = 60000 + item % 3;  // a minute, give or take, so that each day's sum says which attempts it holds
    AnswerStore(m_db).record(a);
}

// 专业知识 > 内科 > 第一节 (single choice, 12 questions), 第二节 (multiple choice, 3), 第三节 (subjective: a stem and
// 2 questions). 第一节: all 12 answered on 03-10, 5 right, then question 12 again, right: 13 answers, latest 6 right.
// 第二节: question 1 wrong at 23:30 on 03-09 and right at 00:30 on 03-10 (the same UTC day), question 2 right on
// 03-07. A paper submitted on 03-01. In the error book: two questions of 第一节.
void TestStudyReport::fillFixture() {
    m_db.exec(QStringLiteral(
        "insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID) "
        "values (1, -1, '专业知识', null, 1, 1), (10, 1, '内科', null, 1, 1), (102, 10, '第三节', 6, 3, 1), "
        "(100, 10, '第一节', 1, 1, 1), (101, 10, '第二节', 2, 2, 1)"));
    for (int i = 1; i <= 12; ++i)
        m_db.prepare(
                QStringLiteral("insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE) values (?, 100, ?)"))
            .bindAll(1000 + i, i)
            .exec();
    m_db.exec(QStringLiteral(
        "insert into ICOM_CHECK_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE) values (2001, 101, 1), (2002, 101, 2), "
        "(2003, 101, 3); insert into ICOM_MAIN_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, UPPER_LEVEL_ID) values "
        "(3000, 102, 3, -1), (3001, 102, 1, 3000), (3002, 102, 2, 3000)"));
    for (int i = 1; i <= 12; ++i) answer(1000 + i, 1, 100, i <= 5, "2024-03-10 09:00");
    answer(1012, 1, 100, true, "2024-03-10 10:00");
    answer(2001, 2, 101, false, "2024-03-09 23:30");
    answer(2001, 2, 101, true, "2024-03-10 00:30");
    answer(2002, 2, 101, true, "2024-03-07 12:00");
    exam::recordPaperHistory(
        m_db, exam::TitleLevel::FullSenior, {at("2024-03-01 15:00"), 95},
        {{2, QStringLiteral("多选题"), 40, 30, 80, 60, 75}, {7, QStringLiteral("案例分析题"), 10, 5, 50, 25, 50}});
    RecordStore records(m_db);
    records.addErrorRecord(1003, 1, 100);
    records.addErrorRecord(1004, 1, 100);
    records.addErrorRecord(1004, 1, 100);
}

void TestStudyReport::summary_countsAnswersDaysAndStreak() {
    const ReportSummary s = StudyReport(m_db, kOffset).summary(QDate(2024, 3, 10));
    QCOMPARE(s.questionsPractised, 14);
    QCOMPARE(s.answers, 16);
    QCOMPARE(s.rightAnswers, 8);
    QCOMPARE(s.shareRightPercent(), std::optional<int>(50));
    QCOMPARE(s.daysStudied, 4);  // 03-01 (paper), 03-07, 03-09, 03-10
    QCOMPARE(s.streakDays, 2);
}

// The streak runs up to today, or up to yesterday while today has no study yet.
void TestStudyReport::streak_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("streak");
    QTest::newRow("studied today") << QDate(2024, 3, 10) << 2;
    QTest::newRow("not yet today") << QDate(2024, 3, 11) << 2;
    QTest::newRow("a day missed") << QDate(2024, 3, 12) << 0;
    QTest::newRow("one day") << QDate(2024, 3, 7) << 1;
    QTest::newRow("later study ignored") << QDate(2024, 3, 8) << 1;
}

void TestStudyReport::streak() {
    QFETCH(QDate, today);
    QTEST(StudyReport(m_db, kOffset).summary(today).streakDays, "streak");
}

void TestStudyReport::chapters_sumUpTheTree_markWeak() {
    QStringList lines;
    for (const ChapterStats& c : StudyReport(m_db, kOffset).chapters()) lines << line(c);
    // 第一节: 6 of 12 right, weak; the group's 8 of 14 is under 60 % too, but only chapters are marked.
    QCOMPARE(lines, (QStringList{QStringLiteral("专业知识 17/14/8 57%"), QStringLiteral("  内科 17/14/8 57%"),
                                 QStringLiteral("    第一节 12/12/6 50% weak"), QStringLiteral("    第二节 3/2/2 100%"),
                                 QStringLiteral("    第三节 2/0/0 -%")}));
    const QVector<ChapterStats> rows = StudyReport(m_db, kOffset).chapters();
    QCOMPARE(rows[3].lastPractisedMs, at("2024-03-10 00:30"));
    QCOMPARE(rows[0].lastPractisedMs, at("2024-03-10 10:00"));
    QCOMPARE(rows[4].lastPractisedMs, 0);
}

void TestStudyReport::activity_localDays_zeroDaysIncluded() {
    const QVector<DayActivity> days = StudyReport(m_db, kOffset).activity(QDate(2024, 3, 10), 5);
    // 第一节: items 1001..1012 (1012 twice) on 03-10, 第二节: 2001 on 03-09 and 03-10, 2002 on 03-07.
    std::int64_t tenth = 0;
    for (int i = 1; i <= 12; ++i) tenth += 60000 + (1000 + i) % 3;
    tenth += 60000 + 1012 % 3 + 60000 + 2001 % 3;
    QCOMPARE(days, (QVector<DayActivity>{{QDate(2024, 3, 6), 0, 0, 0},
                                         {QDate(2024, 3, 7), 1, 1, 60000 + 2002 % 3},
                                         {QDate(2024, 3, 8), 0, 0, 0},
                                         {QDate(2024, 3, 9), 1, 0, 60000 + 2001 % 3},
                                         {QDate(2024, 3, 10), 14, 7, tenth}}));
    // Seen from UTC, both answers of 第二节's first question fall on 03-09.
    const QVector<DayActivity> utc = StudyReport(m_db, 0).activity(QDate(2024, 3, 10), 2);
    QCOMPARE(utc.size(), 2);
    QCOMPARE(utc[0].answers, 2);
    QCOMPARE(utc[0].right, 1);
    QCOMPARE(utc[1].answers, 13);
    QCOMPARE(utc[1].right, 6);
    // An attempt recorded before time was kept counts as an answer and adds no time.
    m_db.exec(QStringLiteral("update tbl_practice_answer set MS_SPENT=null where LEVEL_ID=2002"));
    const DayActivity seventh = StudyReport(m_db, kOffset).activity(QDate(2024, 3, 7), 1).first();
    QCOMPARE(seventh.answers, 1);
    QCOMPARE(seventh.msSpent, 0);
}

void TestStudyReport::papers_andPracticeSets() {
    const QVector<PaperResult> papers = StudyReport(m_db, kOffset).papers();
    QCOMPARE(papers.size(), 1);
    const PaperResult& p = papers[0];
    QCOMPARE(p.title, QStringLiteral("正高级职称"));
    QCOMPARE(p.minutesUsed, 95);
    QCOMPARE(p.problems, 50);
    QCOMPARE(p.right, 35);
    QCOMPARE(p.scoreTotal, 130.0);
    QCOMPARE(p.score, 85.0);
    QCOMPARE(p.sections.size(), 2);
    QCOMPARE(p.sections[1].title, QStringLiteral("案例分析题"));
    QCOMPARE(p.sections[1].score, 25.0);

    const PracticeSetCounts sets = StudyReport(m_db, kOffset).practiceSets();
    QCOMPARE(sets.mistakes, 6);   // 第一节's latest wrong answers
    QCOMPARE(sets.errorBook, 2);  // two questions, one of them entered twice
}

void TestStudyReport::emptyBank_noDivisionByZero() {
    StudyReport report(m_db, kOffset);
    const ReportSummary s = report.summary(QDate(2024, 3, 10));
    QCOMPARE(s.answers, 0);
    QCOMPARE(s.questionsPractised, 0);
    QCOMPARE(s.shareRightPercent(), std::nullopt);
    QCOMPARE(s.daysStudied, 0);
    QCOMPARE(s.streakDays, 0);
    QVERIFY(report.chapters().isEmpty());
    QVERIFY(report.papers().isEmpty());
    const QVector<DayActivity> days = report.activity(QDate(2024, 3, 10), 30);
    QCOMPARE(days.size(), 30);
    QCOMPARE(days.first().day, QDate(2024, 2, 10));
    QVERIFY(std::all_of(days.begin(), days.end(), [](const DayActivity& d) { return d.answers == 0; }));
    QCOMPARE(report.practiceSets().mistakes, 0);
    QCOMPARE(report.practiceSets().errorBook, 0);
}

void TestStudyReport::daysLeftText_neverNegative_data() {
    QTest::addColumn<int>("days");  // -100: no exam date
    QTest::addColumn<QString>("text");
    QTest::newRow("no exam date") << -100 << QStringLiteral("未设置考试日期");
    QTest::newRow("ahead") << 42 << QStringLiteral("42");
    QTest::newRow("exam day") << 0 << QStringLiteral("0");
    QTest::newRow("past") << -3 << QStringLiteral("考试日期已过");
}

void TestStudyReport::daysLeftText_neverNegative() {
    QFETCH(int, days);
    QTEST(daysLeftText(days == -100 ? std::nullopt : std::optional<int>(days)), "text");
}

QTEST_APPLESS_MAIN(TestStudyReport)
#include "tst_studyreport.moc"
