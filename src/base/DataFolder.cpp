#include "DataFolder.h"

#include "BaseLogging.h"
#include "Log.h"
#include "store/BankOrigin.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/DurableFile.h"
#include "store/ItemFingerprint.h"

#include <sqlite3.h>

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

QString canonicalFolder(const QString& folder) {
    const QString c = QFileInfo(folder).canonicalFilePath();
    return withSlash(c.isEmpty() ? QFileInfo(folder).absoluteFilePath() : c);
}

// The record beside the user's bank: the shipped bank it was made from, the program folders it serves, and whether
// a copy made by a carry still waits for its first open.
class Stamp {
public:
    explicit Stamp(const QString& path) : m_ini(path, QSettings::IniFormat) {}

    QString identity() const { return m_ini.value(QStringLiteral("Shipped/Identity")).toString(); }
    // Before build ids, a stamp held the file's SHA-256.
    QString legacyIdentity() const {
        const QString hash = m_ini.value(QStringLiteral("Shipped/Sha256")).toString();
        return hash.isEmpty() ? QString() : QStringLiteral("sha256:") + hash;
    }
    QStringList programs() const { return m_ini.value(QStringLiteral("Programs/Folders")).toStringList(); }
    bool firstOpenPending() const { return m_ini.value(QStringLiteral("Carry/FirstOpenPending")).toBool(); }

    void setIdentity(const QString& identity) {
        m_ini.setValue(QStringLiteral("Shipped/Identity"), identity);
        m_ini.remove(QStringLiteral("Shipped/Sha256"));
        m_ini.remove(QStringLiteral("Shipped/Size"));
        m_ini.remove(QStringLiteral("Shipped/Modified"));
    }
    void addProgram(const QString& folder) {
        QStringList list = programs();
        if (!list.contains(folder)) m_ini.setValue(QStringLiteral("Programs/Folders"), list << folder);
    }
    void setFirstOpenPending(bool pending) {
        if (pending)
            m_ini.setValue(QStringLiteral("Carry/FirstOpenPending"), true);
        else
            m_ini.remove(QStringLiteral("Carry"));
    }
    void save() {
        m_ini.sync();
        if (m_ini.status() != QSettings::NoError)
            throw DbError(QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(m_ini.fileName())));
    }

private:
    QSettings m_ini;
};

// Files a copy, carry or restore stopped in the middle left beside the bank: never a bank, always safe to remove
// before anything else runs.
void removeHalfWrittenFiles(const QString& bankFolder) {
    const QDir dir(bankFolder);
    for (const QString& name :
         dir.entryList({QStringLiteral("*.part"), QStringLiteral("*.part-journal"), QStringLiteral("*.part-mj*"),
                        QStringLiteral("*.building"), QStringLiteral("*.building-journal")},
                       QDir::Files | QDir::Hidden)) {
        if (QFile::remove(dir.filePath(name)))
            qCInfo(lcBase).noquote() << "removed the half-written" << QDir::toNativeSeparators(dir.filePath(name));
    }
}

QString safeFolderName(const QString& name) {
    QString out;
    for (QChar c : name.trimmed())
        out += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) ? c : QLatin1Char('_');
    return out.isEmpty() ? QStringLiteral("default") : out;
}

// The edition a bank belongs to: its update folder (`mz` of kemu), which names the subject it is for.
QString editionOfBank(const QString& bank) {
    if (!QFileInfo(bank).isFile()) return QStringLiteral("default");
    try {
        Database db;
        openBank(db, bank, true);
        return safeFolderName(db.scalar(QStringLiteral("select mz from kemu limit 1")).toString());
    } catch (const DbError&) {
        return QStringLiteral("default");
    }
}

// The data folder of earlier releases, one for every edition, goes into the folder of the edition its bank is for.
void moveLegacyFolder(const QString& base) {
    const QString legacyBank = base + QStringLiteral("data/Ql_Data.db3");
    if (!QFileInfo::exists(legacyBank)) return;
    const QString target = base + editionOfBank(legacyBank) + QLatin1Char('/');
    if (QFileInfo::exists(target + QStringLiteral("data/Ql_Data.db3"))) return;
    QDir().mkpath(target);
    for (const char* entry : {"data", "log", "tmp.ini", "view.ini"}) {
        const QString name = QString::fromLatin1(entry);
        if (!QFileInfo::exists(base + name) || QFileInfo::exists(target + name)) continue;
        if (!QDir().rename(base + name, target + name))
            qCWarning(lcBase).noquote() << "could not move" << QDir::toNativeSeparators(base + name) << "to"
                                        << QDir::toNativeSeparators(target);
    }
    qCInfo(lcBase).noquote() << "moved the data folder of an earlier release into" << QDir::toNativeSeparators(target);
}

}  // namespace

