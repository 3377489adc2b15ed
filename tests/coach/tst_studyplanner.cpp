// The plan to the exam date: reviews before new questions, the budget kept each day, the bank covered in time
// where the budget allows, and the plain statement (with the budget needed) where it does not.

#include "coach/StudyPlanner.h"

#include <QtTest>

using namespace examora::coach;

namespace {
constexpr qint64 kNowMs = 1772442000000;  // 2026-03-02 09:00 UTC
constexpr qint64 kDayMs = Fsrs::kDayMs;

// `count` questions answered right once, `daysAgo` days ago.
std::vector<MemoryState> answeredRight(int count, int daysAgo) {
    const MemoryState s = Fsrs().review(std::nullopt, kNowMs - daysAgo * kDayMs, Rating::Good);
    return std::vector<MemoryState>(static_cast<std::size_t>(count), s);
}
}  // namespace

class TestStudyPlanner : public QObject {
    Q_OBJECT
private slots:
    void plan_keepsBudgetAndReviewsFirst_data();
    void plan_keepsBudgetAndReviewsFirst();
    void plan_smallBank_coveredEarly_todayText();
    void plan_budgetTooSmall_saysSoWithTheBudgetNeeded();
    void plan_tooFewDaysLeft_saysSo();
    void plan_examPast_noDays();
};

void TestStudyPlanner::plan_keepsBudgetAndReviewsFirst_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("budget");
    QTest::addColumn<qint64>("newQuestions");
    QTest::addColumn<int>("reviewed");
    QTest::newRow("backlog larger than a day") << 40 << 100 << qint64(2000) << 450;
    QTest::newRow("large budget") << 90 << 1000 << qint64(30000) << 3000;
    QTest::newRow("budget of one") << 20 << 1 << qint64(50) << 3;
    QTest::newRow("nothing practised yet") << 60 << 100 << qint64(4000) << 0;
}

void TestStudyPlanner::plan_keepsBudgetAndReviewsFirst() {
    QFETCH(int, days);
    QFETCH(int, budget);
    QFETCH(qint64, newQuestions);
    QFETCH(int, reviewed);
    PlanInput input{kNowMs, days, budget, newQuestions, answeredRight(reviewed, 5)};
    const StudyPlan plan = StudyPlanner().plan(input);
    QCOMPARE(static_cast<int>(plan.days.size()), days);
    std::int64_t newSoFar = 0;
    for (const PlanDay& d : plan.days) {
        QVERIFY(d.reviews + d.newQuestions <= budget);
        // New questions only once the day's due reviews are done.
        if (d.newQuestions > 0) QCOMPARE(d.backlog, 0);
        // A day under budget has nothing left to do.
        if (d.reviews + d.newQuestions < budget) QVERIFY(d.backlog == 0 && newSoFar + d.newQuestions == newQuestions);
        newSoFar += d.newQuestions;
    }
    QCOMPARE(plan.newPractised(), newSoFar);
    if (reviewed > budget) {
        QCOMPARE(plan.days[0].reviews, budget);
        QCOMPARE(plan.days[0].backlog, reviewed - budget);
    }
}

void TestStudyPlanner::plan_smallBank_coveredEarly_todayText() {
    const StudyPlan plan = StudyPlanner().plan({kNowMs, 60, 100, 300, {}});
    QVERIFY(plan.coversInTime);
    QCOMPARE(plan.coveredOnDay, std::optional<int>(2));
    // The first day's questions come back three days later (a first right answer's interval).
    QCOMPARE(plan.days[3].reviews, 100);
    QCOMPARE(plan.todayText(), QStringLiteral("今日计划：复习 0 题，新题 100 题"));
    QCOMPARE(plan.summaryText(), QStringLiteral("按每天 100 题，300 道新题将在 3 天内练完，考前还有 57 天专门复习。"));
}

void TestStudyPlanner::plan_budgetTooSmall_saysSoWithTheBudgetNeeded() {
    PlanInput input{kNowMs, 45, 100, 5000, answeredRight(800, 3)};
    const StudyPlan plan = StudyPlanner().plan(input);
    QVERIFY(!plan.coversInTime);
    QVERIFY(plan.budgetNeeded);
    QVERIFY(plan.newLeftAtDeadline > 0);
    QVERIFY2(plan.summaryText().contains(QStringLiteral("每天至少需要 %1 题").arg(*plan.budgetNeeded)),
             qPrintable(plan.summaryText()));
    QVERIFY(plan.summaryText().contains(QStringLiteral("还剩 %1 道新题").arg(plan.newLeftAtDeadline)));

    // The budget named is enough, and one a percent lower is not.
    input.dailyBudget = static_cast<int>(*plan.budgetNeeded);
    const StudyPlan enough = StudyPlanner().plan(input);
    QVERIFY(enough.coversInTime);
    QVERIFY(*enough.coveredOnDay <= 45 - StudyPlan::kMarginDays);
    input.dailyBudget = static_cast<int>(*plan.budgetNeeded * 99 / 100);
    QVERIFY(!StudyPlanner().plan(input).coversInTime);

    // Below 200 a day the budget named is exact.
    const PlanInput small{kNowMs, 30, 20, 1500, {}};
    const StudyPlan tight = StudyPlanner().plan(small);
    QVERIFY(tight.budgetNeeded && *tight.budgetNeeded < 200);
    QVERIFY(StudyPlanner().plan({kNowMs, 30, int(*tight.budgetNeeded), 1500, {}}).coversInTime);
    QVERIFY(!StudyPlanner().plan({kNowMs, 30, int(*tight.budgetNeeded) - 1, 1500, {}}).coversInTime);
}

void TestStudyPlanner::plan_tooFewDaysLeft_saysSo() {
    const StudyPlan plan = StudyPlanner().plan({kNowMs, 10, 100, 5000, {}});
    QVERIFY(!plan.coversInTime);
    QVERIFY(!plan.budgetNeeded);
    // Ten days of 100, less the reviews of what was practised first.
    QVERIFY(plan.newPractised() > 500 && plan.newPractised() < 1000);
    QCOMPARE(plan.summaryText(),
             QStringLiteral("距考试已不足 14 天，来不及在考前 14 天练完全部题目；按每天 100 题，考前还能练 %1 道新题。")
                 .arg(plan.newPractised()));
}

void TestStudyPlanner::plan_examPast_noDays() {
    for (const int days : {0, -3}) {
        const StudyPlan plan = StudyPlanner().plan({kNowMs, days, 100, 10, answeredRight(5, 3)});
        QVERIFY(plan.days.empty());
        QVERIFY(!plan.coversInTime);
        QCOMPARE(plan.todayText(), QStringLiteral("今日计划：无（未设考试日期或考试日期已过）"));
    }
}

QTEST_GUILESS_MAIN(TestStudyPlanner)
#include "tst_studyplanner.moc"
