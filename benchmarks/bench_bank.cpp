// Opening the bank (key derivation included) and the main window's question total, against the same
// statements on a plain, unencrypted copy of the same bank.
// usage: bench_bank BANK.db3 [name-prefix]

#include "BenchSupport.h"
#include "store/BankLookups.h"
#include "store/BankSchema.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

using namespace examora;

namespace {

// A copy of the bank re-encrypted with `cipher`, or decrypted when `cipher` is empty.
QString recodedCopy(const QString& bankPath, const char* cipher, const QString& suffix) {
    // The copy sits beside the bank under the given suffix; an earlier copy of that name is
    // removed first, since QFile::copy does not overwrite an existing file.
    const QString path = bankPath + suffix;
    QFile::remove(path);
    QFile::copy(bankPath, path);
    Database db;
    // The copy is opened as the bank is, with the bank's key, so the rekey below starts from the
    // bank's own encryption.
    openBank(db, path);
    if (cipher) {
        // The cipher is set on the open handle before the rekey, so the same key then rewrites the
        // copy under that cipher.
        sqlite3mc_config(db.handle(), "cipher", sqlite3mc_cipher_index(cipher));
        const QByteArray key = bankKey();
        sqlite3_rekey_v2(db.handle(), "main", key.constData(), static_cast<int>(key.size()));
    } else {
        // A null key of length zero rekeys to no encryption at all, which gives the plain
        // reference.
        sqlite3_rekey_v2(db.handle(), "main", nullptr, 0);
    }
    return path;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_bank BANK.db3 [name-prefix]\n");
        return 2;
    }
    const QString bankPath = QString::fromLocal8Bit(argv[1]);
    const std::string prefix = argc > 2 ? argv[2] : "";
    // Leaves unless the prefix is a start of "bank." (empty or "ba", say) or begins with it
    // ("bank.open"), so the plain copy is only made when some figure below may run.
    if (!bench::selected("bank.", prefix) && !bench::selected(prefix, "bank.")) return 0;
    const QString plain = recodedCopy(bankPath, nullptr, QStringLiteral(".plain"));

    // The plain copy needs no key, hence the empty one.
    auto openPlain = [&](Database& db) { db.open(plain, {}, Database::OpenMode::ReadWrite); };

    if (bench::selected("bank.open", prefix)) {
        // Each run builds and drops its own Database, so the key derivation is paid on every run,
        // not once.
        const double enc = bench::medianMs([&] {
            Database db;
            openBank(db, bankPath);
        });
        const double ref = bench::medianMs([&] {
            Database db;
            openPlain(db);
        });
        bench::report("bank.open", enc, ref);
        // The alternative scheme, for the record: the SQLCipher 4 compatible cipher's key derivation.
        const QString sqlcipher = recodedCopy(bankPath, "sqlcipher", QStringLiteral(".sqlcipher"));
        const double sc = bench::medianMs([&] {
            sqlite3* db = nullptr;
            // The SQLCipher figure uses the raw handle, cipher set before the key, as recodedCopy
            // does.
            sqlite3_open_v2(QFile::encodeName(sqlcipher).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3mc_config(db, "cipher", sqlite3mc_cipher_index("sqlcipher"));
            const QByteArray key = bankKey();
            sqlite3_key_v2(db, "main", key.constData(), static_cast<int>(key.size()));
            // Reading the schema makes the keyed database be read inside the timed run, not only
            // keyed.
            sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        bench::report("bank.open_sqlcipher4", sc, ref);
        QFile::remove(sqlcipher);
    }
    if (bench::selected("bank.question_total", prefix)) {
        // Both databases stay open across the runs, so only the count is timed.
        Database enc;
        openBank(enc, bankPath);
        Database ref;
        openPlain(ref);
        std::int64_t a = 0, b = 0;
        const double e = bench::medianMs([&] { a = countBankQuestions(enc); });
        const double r = bench::medianMs([&] { b = countBankQuestions(ref); });
        // A mismatch is only reported on stderr; the figure is still printed.
        if (a != b) std::fprintf(stderr, "question totals differ: %lld vs %lld\n", (long long)a, (long long)b);
        bench::report("bank.question_total", e, r);
        // Opening and the total together, as start-up does them.
        const double startup = bench::medianMs([&] {
            Database db;
            openBank(db, bankPath);
            countBankQuestions(db);
        });
        const double startupRef = bench::medianMs([&] {
            Database db;
            openPlain(db);
            countBankQuestions(db);
        });
        bench::report("bank.open_and_total", startup, startupRef);
    }
    if (bench::selected("bank.file_size", prefix)) {
        // Sizes in MiB; a 105 MiB bank beside a 100 MiB plain copy prints ratio=1.050.
        const double mb = QFileInfo(bankPath).size() / 1048576.0, refMb = QFileInfo(plain).size() / 1048576.0;
        std::printf("bench bank.file_size size_mb=%.2f reference_mb=%.2f ratio=%.3f\n", mb, refMb, mb / refMb);
    }
    // The plain copy is removed once every selected figure has run.
    QFile::remove(plain);
    return 0;
}