QString editionFolderName(const QString& programFolder) { return editionOfBank(shippedBankPath(programFolder)); }

namespace {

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

QString chooseDataFolder(const QString& programFolder, const QString& userBase) {
    const QString base = withSlash(
        userBase.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : userBase);
    const QString own = base.isEmpty() ? QString() : base + editionFolderName(programFolder) + QLatin1Char('/');
    // Once the user's folder holds the bank this program made there, it stays the bank, whatever the program
    // folder's permissions become (a run as administrator): the records are there.
    if (!base.isEmpty()) moveLegacyFolder(base);
    if (!own.isEmpty() && QFileInfo::exists(DataModule::bankPathFor(own))) {
        // A folder an earlier release made names no program folder: it served this edition's install.
        const QStringList programs = Stamp(shippedStampPath(own)).programs();
        if (programs.isEmpty() || programs.contains(canonicalFolder(programFolder))) return own;
    }
    if (programFolderWritable(programFolder)) return withSlash(programFolder);
    // Without a home of the user's there is nowhere better; the bank then reports why it cannot be written.
    if (own.isEmpty()) return withSlash(programFolder);
    return own;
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

namespace {

std::function<void(StartStep)>& startProbe() {
    static std::function<void(StartStep)> p;
    return p;
}

void step(StartStep s) {
    if (startProbe()) startProbe()(s);
}

// The shipped bank the user's copy says it was made from: the bank's own word when it has one (written in the same
// file as the content, it cannot disagree with it), else the stamp's (copies made before banks kept it).
QString originOf(const QString& userBank, const Stamp& stamp) {
    try {
        Database db;
        openBank(db, userBank, true);
        const QString origin = readBankOrigin(db);
        if (!origin.isEmpty()) return origin;
    } catch (const DbError& e) {
        // A bank that does not open is not carried from: opening it says why, in the candidate's words.
        qCWarning(lcBase).noquote() << e.message();
    }
    return stamp.identity().isEmpty() ? stamp.legacyIdentity() : stamp.identity();
}

// Writes the identity into a copy that is not in place yet.
void stampCopy(const QString& part, const QString& identity) {
    Database db;
    openBank(db, part);
    writeBankOrigin(db, identity);
}

}  // namespace

void setStartProbe(std::function<void(StartStep)> probe) { startProbe() = std::move(probe); }

QString shippedBankPath(const QString& programFolder) {
    const QString apart = withSlash(programFolder) + QStringLiteral("data/Ql_Data.shipped.db3");
    return QFileInfo::exists(apart) ? apart : DataModule::bankPathFor(withSlash(programFolder));
}

UserBankPreparation prepareUserBank(const QString& programFolder, const QString& dataFolder) {
    UserBankPreparation result;
    const QString shipped = shippedBankPath(programFolder);
    const QString user = DataModule::bankPathFor(dataFolder);
    const QString bankFolder = QFileInfo(user).absolutePath();
    if (QFileInfo::exists(bankFolder)) {
        removeHalfWrittenFiles(bankFolder);
        if (recoverAsideBank(user))
            logLine(QStringLiteral("a restore was interrupted: %1 is the bank from before it again")
                        .arg(QDir::toNativeSeparators(user)));
    }
    // A program folder laid out before the shipped bank had a name of its own, used as its own data folder: the
    // shipped bank is the candidate's, there is nothing to prepare.
    if (QFileInfo(shipped).absoluteFilePath() == QFileInfo(user).absoluteFilePath() || !QFileInfo::exists(shipped))
        return result;

    const QString previous = previousUserBankPath(dataFolder);
    const QString stampPath = shippedStampPath(dataFolder);
    if (!QDir().mkpath(bankFolder))
        throw DbError(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(bankFolder)));

    // A carry stopped between its two renames: the kept copy is the user's bank.
    if (!QFileInfo::exists(user) && QFileInfo::exists(previous)) {
        renameDurably(previous, user);
        QFile::remove(stampPath);
    }

    const QString identity = shippedIdentityOf(shipped);
    if (!QFileInfo::exists(user)) {
        const QString part = copyBeside(shipped, user);
        try {
            stampCopy(part, identity);
            syncFileToDisk(part);
            step(StartStep::CopyWritten);
            renameDurably(part, user);
        } catch (...) {
            removeBankFile(part);
            throw;
        }
        step(StartStep::CopyInPlace);
        QFile::remove(stampPath);
        Stamp stamp(stampPath);
        stamp.setIdentity(identity);
        stamp.addProgram(canonicalFolder(programFolder));
        stamp.save();
        logLine(QStringLiteral("copied the shipped bank %1 to %2")
                    .arg(QDir::toNativeSeparators(shipped), QDir::toNativeSeparators(user)));
        result.action = UserBankPreparation::Action::Copied;
        return result;
    }

    {
        Stamp stamp(stampPath);
        if (originOf(user, stamp) == identity) {
            // A carry whose new copy is in place but whose stamp was not written yet (stopped in between) is finished
            // here: the copy kept from before stays until the new one has opened.
            const bool unfinished = stamp.identity() != identity && QFileInfo::exists(previous);
            if (stamp.identity() != identity || !stamp.programs().contains(canonicalFolder(programFolder))) {
                stamp.setIdentity(identity);
                stamp.addProgram(canonicalFolder(programFolder));
                if (unfinished) stamp.setFirstOpenPending(true);
                stamp.save();
            }
            result.action = UserBankPreparation::Action::Unchanged;
            return result;
        }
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
            finishCarriedBank(db, result.carried);
            writeBankOrigin(db, identity);
        }
        syncFileToDisk(part);
        step(StartStep::CarryWritten);
        removeBankFile(previous);
        renameDurably(user, previous);
        step(StartStep::PreviousSetAside);
        renameDurably(part, user);
    } catch (...) {
        removeBankFile(part);
        throw;
    }
    step(StartStep::CarryInPlace);
    Stamp stamp(stampPath);
    stamp.setIdentity(identity);
    stamp.addProgram(canonicalFolder(programFolder));
    stamp.setFirstOpenPending(true);
    stamp.save();
    step(StartStep::CarryStamped);
    logLine(QStringLiteral("the shipped bank %1 has changed: new copy %2, %3")
                .arg(QDir::toNativeSeparators(shipped), QDir::toNativeSeparators(user), result.carried.summary()));
    result.action = UserBankPreparation::Action::Carried;
    return result;
}

