// The CSV reader (UTF-8 or GB18030) and the question template on top of it.

#include "sheets/SheetError.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTemplate.h"

#include <cstddef>
#include <cstdint>

using namespace examora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const sheets::Workbook book =
            sheets::readCsvText(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                                QStringLiteral("fuzz"), QStringLiteral("fuzz.csv"));
        sheets::importWorkbook(book);
    } catch (const sheets::SourceError&) {
    }
    return 0;
}
