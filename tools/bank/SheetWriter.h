#pragma once

#include "BankModel.h"

#include "sheets/SheetFile.h"

namespace examora::banktool {

// Writes the workbook to `path` atomically (built beside it, then renamed). A cell whose text is a whole number
// is written as a number where `numericColumns` of its sheet name it; every other cell as text.
void writeXlsx(const QString& path, const sheets::Workbook& book, const QVector<sheets::SheetLayout>& layouts = {});

}  // namespace examora::banktool