void userBankOpened(const QString& dataFolder) {
    const QString previous = previousUserBankPath(dataFolder);
    if (QFileInfo::exists(previous)) removeBankFile(previous);
    removeAsideBank(DataModule::bankPathFor(dataFolder));
    if (QFileInfo::exists(shippedStampPath(dataFolder))) {
        Stamp stamp(shippedStampPath(dataFolder));
        if (stamp.firstOpenPending()) {
            stamp.setFirstOpenPending(false);
            try {
                stamp.save();
            } catch (const DbError& e) {
                qCWarning(lcBase).noquote() << e.message();
            }
        }
    }
}

bool restorePreviousUserBank(const QString& dataFolder) {
    const QString previous = previousUserBankPath(dataFolder);
    if (!QFileInfo::exists(previous)) return false;
    const QString user = DataModule::bankPathFor(dataFolder);
    QFile::remove(user + QStringLiteral("-journal"));
    renameDurably(previous, user);
    // The bank now says it holds the earlier content, so the next start carries again even if the stamp still names
    // the new shipped bank.
    step(StartStep::PreviousPutBack);
    QFile::remove(shippedStampPath(dataFolder));
    logLine(QStringLiteral("the new copy of the bank did not open; %1 is the copy from before the update again")
                .arg(QDir::toNativeSeparators(user)));
    return true;
}

void openUserBank(DataModule& data, const QString& dataFolder) {
    try {
        data.create();
    } catch (const DbError& e) {
        // Only the copy a carry has just made, at its first open, and only when it is the copy that fails: a bank
        // that is busy, or a copy that has opened before, is never replaced by an older one.
        const bool busy = e.sqliteCode() == SQLITE_BUSY || e.sqliteCode() == SQLITE_LOCKED ||
                          (e.sqliteCode() & 0xff) == SQLITE_BUSY || (e.sqliteCode() & 0xff) == SQLITE_LOCKED;
        const QString stampPath = shippedStampPath(dataFolder);
        const bool fresh = QFileInfo::exists(stampPath) && Stamp(stampPath).firstOpenPending();
        if (busy || !fresh || !restorePreviousUserBank(dataFolder)) throw;
        data.create();
    }
    userBankOpened(dataFolder);
}

}  // namespace examora::base
