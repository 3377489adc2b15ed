#include "BankBackup.h"

#include "store/BankCarry.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/DurableFile.h"
#include "store/ItemFingerprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>
#include <QVector>

#include <future>

namespace examora::maint {

namespace {

std::function<void(MaintStep)>& probe() {
    static std::function<void(MaintStep)> p;
    return p;
}

void step(MaintStep s) {
    if (probe()) probe()(s);
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Room a restore leaves on the bank's disk beyond the copy: the journal of the first writes, the log.
constexpr qint64 kSpareBytes = 16LL << 20;

// Renames `from` over `to` in one step (the destination is either the old or the new file, never neither),
// then makes the rename durable.
void replaceFile(const QString& from, const QString& to) {
    try {
        renameDurably(from, to);
    } catch (const DbError& e) {
        throw BackupError(e.message());
    }
}

// Tables and their columns as a fresh bank has them.
const QHash<QString, QSet<QString>>& schemaColumns() {
    static const QHash<QString, QSet<QString>> columns = [] {
        Database mem;
        mem.open(QStringLiteral(":memory:"), {}, Database::OpenMode::Create);
        createBankSchema(mem);
        QHash<QString, QSet<QString>> out;
        Statement tables = mem.prepare(QStringLiteral("select name from sqlite_master where type='table'"));
        while (tables.next()) {
            const QString table = tables.text(0);
            Statement cols = mem.prepare(QStringLiteral("select name from pragma_table_info(?)"));
            cols.bind(1, table);
            while (cols.next()) out[table.toLower()].insert(cols.text(0).toLower());
        }
        return out;
    }();
    return columns;
}

// Whether writing `path` would touch the bank at `bankPath`: the bank itself, or one of the files the engine
// keeps beside it while it writes, even when that file is absent at the moment.
bool isBankFile(const QString& path, const QString& bankPath) {
    if (sameFile(path, bankPath)) return true;
    const QFileInfo info(path), bankInfo(bankPath);
    if (!sameFile(info.absolutePath(), bankInfo.absolutePath())) return false;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        if (info.fileName().compare(bankInfo.fileName() + QLatin1String(suffix), fileNameCase()) == 0) return true;
    }
    return false;
}

}  // namespace

void setMaintProbe(std::function<void(MaintStep)> p) { probe() = std::move(p); }

QString backupStem() { return QStringLiteral("Quillary医药软件数据备份"); }

QString defaultBackupName(const QDate& day) { return backupStem() + day.toString(QStringLiteral("yyyyMMdd")); }

bool isBackupPath(const QString& path) { return path.contains(backupStem()); }

void backupBank(const QString& bankPath, const QString& destination) {
    if (destination.trimmed().isEmpty()) throw BackupError(QStringLiteral("没有选择备份文件"));
    const QFileInfo dest(destination);
    if (dest.isDir()) throw BackupError(QStringLiteral("%1 是一个文件夹").arg(shown(destination)));
    // Renaming a copy over the bank would leave the open connection on a file that is gone: every later write
    // fails until a restart.
    if (isBankFile(destination, bankPath))
        throw BackupError(QStringLiteral("%1 就是正在使用的题库").arg(shown(destination)));

    // A connection of its own takes a read lock: while it holds it no writer, of this process or another,
    // changes the file, and a write left half done by a crash has been rolled back. The file on disk is then
    // the last committed state, and its bytes, still encrypted, are the backup.
    Database reader;
    openBank(reader, bankPath);
    reader.exec(QStringLiteral("begin"));
    reader.scalar(QStringLiteral("select count(*) from sqlite_master"));

    const QString part = newFileBeside(dest.absoluteFilePath());
    try {
        {
            QFile out(part);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw BackupError(QStringLiteral("无法写入 %1：%2").arg(shown(part), out.errorString()));
            copyHeldBankInto(bankPath, out);
        }
        reader.exec(QStringLiteral("commit"));
        step(MaintStep::BackupWritten);
        replaceFile(part, destination);
    } catch (...) {
        removeBankFile(part);
        throw;
    }
}

namespace {

// A backup of a bank made from another shipped bank (an older release's) is brought to the current shipped content
// with its records, as an update brings the user's bank: otherwise restoring it would bring its old questions back
// for good. The carry writes beside `part` and renames over it.
void carryIntoShippedContent(const QString& part, const QString& shippedBank, const QString& bankPath) {
    if (shippedBank.isEmpty() || !QFileInfo(shippedBank).isFile() || sameFile(shippedBank, bankPath)) return;
    QString restoredId, shippedId;
    {
        Database restored, shipped;
        openBank(restored, part, true);
        openBank(shipped, shippedBank, true);
        restoredId = readBuildId(restored);
        shippedId = readBuildId(shipped);
        // Banks without a build id are told apart by their content.
        if (shippedId.isEmpty()) {
            shippedId = contentDigest(shipped);
            restoredId = contentDigest(restored);
        } else if (restoredId.isEmpty()) {
            restoredId = contentDigest(restored) == contentDigest(shipped) ? shippedId : QString();
        }
    }
    if (restoredId == shippedId) return;
    const CarryReport report = carryBank(part, shippedBank, part);
    qInfo().noquote() << "the restored backup was made for another shipped bank; carried into"
                      << QDir::toNativeSeparators(shippedBank) << report.summary();
    step(MaintStep::RestoreCarried);
}

}  // namespace

void validateBank(const QString& path) {
    const qint64 size = QFileInfo(path).size();
    if (size == 0) throw BackupError(QStringLiteral("%1 是空文件").arg(shown(path)));
    // Every page carries an authentication tag that the cipher checks when it reads the page. Opening with the key
    // reads the first page: a file under another key, a plain or a foreign file fails here.
    Database db;
    openBank(db, path, true);
    // The schema, from the first pages; the engine refuses a file shorter than its header says.
    const auto& expected = schemaColumns();
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        Statement cols = db.prepare(QStringLiteral("select name from pragma_table_info(?)"));
        cols.bind(1, it.key());
        QSet<QString> present;
        while (cols.next()) present.insert(cols.text(0).toLower());
        if (!present.contains(it.value()))
            throw BackupError(QStringLiteral("%1 缺少表 %2 或其中的列").arg(shown(path), it.key()));
    }
    // The practice and exam history tables are ours and may be absent (a publisher's bank, a backup of an older build):
    // they are created when the bank is opened. Present, they must be whole, or recording answers would fail later.
    QVector<TableColumns> ownTables = practiceTableColumns();
    ownTables += examHistoryTableColumns();
    for (const TableColumns& t : ownTables) {
        Statement cols = db.prepare(QStringLiteral("select name from pragma_table_info(?)"));
        cols.bind(1, t.table);
        QSet<QString> present;
        while (cols.next()) present.insert(cols.text(0).toLower());
        if (present.isEmpty()) continue;
        for (const QString& column : t.columns)
            if (!present.contains(column))
                throw BackupError(QStringLiteral("%1 缺少表 %2 或其中的列").arg(shown(path), t.table));
    }
    // A copy of a bank is whole pages, as many as its header counts.
    const qint64 pages = db.scalar(QStringLiteral("pragma page_count")).toLongLong();
    if (pages * db.scalar(QStringLiteral("pragma page_size")).toLongLong() != size)
        throw BackupError(QStringLiteral("%1 不完整").arg(shown(path)));
    // Then the engine's structural check: it walks every tree and index, so every page in use is read and its
    // authentication tag checked by the cipher, and a copy taken while the bank was being written (pages each
    // genuine, trees that do not fit together) is refused now, not when the candidate reaches its questions.
    QString verdict;
    try {
        verdict = db.scalar(QStringLiteral("pragma integrity_check(1)")).toString();
    } catch (const DbError& e) {
        throw BackupError(QStringLiteral("%1 已损坏：%2").arg(shown(path), e.message()));
    }
    if (verdict != QLatin1String("ok")) throw BackupError(QStringLiteral("%1 已损坏：%2").arg(shown(path), verdict));
}

