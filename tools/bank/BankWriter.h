#pragma once

#include "BankModel.h"

#include "sheets/ItemWriter.h"

namespace examora {
class Database;
}

namespace examora::banktool {

// Writes a whole bank model into an empty bank in one transaction. Question numbers (LEVEL_CODE) are given
// 1..N per chapter in the order written; a stem carries the number of its first sub-question; ids are unique
// across all item tables.
WriteStats writeModel(Database& db, const BankModel& model);

// Writes the bank to `path` atomically: built in a temporary file beside it and renamed into place.
WriteStats writeBankFile(const QString& path, const BankModel& model);

}  // namespace examora::banktool
