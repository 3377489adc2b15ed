#include "StudyPlanner.h"

#include <algorithm>
#include <deque>
#include <map>
#include <tuple>

namespace examora::coach {

namespace {

// Questions with the same memory move through the plan together, so that a bank of a hundred thousand questions
// plans as quickly as a few thousand distinct states.
struct Cohort {
    MemoryState state;
    std::int64_t count = 0;
};

}  // namespace

StudyPlan StudyPlanner::simulate(const PlanInput& input, std::int64_t budget) const {
    StudyPlan plan;
    plan.dailyBudget = static_cast<int>(std::min<std::int64_t>(budget, INT32_MAX));
    plan.newQuestions = input.newQuestions;
    const int days = std::max(0, input.daysToExam);
    const int deadline = input.daysToExam - StudyPlan::kMarginDays;

    std::vector<Cohort> cohorts;
    std::vector<std::vector<std::size_t>> dueOn(static_cast<std::size_t>(days) + 1);
    auto schedule = [&](std::size_t index) {
        const std::int64_t day = std::max<std::int64_t>(
            0, Fsrs::calendarDaysBetween(input.nowMs, cohorts[index].state.dueMs));
        if (day < days) dueOn[static_cast<std::size_t>(day)].push_back(index);
    };
    {
        std::map<std::tuple<double, double, std::int64_t, std::int64_t>, std::int64_t> same;
        for (const MemoryState& s : input.reviewed) ++same[{s.stability, s.difficulty, s.lastReviewMs, s.dueMs}];
        for (const auto& [key, count] : same) {
            MemoryState s;
            std::tie(s.stability, s.difficulty, s.lastReviewMs, s.dueMs) = key;
            s.reviews = 1;
            cohorts.push_back({s, count});
            schedule(cohorts.size() - 1);
        }
    }

    std::deque<std::size_t> backlog;  // due cohorts, oldest first
    std::int64_t backlogCount = 0;
    std::int64_t newLeft = input.newQuestions;
    if (newLeft == 0) plan.coveredOnDay = 0;
    for (int day = 0; day < days; ++day) {
        const std::int64_t atMs = input.nowMs + day * Fsrs::kDayMs;
        for (const std::size_t i : dueOn[static_cast<std::size_t>(day)]) {
            backlog.push_back(i);
            backlogCount += cohorts[i].count;
        }
        PlanDay today;
        today.day = day;
        std::int64_t left = budget;
        while (left > 0 && !backlog.empty()) {
            const std::size_t i = backlog.front();
            const std::int64_t take = std::min(left, cohorts[i].count);
            Cohort done{m_model.review(cohorts[i].state, atMs, Rating::Good), take};
            cohorts[i].count -= take;
            if (cohorts[i].count == 0) backlog.pop_front();
            backlogCount -= take;
            left -= take;
            today.reviews += take;
            cohorts.push_back(done);
            schedule(cohorts.size() - 1);
        }
        const std::int64_t fresh = std::min(left, newLeft);
        if (fresh > 0) {
            newLeft -= fresh;
            today.newQuestions = fresh;
            cohorts.push_back({m_model.review(std::nullopt, atMs, Rating::Good), fresh});
            schedule(cohorts.size() - 1);
            if (newLeft == 0) plan.coveredOnDay = day;
        }
        today.backlog = backlogCount;
        plan.days.push_back(today);
        if (day == deadline) plan.newLeftAtDeadline = newLeft;
    }
    plan.coversInTime = deadline >= 0 && plan.coveredOnDay && *plan.coveredOnDay <= deadline;
    return plan;
}

StudyPlan StudyPlanner::plan(const PlanInput& input) const {
    const std::int64_t budget = std::max(1, input.dailyBudget);
    StudyPlan result = simulate(input, budget);
    const int deadline = input.daysToExam - StudyPlan::kMarginDays;
    if (result.coversInTime) {
        result.budgetNeeded = budget;
    } else if (deadline >= 0) {
        // Everything on the first day always covers the bank; bisect between that and the pace of new questions.
        std::int64_t lo = std::max<std::int64_t>(budget + 1, (input.newQuestions + deadline) / (deadline + 1));
        std::int64_t hi = std::max<std::int64_t>(lo, input.newQuestions + static_cast<std::int64_t>(input.reviewed.size()));
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (simulate(input, mid).coversInTime)
                hi = mid;
            else
                lo = mid + 1;
        }
        result.budgetNeeded = lo;
    }
    return result;
}

std::int64_t StudyPlan::newPractised() const {
    std::int64_t n = 0;
    for (const PlanDay& d : days) n += d.newQuestions;
    return n;
}

QString StudyPlan::todayText() const {
    if (days.empty()) return QStringLiteral("今日计划：无（未设考试日期或考试日期已过）");
    return QStringLiteral("今日计划：复习 %1 题，新题 %2 题").arg(days.front().reviews).arg(days.front().newQuestions);
}

QString StudyPlan::summaryText() const {
    if (days.empty()) return QStringLiteral("未设考试日期或考试日期已过，无法制定计划。");
    if (coversInTime) {
        if (newQuestions == 0)
            return QStringLiteral("全部题目都已练过，按每天 %1 题复习到期的题目。").arg(dailyBudget);
        const int left = static_cast<int>(days.size()) - *coveredOnDay;
        return QStringLiteral("按每天 %1 题，%2 道新题将在 %3 天内练完，考前还有 %4 天专门复习。")
            .arg(dailyBudget)
            .arg(newQuestions)
            .arg(*coveredOnDay + 1)
            .arg(left - 1);
    }
    if (!budgetNeeded)
        return QStringLiteral("距考试已不足 %1 天，来不及在考前 %1 天练完全部题目；按每天 %2 题，考前还能练 %3 道新题。")
            .arg(kMarginDays)
            .arg(dailyBudget)
            .arg(newPractised());
    return QStringLiteral("按每天 %1 题，考前 %2 天练不完全部题目：到那时还剩 %3 道新题。每天至少需要 %4 题。")
        .arg(dailyBudget)
        .arg(kMarginDays)
        .arg(newLeftAtDeadline)
        .arg(*budgetNeeded);
}

}  // namespace examora::coach
