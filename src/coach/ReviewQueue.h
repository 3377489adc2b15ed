#pragma once

#include "ReviewLog.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <vector>

namespace examora {
class Database;
}

namespace examora::coach {

// The questions of one chapter due for review today, weakest first.
struct ReviewChapter {
    std::int64_t treeId = 0;
    QString title;
    int itemKind = 0;
    QVector<std::int64_t> itemIds;
    double weakestRecall = 1;
};

// "今日复习": every question due by the end of the candidate's day (its predicted recall falls below the target by
// then), across every chapter, grouped by the chapter it is in now; the chapters weakest first (by the lowest
// predicted recall among their questions at `nowMs`). A question the bank no longer holds is left out.
// `dayEndMs`: the end of the candidate's day (their time zone), in milliseconds since 1970.
std::vector<ReviewChapter> reviewChapters(Database& db, const Fsrs& model, std::int64_t nowMs, std::int64_t dayEndMs);

// The count "今日复习" shows: the questions reviewChapters() holds.
std::int64_t reviewCount(const std::vector<ReviewChapter>& chapters);

}  // namespace examora::coach
