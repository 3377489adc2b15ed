#pragma once

#include "sheets/BankModel.h"
#include "sheets/SheetError.h"

// The bank model and the error of an unreadable source are shared with the program, which reads spreadsheets too.
namespace examora::banktool {
using namespace examora::sheets;
}
