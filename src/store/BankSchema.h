#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace examora {

class Database;

// The fixed key every bank file is encrypted with (20 ASCII characters).
QByteArray bankKey();

// Stamped into every bank so that a foreign SQLite file is told apart from a bank.
inline constexpr int kBankApplicationId = 0x45584D41;  // "EXMA"
// The bank format a build must understand to open the file (user_version). Builds in the field refuse a bank
// whose version is above the one they know, so only a change that they could not read raises it. The practice
// tables below are additions of our own that those builds never name: they do not raise it, so a bank that holds
// them still opens in an older build, which simply leaves them alone.
inline constexpr int kBankSchemaVersion = 1;

// Creates every table and index of an empty bank (as publishers supply it) and stamps the file.
void createBankSchema(Database& db);

// The working tables of chapter practice, which publishers' banks and banks of older builds lack: every judged
// answer (tbl_practice_answer, kept for good) and each question's latest answer (tbl_practice_latest, which
// resuming a chapter and the mistake sets read). Creates whatever is missing; a bank that has them is left as
// it is. Run on every writable open.
void ensurePracticeTables(Database& db);

// The mock exam history: every submitted paper (tbl_exam_paper) and its sections (tbl_exam_paper_section), written
// with the scores of each submission. Creates whatever is missing, like ensurePracticeTables.
void ensureExamHistoryTables(Database& db);

// Every table of our own is made present by ensureOwnTables (OwnTables.h), which runs these two as well.

// The practice tables and the columns each must have, lower-cased, for the checks of restore and the bank tool.
struct TableColumns {
    QString table;
    QStringList columns;
};
const QVector<TableColumns>& practiceTableColumns();
// The same for the exam history tables.
const QVector<TableColumns>& examHistoryTableColumns();

// Opens a bank file with the key and checks that it is one of ours and not from a newer release.
// The connection is tuned for durability (rollback journal, full sync).
void openBank(Database& db, const QString& path, bool readOnly = false);

// Opens (creating when absent) a bank that is about to be written by the bank tool.
void createBank(Database& db, const QString& path);

// The item and option tables of an ItemKind; empty for a kind without items (and no option table for 6, 8).
QString itemTableOf(int itemKind);
QString optionTableOf(int itemKind);

}  // namespace examora
