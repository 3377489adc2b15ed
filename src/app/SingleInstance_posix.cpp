#include "SingleInstance.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace examora::app {

SingleInstance::~SingleInstance() {
    if (m_lock != kNoLock) ::close(static_cast<int>(m_lock));  // closing the descriptor drops the lock
}

QString SingleInstance::lockPath() const {
    // One lock per user, as a named mutex is per session.
    return QDir::tempPath() + QLatin1Char('/') + m_name + QLatin1Char('-') + QString::number(::getuid()) +
           QStringLiteral(".lock");
}

bool SingleInstance::tryAcquire() {
    const QByteArray path = QFile::encodeName(lockPath());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    m_lock = fd;
    return true;
}

}  // namespace examora::app
