#include "DurableFile.h"

#include "DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace examora {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

std::function<bool()>& writeFault() {
    static std::function<bool()> f;
    return f;
}

bool faultNow() { return writeFault() && writeFault()(); }

bool syncHandle(QFile& file) {
    if (faultNow() || !file.flush()) return false;
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())));
#else
    return ::fsync(file.handle()) == 0;
#endif
}

}  // namespace

QString copyBeside(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取 %1：%2").arg(shown(from), in.errorString()));
    QTemporaryFile out(QFileInfo(to).absoluteFilePath() + QStringLiteral(".XXXXXX.part"));
    out.setAutoRemove(true);
    if (!out.open())
        throw DbError(QStringLiteral("无法写入 %1：%2").arg(shown(QFileInfo(to).absolutePath()), out.errorString()));
    constexpr qint64 kChunk = 4 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), kChunk);
        if (n < 0) throw DbError(QStringLiteral("无法读取 %1：%2").arg(shown(from), in.errorString()));
        if (n == 0) break;
        if (faultNow() || out.write(buffer.constData(), n) != n)
            throw DbError(QStringLiteral("无法写入 %1：磁盘已满或不可写").arg(shown(out.fileName())));
    }
    if (!syncHandle(out)) throw DbError(QStringLiteral("无法写入 %1：磁盘已满或不可写").arg(shown(out.fileName())));
    out.setAutoRemove(false);
    return out.fileName();
}

void syncFileToDisk(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !syncHandle(f))
        throw DbError(QStringLiteral("无法写入 %1：%2").arg(shown(path), f.errorString()));
}

void renameDurably(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    const bool ok = MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                                reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) throw DbError(QStringLiteral("无法替换文件 %1").arg(shown(to)), SQLITE_CANTOPEN, int(GetLastError()));
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw DbError(QStringLiteral("无法替换文件 %1").arg(shown(to)), SQLITE_CANTOPEN, errno);
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#endif
}

void setDurableWriteFault(std::function<bool()> fails) { writeFault() = std::move(fails); }

QString asideBankPath(const QString& bankPath) { return bankPath + QStringLiteral(".before-restore"); }

bool recoverAsideBank(const QString& bankPath) {
    const QString aside = asideBankPath(bankPath);
    if (QFileInfo::exists(bankPath) || !QFileInfo::exists(aside)) return false;
    QFile::remove(bankPath + QStringLiteral("-journal"));
    renameDurably(aside, bankPath);
    return true;
}

void removeAsideBank(const QString& bankPath) {
    const QString aside = asideBankPath(bankPath);
    if (QFileInfo::exists(aside)) removeBankFile(aside);
}

void removeBankFile(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    // A transaction over an attached bank that failed to commit leaves its super-journal beside the bank.
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    for (const QString& name : dir.entryList({info.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
}

}  // namespace examora
