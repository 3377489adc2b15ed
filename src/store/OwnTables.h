#pragma once

#include <cstdint>

namespace examora {

class Database;

// Working tables of our own that publishers' banks, older backups and banks of older builds lack: the practice
// history and the mock exam history (see BankSchema.h), the review log and the memory state cache of the review
// coach (tbl_review_log, tbl_memory_state), the state
// of the last mock-exam paper that lets it be resumed (tbl_exam_session) and the feedback reports still to be
// sent to the feedback server (tbl_feedback_outbox). Creates whatever is missing and writes
// nothing to a bank that has them. tbl_own_content lists the rows of content tables that are the candidate's own
// chapters (see kOwnIdFirst). Run on every writable open by the data module; the bank format version is
// not raised, so older builds still open the file and leave these tables alone.
void ensureOwnTables(Database& db);

// Ids of the candidate's own content: the chapter nodes, items and options a candidate imports into their bank take
// ids from here up (TREE_ID, LEVEL_ID, QUESTION_ID). No shipped bank uses them (the bank tool refuses a source that
// does), so an update of the shipped bank never meets them. tbl_own_content (GROUP_ID, TABLE_NAME, ROW_ID) lists
// each such row by its table and key; GROUP_ID is the TREE_ID of the imported chapter group it belongs to (0 for
// the root node the groups share). A carry copies these rows into the new bank before the working tables.
constexpr std::int64_t kOwnIdFirst = 2'000'000'000;

}  // namespace examora
