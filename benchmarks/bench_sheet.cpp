// The spreadsheet template: a 5,000-question bank written as a workbook, and read back into a new bank; and the
// peak memory of the bank tool's import-xlsx on crafted workbooks of 1 MB or less (xlsx.hostile.peak_mb: the
// largest peak of the set, a median over runs).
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
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// The spawned bank tool receives this process's environment through posix_spawn.
extern char** environ;

using namespace examora;

namespace {

// The peak resident memory of one run of the bank tool, in megabytes; -1 when it could not run.
double toolPeakMb(const QStringList& args) {
    // The QByteArrays own the argument bytes, and argv only points into them. Neither vector
    // changes after argv is filled, so the pointers stay valid through the spawn.
    std::vector<QByteArray> bytes{QByteArray(EXAMORA_BANK_TOOL)};
    for (const QString& a : args) bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // The child's stderr (descriptor 2) goes to /dev/null, so the tool's messages do not mix with
    // the benchmark's output.
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn reports failure through its return value, an error number, rather than through
    // errno.
    const int rc = posix_spawn(&pid, EXAMORA_BANK_TOOL, &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) return -1;
    int status = 0;
    rusage usage{};
    // wait4 returns the child's resource usage. A child that did not exit normally (for example,
    // killed by a signal) counts as not run. ru_maxrss is taken as kilobytes, so 524288 gives
    // 512.0 MB.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
    return usage.ru_maxrss / 1024.0;
}

// Generates the crafted workbooks with a Python script, then imports each one with the bank tool
// in a child process. The largest peak across the files is recorded per run, and the median of
// five runs is printed.
void hostilePeak(const QTemporaryDir& dir) {
    const QString folder = dir.filePath(QStringLiteral("hostile"));
    QProcess make;
    // An interpreter at /usr/bin/python3 is preferred; otherwise python3 is looked up on the PATH.
    make.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3"),
               {QStringLiteral(EXAMORA_SOURCE_DIR "/tests/tools/make_sheets.py"), QStringLiteral("hostile"), folder});
    // The script gets up to ten minutes. If it times out or exits non-zero, the whole benchmark
    // ends.
    if (!make.waitForFinished(600000) || make.exitCode() != 0) {
        std::fprintf(stderr, "bench_sheet: the hostile workbooks were not made: %s\n",
                     make.readAllStandardError().constData());
        std::exit(1);
    }
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
    std::vector<double> peaks;
    // Five runs, each yielding the largest peak over all files. After sorting, index 5 / 2 = 2 is
    // the median.
    for (int run = 0; run < 5; ++run) {
        double peak = 0;
        for (const QString& f : files) {
            const QString out = dir.filePath(QStringLiteral("hostile.db3"));
            // Every import writes to the same output path, so it is removed first and each run
            // starts without an existing bank.
            QFile::remove(out);
            const double mb = toolPeakMb({QStringLiteral("import-xlsx"), QDir(folder).filePath(f), out});
            if (mb < 0) {
                std::fprintf(stderr, "bench_sheet: import-xlsx did not end on %s\n", qPrintable(f));
                std::exit(1);
            }
            // Per-file peaks are printed only on the first run, to keep the output to one listing.
            if (run == 0) std::fprintf(stderr, "bench_sheet: %s peak %.1f MB\n", qPrintable(f), mb);
            peak = std::max(peak, mb);
        }
        peaks.push_back(peak);
    }
    std::sort(peaks.begin(), peaks.end());
    std::printf("bench xlsx.hostile.peak_mb median_mb=%.1f\n", peaks[peaks.size() / 2]);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const std::string prefix = argc > 2 ? argv[2] : "";
    if (!bench::selected("xlsx.", prefix) && !bench::selected(prefix, "xlsx.")) return 0;
    QTemporaryDir dir;
    // The hostile measure needs no generated bank, so it runs before the 5,000-question bank is
    // synthesized.
    if (bench::selected("xlsx.hostile.peak_mb", prefix)) hostilePeak(dir);
    // When neither the export nor the import figure is selected, the synthesized bank is never
    // built.
    if (!bench::selected("xlsx.export.5000", prefix) && !bench::selected("xlsx.import.5000", prefix)) return 0;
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
    // One untimed export makes sure the workbook exists, so the import figure works even when
    // export is not selected.
    exportBank();
    if (bench::selected("xlsx.export.5000", prefix)) bench::report("xlsx.export.5000", bench::medianMs(exportBank, 5));
    if (bench::selected("xlsx.import.5000", prefix)) {
        const QString out = dir.filePath(QStringLiteral("again.db3"));
        bench::report("xlsx.import.5000",
                      bench::medianMs(
                          [&] {
                              // Any problem reported by the import ends the benchmark with its
                              // first problem text, so a broken round trip never yields a time.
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
