#include "OwnTables.h"

#include "BankSchema.h"
#include "Database.h"
#include "ItemFingerprint.h"

#include <algorithm>
#include <iterator>

namespace examora {

namespace {

// tbl_exam_session holds one row, the paper now in the exam tables: PAPER_ID tells a paper from the one drawn
// after it (a window of an older paper never writes over a newer one); TITLE_LEVEL is the card's choice index;
// MS_LEFT the exam time left in milliseconds, counted only while the paper is open; the three prompt flags;
// SUBMITTED is set in the transaction that scores the paper; SAVED_AT is milliseconds since 1970 (UTC);
// PAPER_FINGERPRINT is the digest of the questions drawn for the paper, which ties the state to the paper in the exam
// tables (null in states written before it was kept: such a state belongs to no paper that can be told).
// tbl_records_aside keeps the rows of working tables that a carry could not place on a question of the new bank
// (their question is gone): the table they came from, the question's id and kind and text in the bank they were
// made with, the whole row as JSON, when it was set aside and whether the candidate has been told.
// tbl_question_corrections lists the questions a carry found corrected (the same question with another answer key or
// other options): the old text and key, the new key, how many stored verdicts changed with it, when, and whether the
// candidate has been told.
// tbl_feedback_outbox holds a row per report of TBL_ERROR_FEEDBACK (same key) that has not reached the feedback
// server yet, with the origin texts of the moment it was made, the attempts so far (made with the network up) and the
// last failure; REVISION grows with each version of the report made in the window, NEXT_TRY_AT is the earliest
// moment of the next background attempt (null: the next round), FAILING_SINCE the first attempt that failed with the
// network up, GAVE_UP 1 once the background rounds no longer try it; times in milliseconds since 1970 (UTC).
constexpr const char* kOwnSchema = R"SQL(
create table if not exists tbl_exam_session (PAPER_ID INTEGER NOT NULL, TITLE_LEVEL INTEGER NOT NULL,
  CURRENT_POSITION INTEGER NOT NULL DEFAULT 1, MS_LEFT INTEGER NOT NULL, MULTI_PROMPT INTEGER NOT NULL DEFAULT 0,
  SHARED_STEM_PROMPT INTEGER NOT NULL DEFAULT 0, CASE_PROMPT INTEGER NOT NULL DEFAULT 0,
  SUB_COUNT_S INTEGER NOT NULL DEFAULT 0, SUBMITTED INTEGER NOT NULL DEFAULT 0, SAVED_AT INTEGER NOT NULL,
  PAPER_FINGERPRINT TEXT);
create table if not exists tbl_feedback_outbox (LEVEL_ID INTEGER NOT NULL, LEVEL_TYPE INTEGER NOT NULL, lei TEXT,
  xueke TEXT, first_Row1 TEXT, TRIES INTEGER NOT NULL DEFAULT 0, LAST_ERROR TEXT, QUEUED_AT INTEGER NOT NULL,
  TRIED_AT INTEGER, REVISION INTEGER NOT NULL DEFAULT 0, NEXT_TRY_AT INTEGER, FAILING_SINCE INTEGER,
  GAVE_UP INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (LEVEL_ID, LEVEL_TYPE));
create table if not exists tbl_records_aside (ASIDE_ID INTEGER PRIMARY KEY, TABLE_NAME TEXT NOT NULL,
  OLD_LEVEL_ID INTEGER, ITEM_KIND INTEGER, QUESTION_TEXT TEXT, ROW_DATA TEXT NOT NULL, SET_ASIDE_AT INTEGER NOT NULL,
  TOLD INTEGER NOT NULL DEFAULT 0);
create table if not exists tbl_own_content (GROUP_ID INTEGER NOT NULL, TABLE_NAME TEXT NOT NULL,
  ROW_ID INTEGER NOT NULL, PRIMARY KEY (TABLE_NAME, ROW_ID));
create table if not exists tbl_question_corrections (CORRECTION_ID INTEGER PRIMARY KEY, LEVEL_TYPE INTEGER NOT NULL,
  LEVEL_ID INTEGER NOT NULL, OLD_TEXT TEXT, OLD_KEY TEXT, NEW_KEY TEXT, VERDICTS_CHANGED INTEGER NOT NULL DEFAULT 0,
  CORRECTED_AT INTEGER NOT NULL, TOLD INTEGER NOT NULL DEFAULT 0);
)SQL";

// The review log: one row per answer given in practice or in a mock exam, appended and never rewritten (a trigger
// refuses updates). REVIEW_ID is a random UUID, so that the logs of two machines can be merged; LEVEL_ID and
// LEVEL_TYPE name the question as the study records do; REVIEWED_AT is milliseconds since 1970 (UTC); RATING 1
// Again, 2 Hard, 3 Good, 4 Easy; MS_SPENT the time on the question (0 when unknown); SOURCE 0 practice, 1 mock exam,
// 2 a restart: no answer, but the word that the question's memory starts again there (rating 1, no time).
// tbl_memory_state is a cache of each reviewed question's memory, rebuilt from the log whenever in doubt: stability
// in days, difficulty 1..10, the last review and the next due time (milliseconds since 1970, UTC), the number of
// reviews it was built from and the lapses among them; its index by due time carries what today's queue reads.
// tbl_coach_setting holds the coach's named values, among them the memory model the cache was built with.
// tbl_section_forecast keeps, for every mock paper drawn (tbl_exam_session's PAPER_ID), each section's full marks
// and the points the coach expected on FORECAST_FOR (the exam date, milliseconds since 1970, UTC) when the paper was
// drawn (FORECAST_AT), from a pool of POOL_SIZE questions of which REVIEWED had a memory; EXAM_PAPER_ID is the
// paper's row of tbl_exam_paper once it is scored (null before), which gives the score to compare with.
constexpr const char* kReviewSchema = R"SQL(
create table if not exists tbl_review_log (REVIEW_ID TEXT PRIMARY KEY NOT NULL, LEVEL_ID INTEGER NOT NULL,
  LEVEL_TYPE INTEGER NOT NULL, REVIEWED_AT INTEGER NOT NULL, RATING INTEGER NOT NULL CHECK (RATING BETWEEN 1 AND 4),
  MS_SPENT INTEGER NOT NULL DEFAULT 0, SOURCE INTEGER NOT NULL DEFAULT 0);
create index if not exists idx_review_log_question on tbl_review_log (LEVEL_TYPE, LEVEL_ID, REVIEWED_AT, RATING);
create index if not exists idx_review_log_kind_time on tbl_review_log (LEVEL_TYPE, REVIEWED_AT);
create index if not exists idx_review_log_restart on tbl_review_log (LEVEL_TYPE, LEVEL_ID, REVIEWED_AT) where SOURCE = 2;
create trigger if not exists trg_review_log_append_only before update on tbl_review_log
  begin select raise(abort, 'tbl_review_log is append-only'); end;
create table if not exists tbl_memory_state (LEVEL_TYPE INTEGER NOT NULL, LEVEL_ID INTEGER NOT NULL,
  STABILITY REAL NOT NULL, DIFFICULTY REAL NOT NULL, LAST_REVIEW_AT INTEGER NOT NULL, DUE_AT INTEGER NOT NULL,
  REVIEWS INTEGER NOT NULL, LAPSES INTEGER NOT NULL, PRIMARY KEY (LEVEL_TYPE, LEVEL_ID)) WITHOUT ROWID;
create index if not exists idx_memory_state_due on tbl_memory_state (DUE_AT, STABILITY, LAST_REVIEW_AT);
create table if not exists tbl_coach_setting (NAME TEXT PRIMARY KEY NOT NULL, VALUE TEXT NOT NULL);
create table if not exists tbl_section_forecast (PAPER_ID INTEGER NOT NULL, SUBJECT_TYPE_ID INTEGER NOT NULL,
  SUBJECT_TYPE_TITLE TEXT NOT NULL, SCORE_TOTAL REAL NOT NULL, PREDICTED_SCORE REAL NOT NULL,
  POOL_SIZE INTEGER NOT NULL, REVIEWED INTEGER NOT NULL, FORECAST_FOR INTEGER NOT NULL, FORECAST_AT INTEGER NOT NULL,
  EXAM_PAPER_ID INTEGER, PRIMARY KEY (PAPER_ID, SUBJECT_TYPE_ID)) WITHOUT ROWID;
)SQL";

