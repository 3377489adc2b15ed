// Start-up to a shown, responsive main window (sample bank and the large bank), against the splash time the
// work must fit in; backup and checked restore of the large bank, against a plain copy of the same file.
// usage: bench_shell BANK.db3 [name-prefix]

#include "BenchSupport.h"
#include "GuiBench.h"
#include "app/ui/MainWindow.h"
#include "app/ui/SplashWindow.h"
#include "app/ui/Startup.h"
#include "app/ui/UpdateCheck.h"
#include "base/AppValues.h"
#include "base/Log.h"
#include "base/ui/MessageBox.h"
#include "maint/BankBackup.h"
#include "store/BankCarry.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/Database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>

using namespace examora;

namespace {

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const auto files = QDir(from).entryList(QDir::Files);
    for (const QString& f : files) QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
}

QString makeFolder(const QTemporaryDir& tmp, const QString& name, const QString& bank) {
    const QString folder = tmp.path() + QLatin1Char('/') + name + QLatin1Char('/');
    QDir().mkpath(folder + QStringLiteral("data"));
    QDir().mkpath(folder + QStringLiteral("log"));
    QFile::copy(bank, folder + QStringLiteral("data/Ql_Data.db3"));
    copyFolder(QStringLiteral(EXAMORA_APP_DIR "/images"), folder + QStringLiteral("images"));
    copyFolder(QStringLiteral(EXAMORA_APP_DIR "/Images"), folder + QStringLiteral("Images"));
    return folder;
}

// Everything start-up does before the splash hands over, then the main window's show work, until the window
// answers a posted event.
void startOnce(const QString& folder) {
    base::Log::setFolder(folder);
    ui::Startup s(folder);
    s.createAll();
    s.mainWindow()->show();
    s.mainWindow()->updateCheck()->timer()->stop();
    bool answered = false;
    QTimer::singleShot(0, s.mainWindow(), [&] { answered = true; });
    while (!answered) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    s.mainWindow()->hide();
}

}  // namespace

int main(int argc, char* argv[]) {
    bench::prepareHeadlessGui();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_shell BANK.db3 [name-prefix]\n");
        return 2;
    }
    const QString big = QString::fromLocal8Bit(argv[1]);
    const std::string prefix = argc > 2 ? argv[2] : "";
    // Leaving the main window is confirmed; nothing is shown during the runs.
    ui::setMessageHook([](ui::MessageKind, const QString&) { return ui::kAnswerOk; });

    QTemporaryDir tmp;
    const double splashMs = ui::SplashWindow::kHandOverMs;
    if (bench::selected("startup.sample", prefix)) {
        const QString folder =
            makeFolder(tmp, QStringLiteral("sample"), QStringLiteral(EXAMORA_APP_DIR "/data/Ql_Data.shipped.db3"));
        bench::report("startup.sample", bench::medianMs([&] { startOnce(folder); }), splashMs);
    }
    if (bench::selected("startup.large", prefix)) {
        const QString folder = makeFolder(tmp, QStringLiteral("large"), big);
        bench::report("startup.large", bench::medianMs([&] { startOnce(folder); }), splashMs);
    }

    const QString dest = tmp.filePath(QStringLiteral("Quillary医药软件数据备份20150301"));
    const QString plain = tmp.filePath(QStringLiteral("plain-copy"));
    auto plainCopy = [&] {
        QFile::remove(plain);
        QFile::copy(big, plain);
    };
    if (bench::selected("backup.large", prefix)) {
        const double ref = bench::medianMs(plainCopy);
        const double ms = bench::medianMs([&] { maint::backupBank(big, dest); });
        bench::report("backup.large", ms, ref);
    }
    if (bench::selected("restore.large", prefix)) {
        const QString folder = makeFolder(tmp, QStringLiteral("restore"), big);
        maint::backupBank(big, dest);
        DataModule data(folder);
        data.create();
        // A restore cannot cost less than copying the file once and checking its structure once.
        const double copyMs = bench::medianMs(plainCopy, 5);
        const double checkMs = bench::medianMs(
            [&] {
                Database db;
                openBank(db, plain, true);
                if (db.scalar(QStringLiteral("pragma integrity_check(1)")).toString() != QLatin1String("ok"))
                    throw std::runtime_error("the copy does not pass the check");
            },
            5);
        bench::report("restore.large.copy", copyMs);
        bench::report("restore.large.check", checkMs);
        const double ms = bench::medianMs([&] { maint::restoreBank(data, dest); }, 5);
        bench::report("restore.large", ms, copyMs + checkMs);
    }
    if (bench::selected("carry.large", prefix)) {
        // The large bank with its 200,000 practice answers carried into a copy of its shipped content.
        const QString out = tmp.filePath(QStringLiteral("carried.db3"));
        const double ref = bench::medianMs(plainCopy, 5);
        const double ms = bench::medianMs(
            [&] {
                const CarryReport r = carryBank(big, big, out);
                if (r.dropped() != 0) throw std::runtime_error("the carry dropped rows of an unchanged bank");
            },
            5);
        bench::report("carry.large", ms, ref);
    }
    ui::setMessageHook({});
    return 0;
}
