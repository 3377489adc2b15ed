#include "BankBackup.h"

#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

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

// Renames `from` over `to` in one step (the destination is either the old or the new file, never neither),
// then makes the rename durable.
void replaceFile(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    const bool ok = MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                                reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) throw BackupError(QStringLiteral("无法替换文件 %1").arg(shown(to)));
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw BackupError(QStringLiteral("无法替换文件 %1").arg(shown(to)));
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#endif
}

// A unique, empty file in `folder` for a copy in progress; the caller removes or renames it.
QString scratchFile(const QString& folder, const QString& stem) {
    QTemporaryFile f(QDir(folder).filePath(stem + QStringLiteral(".XXXXXX.part")));
    f.setAutoRemove(false);
    if (!f.open()) throw BackupError(QStringLiteral("无法在 %1 中写入文件：%2").arg(shown(folder), f.errorString()));
    const QString path = f.fileName();
    f.close();
    return path;
}

void removeWithJournal(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Tables and their columns as a fresh bank has them.
const QHash<QString, QSet<QString>>& schemaColumns() {
    static const QHash<QString, QSet<QString>> columns = [] {
        Database mem;
        mem.open(QStringLiteral(":memory:"), {}, Database::OpenMode::Create);
        bank::createSchema(mem);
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

}  // namespace

void setMaintProbe(std::function<void(MaintStep)> p) { probe() = std::move(p); }

QString backupStem() { return QStringLiteral("Quillary医药软件数据备份"); }

QString defaultBackupName(const QDate& day) { return backupStem() + day.toString(QStringLiteral("yyyyMMdd")); }

bool isBackupPath(const QString& path) { return path.contains(backupStem()); }

void backupBank(const QString& bankPath, const QString& destination) {
    if (destination.trimmed().isEmpty()) throw BackupError(QStringLiteral("没有选择备份文件"));
    const QFileInfo dest(destination);
    if (dest.isDir()) throw BackupError(QStringLiteral("%1 是一个文件夹").arg(shown(destination)));

    // A connection of its own reads the last committed state under a shared lock, whatever the program's
    // connection is doing meanwhile.
    Database source;
    bank::open(source, bankPath, true);

    const QString part = scratchFile(dest.absolutePath(), dest.fileName());
    try {
        {
            Database target;
            target.open(part, bank::key(), Database::OpenMode::Create);
            sqlite3_backup* b = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
            if (!b) target.fail(sqlite3_errcode(target.handle()), QStringLiteral("备份"));
            int rc;
            // One step copies every page under one read lock: the copy is one consistent state.
            // A writer in the middle of its commit is waited for, up to ten seconds.
            for (int tries = 0; ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) && tries < 500;
                 ++tries)
                sqlite3_sleep(20);
            const int finish = sqlite3_backup_finish(b);
            if (rc != SQLITE_DONE) target.fail(rc, QStringLiteral("备份"));
            if (finish != SQLITE_OK) target.fail(finish, QStringLiteral("备份"));
        }
        step(MaintStep::BackupWritten);
        replaceFile(part, destination);
    } catch (...) {
        removeWithJournal(part);
        throw;
    }
}

void validateBank(const QString& path) {
    if (QFileInfo(path).size() == 0) throw BackupError(QStringLiteral("%1 是空文件").arg(shown(path)));
    Database db;
    bank::open(db, path, true);
    {
        Statement check = db.prepare(QStringLiteral("pragma integrity_check"));
        if (!check.next() || check.text(0) != QStringLiteral("ok"))
            throw BackupError(QStringLiteral("%1 已损坏").arg(shown(path)));
    }
    const auto& expected = schemaColumns();
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        Statement cols = db.prepare(QStringLiteral("select name from pragma_table_info(?)"));
        cols.bind(1, it.key());
        QSet<QString> present;
        while (cols.next()) present.insert(cols.text(0).toLower());
        if (!present.contains(it.value()))
            throw BackupError(QStringLiteral("%1 缺少表 %2 或其中的列").arg(shown(path), it.key()));
    }
}

void restoreBank(DataModule& data, const QString& source) {
    if (source.trimmed().isEmpty() || !QFileInfo(source).isFile())
        throw BackupError(QStringLiteral("备份文件不存在：%1").arg(shown(source)));
    const QString bankPath = data.bankPath();
    const QFileInfo bankInfo(bankPath);
    if (QFileInfo(source).canonicalFilePath() == bankInfo.canonicalFilePath()) return;

    // The copy beside the bank is what gets checked and what gets installed, so a change of the source
    // after the check cannot slip in.
    const QString part = scratchFile(bankInfo.absolutePath(), bankInfo.fileName());
    try {
        QFile::remove(part);
        if (!QFile::copy(source, part)) throw BackupError(QStringLiteral("无法复制 %1").arg(shown(source)));
        QFile(part).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        step(MaintStep::RestoreCopied);
        validateBank(part);
        step(MaintStep::RestoreValidated);
    } catch (...) {
        removeWithJournal(part);
        throw;
    }

    data.close();
    try {
        step(MaintStep::RestoreClosed);
        replaceFile(part, bankPath);
    } catch (...) {
        removeWithJournal(part);
        data.reopen();
        throw;
    }
    step(MaintStep::RestoreReplaced);
    data.reopen();
}

}  // namespace examora::maint
