#include "DataFolder.h"

#include "BaseLogging.h"
#include "Log.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/DurableFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace examora::base {

namespace {

QString withSlash(const QString& folder) {
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f;
}

// A file can be made in the folder (the only sure test: permissions, read-only mounts and access lists all show).
bool canCreateIn(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".examora-write-XXXXXX")));
    return probe.open();
}

// The shipped bank as the stamp records it: size and time for a quick look, the content's hash to be sure.
struct Fingerprint {
    qint64 size = -1;
    QString modified;
    QByteArray sha256;
};

Fingerprint quickFingerprint(const QString& path) {
    const QFileInfo info(path);
    return {info.size(), info.lastModified().toUTC().toString(Qt::ISODateWithMs), {}};
}

QByteArray contentHash(const QString& path) {
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        throw DbError(QStringLiteral("无法读取 %1：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    return hash.result().toHex();
}

Fingerprint readStamp(const QString& stampPath) {
    if (!QFileInfo::exists(stampPath)) return {};
    QSettings ini(stampPath, QSettings::IniFormat);
    bool ok = false;
    const qint64 size = ini.value(QStringLiteral("Shipped/Size")).toLongLong(&ok);
    return {ok ? size : -1, ini.value(QStringLiteral("Shipped/Modified")).toString(),
            ini.value(QStringLiteral("Shipped/Sha256")).toByteArray()};
}

void writeStamp(const QString& stampPath, const Fingerprint& f) {
    QSettings ini(stampPath, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Shipped/Size"), f.size);
    ini.setValue(QStringLiteral("Shipped/Modified"), f.modified);
    ini.setValue(QStringLiteral("Shipped/Sha256"), QString::fromLatin1(f.sha256));
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw DbError(QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(stampPath)));
}

// What happened to the user's copy belongs in the daily log whatever the logging rules say: a maintainer asked
// where a user's records went reads it there.
void logLine(const QString& line) {
    qCInfo(lcBase).noquote() << line;
    try {
        writeLog(line);
    } catch (const LogError&) {
        // The log is a diagnostic: a line it cannot take does not stop the start.
    }
}

}  // namespace

bool programFolderWritable(const QString& programFolder) {
    const QString folder = withSlash(programFolder);
    const QString bankFolder = folder + QStringLiteral("data");
    const QFileInfo bank(DataModule::bankPathFor(folder));
    if (bank.exists() && !bank.isWritable()) return false;
    if (QFileInfo(bankFolder).isDir() ? !canCreateIn(bankFolder) : !canCreateIn(folder)) return false;
    const QString logFolder = folder + QStringLiteral("log");
    return QFileInfo(logFolder).isDir() ? canCreateIn(logFolder) : canCreateIn(folder);
}

QString chooseDataFolder(const QString& programFolder, const QString& userFolder) {
    if (programFolderWritable(programFolder)) return withSlash(programFolder);
    const QString own =
        userFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : userFolder;
    // Without a home of the user's there is nowhere better; the bank then reports why it cannot be written.
    if (own.isEmpty()) return withSlash(programFolder);
    return withSlash(own);
}

QString dataFolderFor(const QString& programFolder) {
    static QMutex mutex;
    static QHash<QString, QString> chosen;
    const QString key = withSlash(programFolder);
    QMutexLocker lock(&mutex);
    auto it = chosen.find(key);
    if (it == chosen.end()) {
        it = chosen.insert(key, chooseDataFolder(key));
        if (it.value() != key)
            qCInfo(lcBase).noquote() << "the program folder" << QDir::toNativeSeparators(key)
                                     << "is not writable: data folder" << QDir::toNativeSeparators(it.value());
    }
    return it.value();
}

QString fileDialogFolder(const QString& programFolder) {
    return dataFolderFor(programFolder) == withSlash(programFolder) ? QString() : QDir::homePath();
}

QString previousUserBankPath(const QString& dataFolder) {
    return withSlash(dataFolder) + QStringLiteral("data/Ql_Data.previous.db3");
}

QString shippedStampPath(const QString& dataFolder) {
    return withSlash(dataFolder) + QStringLiteral("data/Ql_Data.shipped.ini");
}

UserBankPreparation prepareUserBank(const QString& programFolder, const QString& dataFolder) {
    UserBankPreparation result;
    const QString shipped = DataModule::bankPathFor(programFolder);
    const QString user = DataModule::bankPathFor(dataFolder);
    if (QFileInfo(shipped).absoluteFilePath() == QFileInfo(user).absoluteFilePath() || !QFileInfo::exists(shipped))
        return result;

    const QString previous = previousUserBankPath(dataFolder);
    const QString stamp = shippedStampPath(dataFolder);
    const QString bankFolder = QFileInfo(user).absolutePath();
    if (!QDir().mkpath(bankFolder))
        throw DbError(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(bankFolder)));

    // A carry stopped between its two renames: the kept copy is the user's bank.
    if (!QFileInfo::exists(user) && QFileInfo::exists(previous)) {
        renameDurably(previous, user);
        QFile::remove(stamp);
    }

    Fingerprint now = quickFingerprint(shipped);
    if (!QFileInfo::exists(user)) {
        now.sha256 = contentHash(shipped);
        const QString part = copyBeside(shipped, user);
        try {
            renameDurably(part, user);
        } catch (...) {
            removeBankFile(part);
            throw;
        }
        writeStamp(stamp, now);
        logLine(QStringLiteral("copied the shipped bank %1 to %2")
                    .arg(QDir::toNativeSeparators(shipped), QDir::toNativeSeparators(user)));
        result.action = UserBankPreparation::Action::Copied;
        return result;
    }

    const Fingerprint made = readStamp(stamp);
    if (made.size == now.size && made.modified == now.modified && !made.sha256.isEmpty()) {
        result.action = UserBankPreparation::Action::Unchanged;
        return result;
    }
    now.sha256 = contentHash(shipped);
    if (made.sha256 == now.sha256) {
        // The same content with a new time (copied again by an installer): only the record changes.
        writeStamp(stamp, now);
        result.action = UserBankPreparation::Action::Unchanged;
        return result;
    }

    // A new shipped bank. The new copy is complete beside the user's before either is renamed; the user's goes
    // aside, not away, until the new one has opened.
    {
        // Opened for writing once, so that a write a crash left half done is rolled back now: its journal must not
        // outlive the rename below and be taken for one of the new copy.
        Database current;
        openBank(current, user);
    }
    const QString part = copyBeside(shipped, user);
    try {
        {
            Database db;
            openBank(db, part);
            result.carried = carryWorkingTables(db, user);
        }
        syncFileToDisk(part);
        removeBankFile(previous);
        renameDurably(user, previous);
        renameDurably(part, user);
    } catch (...) {
        removeBankFile(part);
        throw;
    }
    writeStamp(stamp, now);
    logLine(QStringLiteral("the shipped bank %1 has changed: new copy %2, %3")
                .arg(QDir::toNativeSeparators(shipped), QDir::toNativeSeparators(user), result.carried.summary()));
    result.action = UserBankPreparation::Action::Carried;
    return result;
}

void userBankOpened(const QString& dataFolder) {
    const QString previous = previousUserBankPath(dataFolder);
    if (QFileInfo::exists(previous)) removeBankFile(previous);
}

bool restorePreviousUserBank(const QString& dataFolder) {
    const QString previous = previousUserBankPath(dataFolder);
    if (!QFileInfo::exists(previous)) return false;
    const QString user = DataModule::bankPathFor(dataFolder);
    QFile::remove(user + QStringLiteral("-journal"));
    renameDurably(previous, user);
    QFile::remove(shippedStampPath(dataFolder));
    logLine(QStringLiteral("the new copy of the bank did not open; %1 is the copy from before the update again")
                .arg(QDir::toNativeSeparators(user)));
    return true;
}

void openUserBank(DataModule& data, const QString& dataFolder) {
    try {
        data.create();
    } catch (const DbError&) {
        if (!restorePreviousUserBank(dataFolder)) throw;
        data.create();
    }
    userBankOpened(dataFolder);
}

}  // namespace examora::base
