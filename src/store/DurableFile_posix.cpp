// The durable-file calls on POSIX systems.

#include "DbError.h"
#include "DurableFile.h"
#include "DurableFile_p.h"

#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace examora {

using durable::shown;

namespace {

// A read descriptor of the bank that stays open for the rest of the run. Closing any descriptor of a file drops
// every POSIX lock this process holds on it, the SQLite connections' locks included, so a descriptor of a file that
// a connection may have open is never closed; only one whose file has since been replaced is.
int heldReadDescriptor(const QString& path) {
    struct Held {
        dev_t dev;
        ino_t ino;
        int fd;
    };
    static QVector<Held> held;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    for (auto it = held.begin(); it != held.end();) {
        struct stat now {};
        if (it->dev == st.st_dev && it->ino == st.st_ino) return it->fd;
        if (::fstat(it->fd, &now) == 0 && now.st_nlink == 0) {
            ::close(it->fd);
            it = held.erase(it);
        } else {
            ++it;
        }
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) held.push_back({st.st_dev, st.st_ino, fd});
    return fd;
}

}  // namespace

bool syncOpenFile(QFile& file) {
    if (durable::faultNow() || !file.flush()) return false;
    return ::fsync(file.handle()) == 0;
}

void renameDurably(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw DbError(QStringLiteral("无法替换文件 %1").arg(shown(to)), SQLITE_CANTOPEN, errno);
    // The rename itself reaches the disk with its folder.
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

Qt::CaseSensitivity fileNameCase() { return Qt::CaseSensitive; }

bool sameFile(const QString& a, const QString& b) {
    struct stat x {
    }, y{};
    if (::stat(QFile::encodeName(a).constData(), &x) != 0 || ::stat(QFile::encodeName(b).constData(), &y) != 0)
        return false;
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void copyHeldBankInto(const QString& bankPath, QFile& out) {
    const int fd = heldReadDescriptor(bankPath);
    if (fd < 0) throw DbError(QStringLiteral("无法读取 %1").arg(shown(bankPath)), SQLITE_CANTOPEN, errno);
    QByteArray buffer(durable::kCopyChunk, Qt::Uninitialized);
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, buffer.data(), durable::kCopyChunk, offset);
        if (n < 0) throw DbError(QStringLiteral("无法读取 %1").arg(shown(bankPath)), SQLITE_IOERR, errno);
        if (n == 0) break;
        durable::writeChunk(out, buffer.constData(), n);
        offset += n;
    }
    if (!syncOpenFile(out)) throw DbError(QStringLiteral("无法写入 %1：磁盘已满或不可写").arg(shown(out.fileName())));
}

}  // namespace examora
