#include "OwnTables.h"

#include "BankSchema.h"
#include "Database.h"
#include "ItemFingerprint.h"

namespace examora {

namespace {

// tbl_exam_session holds one row, the paper now in the exam tables: PAPER_ID tells a paper from the one drawn
// after it (a window of an older paper never writes over a newer one); TITLE_LEVEL is the card's choice index;
// MS_LEFT the exam time left in milliseconds, counted only while the paper is open; the three prompt flags;
// SUBMITTED is set in the transaction that scores the paper; SAVED_AT is milliseconds since 1970 (UTC).
// tbl_records_aside keeps the rows of working tables that a carry could not place on a question of the new bank
// (their question is gone): the table they came from, the question's id and kind and text in the bank they were
// made with, the whole row as JSON, when it was set aside and whether the candidate has been told.
// tbl_feedback_outbox holds a row per report of TBL_ERROR_FEEDBACK (same key) that has not reached the feedback
// server yet, with the origin texts of the moment it was made, the attempts so far and the last failure; times in
// milliseconds since 1970 (UTC).
constexpr const char* kOwnSchema = R"SQL(
create table if not exists tbl_exam_session (PAPER_ID INTEGER NOT NULL, TITLE_LEVEL INTEGER NOT NULL,
  CURRENT_POSITION INTEGER NOT NULL DEFAULT 1, MS_LEFT INTEGER NOT NULL, MULTI_PROMPT INTEGER NOT NULL DEFAULT 0,
  SHARED_STEM_PROMPT INTEGER NOT NULL DEFAULT 0, CASE_PROMPT INTEGER NOT NULL DEFAULT 0,
  SUB_COUNT_S INTEGER NOT NULL DEFAULT 0, SUBMITTED INTEGER NOT NULL DEFAULT 0, SAVED_AT INTEGER NOT NULL);
create table if not exists tbl_feedback_outbox (LEVEL_ID INTEGER NOT NULL, LEVEL_TYPE INTEGER NOT NULL, lei TEXT,
  xueke TEXT, first_Row1 TEXT, TRIES INTEGER NOT NULL DEFAULT 0, LAST_ERROR TEXT, QUEUED_AT INTEGER NOT NULL,
  TRIED_AT INTEGER, PRIMARY KEY (LEVEL_ID, LEVEL_TYPE));
create table if not exists tbl_records_aside (ASIDE_ID INTEGER PRIMARY KEY, TABLE_NAME TEXT NOT NULL,
  OLD_LEVEL_ID INTEGER, ITEM_KIND INTEGER, QUESTION_TEXT TEXT, ROW_DATA TEXT NOT NULL, SET_ASIDE_AT INTEGER NOT NULL,
  TOLD INTEGER NOT NULL DEFAULT 0);
)SQL";

}  // namespace

void ensureOwnTables(Database& db) {
    ensurePracticeTables(db);
    ensureExamHistoryTables(db);
    ensureItemFingerprints(db);
    // Checked first, so that opening a bank that has them writes nothing.
    const qint64 present = db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name in "
                                                    "('tbl_exam_session', 'tbl_feedback_outbox', 'tbl_records_aside')"))
                               .toLongLong();
    if (present == 3) return;
    Transaction tx(db);
    db.exec(QString::fromUtf8(kOwnSchema));
    tx.commit();
}

}  // namespace examora
