#pragma once

#include <QDateTime>

#include <optional>

namespace examora {
class Database;
}

namespace examora::maint {

// Whole days between the two moments, negative once `now` is past the exam moment (the exam day at
// midnight, so on the exam day itself the result is 0).
int countdown(const QDateTime& examDate, const QDateTime& now);

// The exam date saved in TBL_SETDATE (its first row), if any.
std::optional<QDateTime> loadExamDate(Database& db);
// Saves the exam day (at midnight) in the one row of TBL_SETDATE: inserted the first time, edited after.
void saveExamDate(Database& db, const QDate& day);

}  // namespace examora::maint
