#include "StudyPlanner.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <tuple>

namespace examora::coach {

namespace {

// Questions with like memories move through the plan together, so that a bank of a hundred thousand questions
// plans as quickly as a few thousand.
struct Cohort {
    MemoryState state;
    std::int64_t count = 0;
};

std::int64_t dayStart(std::int64_t ms) { return ms - (ms % Fsrs::kDayMs + Fsrs::kDayMs) % Fsrs::kDayMs; }

// Memories this close move together: stability within about 1.5%, difficulty within 0.05. The plan is a forecast
// of counts, and without this the states of a large bank multiply with every day planned.
std::pair<std::int64_t, std::int64_t> likeness(const MemoryState& s) {
    return {std::llround(std::log(std::max(s.stability, 1e-6)) * 64), std::llround(s.difficulty * 20)};
}

}  // namespace

// What every trial of a budget shares: the practised questions grouped by memory.
struct StudyPlanner::Workspace {
    std::vector<Cohort> start;
};

StudyPlan StudyPlanner::simulate(const PlanInput& input, std::int64_t budget, Workspace& work, bool verdictOnly) const {
    StudyPlan plan;
    plan.dailyBudget = static_cast<int>(std::min<std::int64_t>(budget, INT32_MAX));
    plan.newQuestions = input.newQuestions;
    const int days = std::max(0, input.daysToExam);
    const int deadline = input.daysToExam - StudyPlan::kMarginDays;

    std::vector<Cohort> cohorts = work.start;
    std::vector<std::vector<std::size_t>> dueOn(static_cast<std::size_t>(days) + 1);
    auto schedule = [&](std::size_t index) {
        const std::int64_t day =
            std::max<std::int64_t>(0, Fsrs::calendarDaysBetween(input.nowMs, cohorts[index].state.dueMs));
        if (day < days) dueOn[static_cast<std::size_t>(day)].push_back(index);
    };
    for (std::size_t i = 0; i < cohorts.size(); ++i) schedule(i);
    // Cohorts made on the current day, by due day and likeness, so that like ones join.
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::size_t> madeToday;
    auto add = [&](const MemoryState& state, std::int64_t count) {
        const auto [s, d] = likeness(state);
        const auto [it, added] = madeToday.try_emplace({state.dueMs, s, d}, cohorts.size());
        if (!added) {
            cohorts[it->second].count += count;
            return;
        }
        cohorts.push_back({state, count});
        schedule(cohorts.size() - 1);
    };
    auto reviewRight = [&](const MemoryState& s, std::int64_t atMs) { return m_model.review(s, atMs, Rating::Good); };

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
        madeToday.clear();
        PlanDay today;
        today.day = day;
        std::int64_t left = budget;
        while (left > 0 && !backlog.empty()) {
            const std::size_t i = backlog.front();
            const std::int64_t take = std::min(left, cohorts[i].count);
            const MemoryState done = reviewRight(cohorts[i].state, atMs);
            cohorts[i].count -= take;
            if (cohorts[i].count == 0) backlog.pop_front();
            backlogCount -= take;
            left -= take;
            today.reviews += take;
            add(done, take);
        }
        const std::int64_t fresh = std::min(left, newLeft);
        if (fresh > 0) {
            newLeft -= fresh;
            today.newQuestions = fresh;
            add(m_model.review(std::nullopt, atMs, Rating::Good), fresh);
            if (newLeft == 0) plan.coveredOnDay = day;
        }
        today.backlog = backlogCount;
        plan.days.push_back(today);
        if (day == deadline) plan.newLeftAtDeadline = newLeft;
        // Whether the budget covers the bank in time is known once it does, or once the deadline has passed.
        if (verdictOnly && (plan.coveredOnDay || day >= deadline)) break;
    }
    plan.coversInTime = deadline >= 0 && plan.coveredOnDay && *plan.coveredOnDay <= deadline;
    return plan;
}

StudyPlan StudyPlanner::plan(const PlanInput& input) const {
    const std::int64_t budget = std::max(1, input.dailyBudget);
    Workspace work;
    {
        // Only the calendar days of the last review and of the due time matter to what follows.
        std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>, std::size_t> same;
        for (const MemoryState& s : input.reviewed) {
            const auto [qs, qd] = likeness(s);
            const auto [it, added] =
                same.try_emplace({dayStart(s.dueMs), dayStart(s.lastReviewMs), qs, qd}, work.start.size());
            if (added) {
                MemoryState first = s;
                first.dueMs = dayStart(s.dueMs);
                first.lastReviewMs = dayStart(s.lastReviewMs);
                first.reviews = 1;
                work.start.push_back({first, 0});
            }
            ++work.start[it->second].count;
        }
        // Longest overdue first.
        std::stable_sort(work.start.begin(), work.start.end(),
                         [](const Cohort& a, const Cohort& b) { return a.state.dueMs < b.state.dueMs; });
    }
    StudyPlan result = simulate(input, budget, work, false);
    const int deadline = input.daysToExam - StudyPlan::kMarginDays;
    if (result.coversInTime) {
        result.budgetNeeded = budget;
    } else if (deadline >= 0) {
        // No budget below the pace of new questions alone can do; everything on the first day always does. Double
        // from the pace until a budget does, then narrow down to within half a percent (exact below 200).
        const std::int64_t everything = input.newQuestions + static_cast<std::int64_t>(input.reviewed.size());
        std::int64_t lo = std::max<std::int64_t>(budget + 1, (input.newQuestions + deadline) / (deadline + 1));
        std::int64_t hi = lo;
        while (hi < everything && !simulate(input, hi, work, true).coversInTime) {
            lo = hi + 1;
            hi = std::min(everything, hi * 2);
        }
        hi = std::max(hi, lo);
        while (hi - lo > hi / 200) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (simulate(input, mid, work, true).coversInTime)
                hi = mid;
            else
                lo = mid + 1;
        }
        lo = hi;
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
        if (newQuestions == 0) return QStringLiteral("全部题目都已练过，按每天 %1 题复习到期的题目。").arg(dailyBudget);
        const int left = static_cast<int>(days.size()) - *coveredOnDay;
        return QStringLiteral("按每天 %1 题，%2 道新题将在 %3 天内练完，考前还有 %4 天专门复习。")
            .arg(dailyBudget)
            .arg(newQuestions)
            .arg(*coveredOnDay + 1)
            .arg(left - 1);
    }
    if (!budgetNeeded)
        return QStringLiteral(
                   "距考试已不足 %1 天，来不及在考前 %1 天练完全部题目；按每天 %2 题，考前还能练 %3 道新题。")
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
