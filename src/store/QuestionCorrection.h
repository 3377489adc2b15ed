#pragma once

#include "BankCodes.h"

#include <cstdint>

namespace examora {

class Database;

// What becomes of a candidate's stored answers when the question they were given on is not the question it was: its
// answer key or its options were corrected (a carry into a newer bank), or the candidate attached records that a
// carry set aside to it. Both run inside the caller's transaction (a savepoint of their own) and throw DbError.

// Judges every practice answer on the question again (each attempt of tbl_practice_answer and the latest state of
// tbl_practice_latest) against its current key, from the letters the candidate chose. Returns the rows whose verdict
// changed.
std::int64_t rejudgePracticeAnswers(Database& db, ItemKind kind, std::int64_t itemId);

// The review log's word that the question's memory starts again at `atMs`: a row of SOURCE 2 (rating 1, no time),
// appended like any review, after which the coach forgets the question's earlier reviews. The cached memory of the
// question goes with it; the log itself is never rewritten.
inline constexpr int kReviewSourceRestart = 2;
void restartQuestionMemory(Database& db, ItemKind kind, std::int64_t itemId, std::int64_t atMs);

}  // namespace examora
