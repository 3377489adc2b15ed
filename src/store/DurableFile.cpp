/*
 * Makes copies that never show under their final name half-written: each goes into a uniquely
 * named ".part" file in the destination's folder, is filled in fixed-size chunks, flushed and
 * synced, and is deleted again if any step throws. Every chunk write passes through writeChunk,
 * and every sync through the platform's syncOpenFile; both first ask one process-wide fault hook,
 * so a test can make any of them fail as a full disk would. The same file also handles the copy a
 * restore sets aside: recoverAsideBank brings it back only when the bank itself is gone, and
 * removeBankFile deletes a bank along with its journal and super-journals.
 */
#include "DurableFile.h"

#include "DbError.h"
#include "DurableFile_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace examora {

namespace durable {

namespace {

// The hook lives in a function-local static, so it exists before the first write asks for it;
// while it is empty, no write is made to fail.
std::function<bool()>& writeFault() {
    static std::function<bool()> f;
    return f;
}

}  // namespace

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

bool faultNow() { return writeFault() && writeFault()(); }

// A short write counts as a failure. For example, 4 MiB asked for and 3 MiB written throws, just
// as a fault from the hook does.
void writeChunk(QFile& out, const char* data, qint64 n) {
    if (faultNow() || out.write(data, n) != n)
        throw DbError(QStringLiteral("无法写入 %1：磁盘已满或不可写").arg(shown(out.fileName())));
}

void setWriteFault(std::function<bool()> fails) { writeFault() = std::move(fails); }

}  // namespace durable

using durable::shown;

void setDurableWriteFault(std::function<bool()> fails) { durable::setWriteFault(std::move(fails)); }

QString newFileBeside(const QString& to) {
    // QTemporaryFile replaces XXXXXX with unique characters. This keeps the part file in the
    // destination's own folder, so the later rename stays inside that folder.
    QTemporaryFile f(QFileInfo(to).absoluteFilePath() + QStringLiteral(".XXXXXX.part"));
    // The file must outlive this object so the caller can reopen it by path. Removing it is left
    // to the caller.
    f.setAutoRemove(false);
    if (!f.open())
        throw DbError(
            QStringLiteral("无法在 %1 中写入文件：%2").arg(shown(QFileInfo(to).absolutePath()), f.errorString()));
    const QString path = f.fileName();
    f.close();
    return path;
}

// Reads until read() returns 0; a negative count is a read error. total is the size when the file
// was opened. On cancel or error, the partly written `out` is left for the caller to remove.
void copyInto(const QString& from, QFile& out, const std::function<bool(qint64 done, qint64 total)>& progress) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取 %1：%2").arg(shown(from), in.errorString()));
    const qint64 total = in.size();
    qint64 done = 0;
    QByteArray buffer(durable::kCopyChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), durable::kCopyChunk);
        if (n < 0) throw DbError(QStringLiteral("无法读取 %1：%2").arg(shown(from), in.errorString()));
        if (n == 0) break;
        durable::writeChunk(out, buffer.constData(), n);
        done += n;
        if (progress && !progress(done, total)) throw DbError(QStringLiteral("已取消复制 %1").arg(shown(from)));
    }
    // This only hands Qt's buffer to the system. Getting the data onto the disk is left to
    // syncOpenFile, which the caller runs.
    if (!out.flush()) throw DbError(QStringLiteral("无法写入 %1：%2").arg(shown(out.fileName()), out.errorString()));
}

QString copyBeside(const QString& from, const QString& to) {
    const QString part = newFileBeside(to);
    // Any exception, from opening, copying or syncing, removes the part file before rethrowing, so
    // a failed copy leaves nothing beside `to`.
    try {
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw DbError(QStringLiteral("无法写入 %1：%2").arg(shown(part), out.errorString()));
        copyInto(from, out);
        if (!syncOpenFile(out)) throw DbError(QStringLiteral("无法写入 %1：磁盘已满或不可写").arg(shown(part)));
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    return part;
}

void syncFileToDisk(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !syncOpenFile(f))
        throw DbError(QStringLiteral("无法写入 %1：%2").arg(shown(path), f.errorString()));
}

QString asideBankPath(const QString& bankPath) { return bankPath + QStringLiteral(".before-restore"); }

bool recoverAsideBank(const QString& bankPath) {
    const QString aside = asideBankPath(bankPath);
    // Acts only when the bank is missing and the aside copy exists. A bank in place returns false
    // and keeps the aside copy.
    if (QFileInfo::exists(bankPath) || !QFileInfo::exists(aside)) return false;
    // A journal left beside the missing bank did not come from the aside copy, so it is removed
    // before that copy takes the bank's name.
    QFile::remove(bankPath + QStringLiteral("-journal"));
    renameDurably(aside, bankPath);
    return true;
}

void removeAsideBank(const QString& bankPath) {
    const QString aside = asideBankPath(bankPath);
    if (QFileInfo::exists(aside)) removeBankFile(aside);
}

// Each removal ignores failure, so a file that is already gone is not an error.
void removeBankFile(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    // A transaction over an attached bank that failed to commit leaves its super-journal beside the bank.
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    // The pattern matches the bank's name followed by "-mj" and any suffix. Hidden files are
    // included in the search.
    for (const QString& name : dir.entryList({info.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
}

}  // namespace examora
