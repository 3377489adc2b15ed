#include "TestSupport.h"

#include "store/BankSchema.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace examora::test {

QString makeEmptyBank(const QString& dir, const QString& name) {
    const QString path = dir + QLatin1Char('/') + name;
    QFile::remove(path);
    Database db;
    bank::create(db, path);
    return path;
}

QString makeAppFolder(const QTemporaryDir& tmp, const QString& bankFile) {
    const QString folder = tmp.path() + QStringLiteral("/app/");
    QDir().mkpath(folder + QStringLiteral("data"));
    if (!bankFile.isEmpty()) QFile::copy(bankFile, folder + QStringLiteral("data/Ql_Data.db3"));
    return folder;
}

QString sampleBank() { return QStringLiteral(EXAMORA_APP_DIR "/data/Ql_Data.db3"); }

int runBankTool(const QStringList& args, QByteArray* out, QByteArray* err, const QByteArray& input) {
    QProcess p;
    p.start(QStringLiteral(EXAMORA_BANK_TOOL), args);
    if (!p.waitForStarted()) return -1;
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (out) *out = p.readAllStandardOutput();
    if (err) *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

}  // namespace examora::test