void ensureReviewTables(Database& db) {
    // Checked first, so that opening a bank that has them writes nothing.
    const qint64 present =
        db.scalar(QStringLiteral("select count(*) from sqlite_master where name in ('tbl_review_log', "
                                 "'idx_review_log_question', 'idx_review_log_kind_time', 'idx_review_log_restart', "
                                 "'trg_review_log_append_only', "
                                 "'tbl_memory_state', 'idx_memory_state_due', 'tbl_coach_setting', "
                                 "'tbl_section_forecast')"))
            .toLongLong();
    if (present == 9) return;
    Transaction tx(db);
    db.exec(QString::fromUtf8(kReviewSchema));
    tx.commit();
}

}  // namespace

namespace {

// The columns added to our tables since they were first made: a table of an older bank gains them, empty.
struct AddedColumn {
    const char* table;
    const char* name;
    const char* declaration;
};
constexpr AddedColumn kAddedColumns[] = {
    {"tbl_exam_session", "PAPER_FINGERPRINT", "TEXT"},
    {"tbl_feedback_outbox", "REVISION", "INTEGER NOT NULL DEFAULT 0"},
    {"tbl_feedback_outbox", "NEXT_TRY_AT", "INTEGER"},
    {"tbl_feedback_outbox", "FAILING_SINCE", "INTEGER"},
    {"tbl_feedback_outbox", "GAVE_UP", "INTEGER NOT NULL DEFAULT 0"},
};

bool hasColumn(Database& db, const char* table, const char* column) {
    return db
        .scalar(QStringLiteral("select 1 from pragma_table_info(?) where upper(name)=?"), QString::fromLatin1(table),
                QString::fromLatin1(column))
        .isValid();
}

}  // namespace

void ensureOwnTables(Database& db) {
    ensurePracticeTables(db);
    ensureExamHistoryTables(db);
    ensureItemFingerprints(db);
    ensureReviewTables(db);
    // Checked first, so that opening a bank that has them writes nothing.
    const qint64 present = db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name in "
                                                    "('tbl_exam_session', 'tbl_feedback_outbox', 'tbl_records_aside', "
                                                    "'tbl_own_content', 'tbl_question_corrections')"))
                               .toLongLong();
    const auto whole = [&db] {
        return std::all_of(std::begin(kAddedColumns), std::end(kAddedColumns),
                           [&db](const AddedColumn& c) { return hasColumn(db, c.table, c.name); });
    };
    if (present == 5 && whole()) return;
    Transaction tx(db);
    db.exec(QString::fromUtf8(kOwnSchema));
    for (const AddedColumn& c : kAddedColumns)
        if (!hasColumn(db, c.table, c.name))
            db.exec(QStringLiteral("alter table %1 add column %2 %3")
                        .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.name),
                             QString::fromLatin1(c.declaration)));
    tx.commit();
}

}  // namespace examora
