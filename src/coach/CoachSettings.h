#pragma once

#include "Fsrs.h"

#include <QString>

#include <optional>

namespace examora {
class Database;
}

namespace examora::coach {

// The coach's named values in tbl_coach_setting: the candidate's daily budget of questions and the personal weights
// of the memory model, when a fit on the candidate's own log has earned them. Throws DbError.
class CoachSettings final {
public:
    static constexpr int kDefaultDailyBudget = 100;
    static constexpr int kMaximumDailyBudget = 5000;

    explicit CoachSettings(Database& db);

    int dailyBudget();
    // Kept within 1..kMaximumDailyBudget.
    void setDailyBudget(int questions);

    std::optional<FsrsWeights> personalWeights();
    void setPersonalWeights(const std::optional<FsrsWeights>& weights);
    // The memory model in use: the personal weights when there are any, the defaults otherwise.
    Fsrs model();

    std::optional<QString> value(const QString& name);
    void setValue(const QString& name, const QString& value);

private:
    Database& m_db;
};

}  // namespace examora::coach
