#pragma once

#include <QString>
#include <QVector>

namespace examora {

class Database;

// Rows of one working table: those carried into the new bank and those left behind.
struct CarriedTable {
    QString name;
    qint64 kept = 0;
    qint64 dropped = 0;
};

// What a carry did, table by table in the order they were carried.
struct CarryReport {
    QVector<CarriedTable> tables;
    qint64 setAside = 0;    // rows kept in tbl_records_aside because their question is gone
    qint64 ownContent = 0;  // rows of the candidate's own chapters (tbl_own_content) copied into the new bank
    qint64 corrected = 0;   // answered questions placed with another key or other options (tbl_question_corrections)

    qint64 kept() const;
    qint64 dropped() const;
    const CarriedTable* table(const QString& name) const;
    // One line for the log: the totals, then each table that lost rows.
    QString summary() const;
};

// Content tables come with the bank and are only read: the outline, the chapter tree, the items and options,
// the section headings, the exam section rules and the product settings.
bool isContentTable(const QString& name);

// Carries the user's working tables from `previousBank` into `target`, an open bank freshly copied from a newer
// shipped bank, in one transaction. Every table that is neither content nor the search index (which the new bank
// brings built from its own content) is working; a table of our own that the new bank lacks is created with its
// indexes and triggers (the triggers once its rows are in), and the new bank then takes the previous bank's schema
// version (`user_version`) when that is the later one.
//
// - Study records (tbl_collect), and the rows of any table of ours that names an item by LEVEL_ID and its chapter
//   by TREE_ID: kept when the item still exists in the item table of its chapter's kind; its chapter is then the
//   one the item has in the new bank. The record paths (COLLECT_TREE) are rebuilt from the new chapter tree for
//   the records kept.
// - Feedback (TBL_ERROR_FEEDBACK): kept when the item still exists in the table of its ItemKind.
// - The chapter list (tbl_temp_threetree): kept, with titles and question counts from the new bank, while each of
//   its chapters still exists; otherwise emptied, to be filled again at the next chapter group choice.
// - The last paper, its options and scores, the exam date and every other table: kept whole (the paper holds its
//   own copy of the texts it was set with).
//
// - The candidate's own chapters: the content rows tbl_own_content lists are copied before any working table,
//   so the records on their questions are kept like the others.
//
// The previous bank is only read. Throws DbError; the target is then left as it was.
CarryReport carryWorkingTables(Database& target, const QString& previousBank);

// Builds `out` from the shipped bank `shippedBank` with the working tables of `previousBank` carried over. The
// new bank is made beside `out` and renamed into place when complete, so `out` is never half written; it may be
// `previousBank` itself. Throws DbError.
CarryReport carryBank(const QString& previousBank, const QString& shippedBank, const QString& out);

// Questions whose records a carry set aside and the candidate has not been told of yet, and the text that tells them,
// once: a question counts once, however many records it had.
qint64 untoldRecordsAside(Database& db);
void markRecordsAsideTold(Database& db);
QString recordsAsideText(qint64 count);

// Questions a carry found corrected (tbl_question_corrections) that the candidate has not been told of yet, and the
// text that tells them, once.
qint64 untoldCorrections(Database& db);
void markCorrectionsTold(Database& db);
QString correctionsText(qint64 count);

// Refreshes what a carried bank derives from its content when the carry added content to it (the candidate's own
// questions): the item fingerprints and the search index. Outside any transaction.
void finishCarriedBank(Database& db, const CarryReport& report);

}  // namespace examora
