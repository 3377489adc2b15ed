#pragma once

#include "ReviewLog.h"
#include "store/AttemptRecorder.h"

#include <cstdint>

namespace examora {
class Database;
}

namespace examora::coach {

// Whether a finished practice attempt shows the question remembered. A question answered with one pick (single
// choice, a matching letter) is remembered only when its first pick was right: a second pick made after the page
// showed the verdict is no recall. A multiple-choice answer is built up box by box and judged at every box, so the
// answer it ended with counts.
bool rememberedRight(const FinishedAttempt& attempt);
Attempt reviewOfPractice(const FinishedAttempt& attempt);

// Appends a finished practice attempt to the review log under the memory model in use (CoachSettings::model): the
// program's attempt feed.
void logPracticeAttempt(Database& db, const FinishedAttempt& attempt);

// The question an exam row names, as the review log names it: the exam's sub-questions of a shared stem (99) and of
// a case (88) are items of the table that ItemKind::SharedStem names; other kinds are the same number.
int reviewItemKindOfExamRow(int examLevelType);

// A submitted mock exam's answers, one event each at `atMs`: every question answered right or wrong (IF_TRUE 1 or
// 2); a question left unanswered is no evidence of memory and is left out. The time on each question is unknown, so
// a right answer is Good. A paper already logged (tbl_exam_session's PAPER_ID) is not logged again. Returns the
// number of events appended.
int logSubmittedPaper(Database& db, std::int64_t atMs);

// At start-up: the memory cache matches the log under the model in use (rebuilt when it does not). Returns whether
// it was rebuilt.
bool prepareMemoryStates(Database& db);

}  // namespace examora::coach
