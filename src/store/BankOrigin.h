#pragma once

#include <QString>

namespace examora {

class Database;

// Which shipped bank a candidate's bank was made from: "build:" and the build id the bank tool wrote into the shipped
// bank, or, for a bank without one, "sha256:" and the hash of its whole file. Never the file's size and time:
// installers often fix those. Throws DbError.
QString shippedIdentityOf(const QString& shippedBank);
// The identity of a shipped bank with that build id (what shippedIdentityOf gives for it).
QString buildIdentity(const QString& buildId);

// The identity a copy or a carry wrote into the candidate's bank (tbl_bank_origin), so that the bank itself says
// which content it holds, whatever happened to the files beside it; empty for a bank made before it was kept.
// It belongs to the content: a carry never copies it, it writes the new one.
QString readBankOrigin(Database& db);
void writeBankOrigin(Database& db, const QString& identity);

}  // namespace examora