void checkBackupHeader(const QString& source, const QString& bankPath) {
    const QFileInfo info(source);
    if (!info.isFile()) throw BackupError(QStringLiteral("备份文件不存在：%1").arg(shown(source)));
    const qint64 size = info.size();
    if (size == 0) throw BackupError(QStringLiteral("%1 是空文件").arg(shown(source)));
    {
        // The key and the header, read in place: the first page decrypts and authenticates only under the program's
        // key, and the header says how many pages of what size the bank has.
        Database db;
        try {
            openBank(db, source, true);
            const qint64 pages = db.scalar(QStringLiteral("pragma page_count")).toLongLong();
            const qint64 pageSize = db.scalar(QStringLiteral("pragma page_size")).toLongLong();
            db.scalar(QStringLiteral("select count(*) from sqlite_master"));
            if (pages <= 0 || pages * pageSize != size)
                throw BackupError(QStringLiteral("%1 不完整或不是题库备份").arg(shown(source)));
        } catch (const DbError& e) {
            throw BackupError(QStringLiteral("%1 不是本程序的题库备份：%2").arg(shown(source), e.message()));
        }
    }
    if (bankPath.isEmpty()) return;
    // The copy goes beside the bank; a disk it would fill is not started on.
    const QStorageInfo disk(QFileInfo(bankPath).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < size + kSpareBytes)
        throw BackupError(QStringLiteral("磁盘空间不足：恢复需要 %1 MB，%2 只剩 %3 MB")
                              .arg((size + kSpareBytes) >> 20)
                              .arg(shown(disk.rootPath()))
                              .arg(disk.bytesAvailable() >> 20),
                          QStringLiteral("恢复失败：题库所在的磁盘空间不足，请清理磁盘后重试。"));
}

