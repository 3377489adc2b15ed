#pragma once

namespace examora {

class Database;

// Working tables of our own that publishers' banks, older backups and banks of older builds lack: the practice
// history and the mock exam history (see BankSchema.h), the review log and the memory state cache of the review
// coach (tbl_review_log, tbl_memory_state), the state
// of the last mock-exam paper that lets it be resumed (tbl_exam_session) and the feedback reports still to be
// sent to the feedback server (tbl_feedback_outbox). Creates whatever is missing and writes
// nothing to a bank that has them. Run on every writable open by the data module; the bank format version is
// not raised, so older builds still open the file and leave these tables alone.
void ensureOwnTables(Database& db);

}  // namespace examora
