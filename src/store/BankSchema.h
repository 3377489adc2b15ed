#pragma once

#include <QByteArray>
#include <QString>

namespace examora {

class Database;

// The fixed key every bank file is encrypted with (20 ASCII characters).
QByteArray bankKey();

// Stamped into every bank so that a foreign SQLite file is told apart from a bank.
inline constexpr int kBankApplicationId = 0x45584D41;  // "EXMA"
inline constexpr int kBankSchemaVersion = 1;

// Creates every table and index of an empty bank and stamps the file.
void createBankSchema(Database& db);

// Opens a bank file with the key and checks that it is one of ours and not from a newer release.
// The connection is tuned for durability (rollback journal, full sync).
void openBank(Database& db, const QString& path, bool readOnly = false);

// Opens (creating when absent) a bank that is about to be written by the bank tool.
void createBank(Database& db, const QString& path);

// The item and option tables of an ItemKind; empty for a kind without items (and no option table for 6, 8).
QString itemTableOf(int itemKind);
QString optionTableOf(int itemKind);

}  // namespace examora
