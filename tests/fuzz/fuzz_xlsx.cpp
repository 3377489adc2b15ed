// The .xlsx reader and the question template on top of it: any bytes end in a workbook or a SourceError.

#include "FuzzInput.h"
#include "sheets/SheetError.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTemplate.h"

using namespace examora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::inputFile(data, size, QStringLiteral(".xlsx"));
    try {
        const sheets::Workbook book = sheets::readXlsx(path);
        sheets::importWorkbook(book);
    } catch (const sheets::SourceError&) {
    }
    QFile::remove(path);
    return 0;
}
