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
// `stableIds`: every id is the one its source gives, kept from release to release (tbl_bank_build.STABLE_IDS).
WriteStats writeModel(Database& db, const BankModel& model, bool stableIds = false);

// Writes the bank to `path` atomically: built in a temporary file beside it and renamed into place.
WriteStats writeBankFile(const QString& path, const BankModel& model, bool stableIds = false);

}  // namespace examora::banktool