QString prepareRestore(const QString& bankPath, const QString& source, const QString& shippedBank,
                       const RestoreProgress& progress) {
    if (source.trimmed().isEmpty() || !QFileInfo(source).isFile())
        throw BackupError(QStringLiteral("备份文件不存在：%1").arg(shown(source)));
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(bankPath).canonicalFilePath()) return {};
    checkBackupHeader(source, bankPath);

    // The copy beside the bank is what gets checked and what gets installed, so a change of the source
    // after the check cannot slip in.
    const QString part = newFileBeside(bankPath);
    try {
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw BackupError(QStringLiteral("无法写入 %1：%2").arg(shown(part), out.errorString()));
        copyInto(source, out, progress);
        step(MaintStep::RestoreCopied);
        // The copy reaches the disk while it is being checked; both must be done before it replaces the bank.
        auto synced = std::async(std::launch::async, [&out] { return syncOpenFile(out); });
        try {
            validateBank(part);
        } catch (...) {
            synced.wait();
            throw;
        }
        if (!synced.get()) throw BackupError(QStringLiteral("无法写入 %1").arg(shown(part)));
        out.close();
        step(MaintStep::RestoreValidated);
        carryIntoShippedContent(part, shippedBank, bankPath);
    } catch (...) {
        removeBankFile(part);
        throw;
    }
    return part;
}

void installRestore(DataModule& data, const QString& part) {
    if (part.isEmpty()) return;
    const QString bankPath = data.bankPath();
    const QString aside = asideBankPath(bankPath);
    data.close();
    try {
        step(MaintStep::RestoreClosed);
        removeBankFile(aside);
        replaceFile(bankPath, aside);
    } catch (...) {
        removeBankFile(part);
        data.reopen();
        throw;
    }
    try {
        step(MaintStep::RestoreSetAside);
        replaceFile(part, bankPath);
        step(MaintStep::RestoreReplaced);
        data.reopenReplaced();
        step(MaintStep::RestoreOpened);
    } catch (const std::exception& failure) {
        // The restored bank is not the bank: the live one comes back.
        data.close();
        removeBankFile(part);
        try {
            QFile::remove(bankPath + QStringLiteral("-journal"));
            replaceFile(aside, bankPath);
        } catch (const std::exception& e) {
            throw BackupError(
                QStringLiteral("restore failed (%1) and the bank could not be put back: %2")
                    .arg(QString::fromUtf8(failure.what()), QString::fromUtf8(e.what())),
                QStringLiteral("恢复失败：备份的数据无法打开，原来的题库也没能放回原处。原来的题库保存在 %1，"
                               "请不要删除它，关闭本程序后重新启动。")
                    .arg(shown(aside)));
        }
        data.reopenReplaced();
        throw;
    }
    removeBankFile(aside);
}

void restoreBank(DataModule& data, const QString& source, const QString& shippedBank) {
    installRestore(data, prepareRestore(data.bankPath(), source, shippedBank));
}

}  // namespace examora::maint
