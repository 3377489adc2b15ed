// The spreadsheet template: a 5,000-question bank written as a workbook, and read back into a new bank.
// usage: bench_sheet BANK.db3 [name-prefix]   (the big bank is not used: the figures need a bank of their own size)

#include "BankReader.h"
#include "BankWriter.h"
#include "BenchSupport.h"
#include "SheetWriter.h"
#include "Synth.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTemplate.h"
#include "store/BankSchema.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace examora;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const std::string prefix = argc > 2 ? argv[2] : "";
    if (!bench::selected("xlsx.", prefix) && !bench::selected(prefix, "xlsx.")) return 0;
    QTemporaryDir dir;
    const QString bank = dir.filePath(QStringLiteral("bank.db3"));
    const QString xlsx = dir.filePath(QStringLiteral("bank.xlsx"));
    banktool::writeBankFile(bank, banktool::synthesize(5000, 1));
    banktool::BankModel model;
    {
        Database db;
        openBank(db, bank, true);
        model = banktool::readBankModel(db);
    }
    auto exportBank = [&] {
        Database db;
        openBank(db, bank, true);
        banktool::writeXlsx(xlsx, banktool::exportWorkbook(banktool::readBankModel(db)), banktool::templateLayouts());
    };
    exportBank();
    if (bench::selected("xlsx.export.5000", prefix)) bench::report("xlsx.export.5000", bench::medianMs(exportBank, 5));
    if (bench::selected("xlsx.import.5000", prefix)) {
        const QString out = dir.filePath(QStringLiteral("again.db3"));
        bench::report("xlsx.import.5000",
                      bench::medianMs(
                          [&] {
                              banktool::SheetImport sheet = banktool::importWorkbook(banktool::readXlsx(xlsx));
                              if (!sheet.problems.isEmpty()) {
                                  std::fprintf(stderr, "%s\n", sheet.problems.first().text().toUtf8().constData());
                                  std::exit(1);
                              }
                              banktool::writeBankFile(out, sheet.model);
                          },
                          5));
    }
    return 0;
}
