#pragma once

#include "BankModel.h"

namespace examora {
class Database;
}

namespace examora::banktool {

// Reads a whole bank back into a model: settings, outline, chapter tree and every item with its options, in the
// order the writer numbered them, each with its LEVEL_ID. Writing the model again gives the same content.
BankModel readBankModel(Database& db);

}  // namespace examora::banktool
