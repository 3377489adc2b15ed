#pragma once

#include "Fsrs.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace examora::coach {

// What the plan starts from: now, the exam's day (days from today; 0 is today), the candidate's daily budget of
// questions, the questions never practised and the memory of every practised one.
struct PlanInput {
    std::int64_t nowMs = 0;
    int daysToExam = 0;
    int dailyBudget = 100;
    std::int64_t newQuestions = 0;
    std::vector<MemoryState> reviewed;
};

// One day of the plan (day 0 is today).
struct PlanDay {
    int day = 0;
    std::int64_t reviews = 0;       // due reviews practised that day
    std::int64_t newQuestions = 0;  // questions practised for the first time
    std::int64_t backlog = 0;       // due reviews left for a later day
};

struct StudyPlan {
    static constexpr int kMarginDays = 14;

    std::vector<PlanDay> days;  // today up to the day before the exam
    int dailyBudget = 0;
    std::int64_t newQuestions = 0;
    // The day the last new question is practised; empty when the plan does not get through the bank.
    std::optional<int> coveredOnDay;
    // Whether every question is practised at least kMarginDays days before the exam.
    bool coversInTime = false;
    // The smallest daily budget that covers the bank in time (within half a percent above 200 a day); empty when no
    // budget can (too few days left).
    std::optional<std::int64_t> budgetNeeded;
    std::int64_t newLeftAtDeadline = 0;  // new questions not yet practised kMarginDays days before the exam

    std::int64_t newPractised() const;
    // "今日计划" and the plain statement of whether the budget gets through the bank in time.
    QString todayText() const;
    QString summaryText() const;
};

// A day-by-day plan to the exam date: each day due reviews first (oldest first), then new questions with what is
// left of the budget. Reviews not done on their day stay due. A planned review is taken as answered right (Good),
// which is what the schedule aims at; the plan is made afresh from the real log each day.
class StudyPlanner final {
public:
    explicit StudyPlanner(const Fsrs& model = Fsrs()) : m_model(model) {}
    StudyPlan plan(const PlanInput& input) const;

private:
    struct Workspace;
    // With `verdictOnly` it stops as soon as it knows whether the bank is covered in time.
    StudyPlan simulate(const PlanInput& input, std::int64_t budget, Workspace& work, bool verdictOnly) const;
    Fsrs m_model;
};

}  // namespace examora::coach
