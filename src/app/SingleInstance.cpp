/*
 * Keeps a single running copy by holding a per-name lock for the process's lifetime. On Windows,
 * tryAcquire creates a named mutex. On other systems, it opens a per-user lock file under the temp
 * folder and takes a non-blocking exclusive flock. The destructor closes the handle or descriptor,
 * which drops the lock.
 */
#include "SingleInstance.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace examora::app {

SingleInstance::SingleInstance(const QString& name) : m_name(name) {}

SingleInstance::~SingleInstance() {
#ifdef Q_OS_WIN
    if (m_handle) CloseHandle(static_cast<HANDLE>(m_handle));
#else
    if (m_fd >= 0) ::close(m_fd);  // closing the descriptor drops the lock
#endif
}

QString SingleInstance::lockPath() const {
#ifdef Q_OS_WIN
    return m_name;
#else
    // One lock per user, as a named mutex is per session.
    return QDir::tempPath() + QLatin1Char('/') + m_name + QLatin1Char('-') + QString::number(::getuid()) +
           QStringLiteral(".lock");
#endif
}

bool SingleInstance::tryAcquire() {
#ifdef Q_OS_WIN
    HANDLE h = CreateMutexW(nullptr, TRUE, reinterpret_cast<LPCWSTR>(m_name.utf16()));
    // ERROR_ALREADY_EXISTS means another process already made the mutex, so this copy should not
    // run.
    const bool existed = h && GetLastError() == ERROR_ALREADY_EXISTS;
    // Ownership is released at once. Keeping the handle open is what keeps the mutex name in
    // existence.
    if (h) ReleaseMutex(h);
    m_handle = h;
    return !existed;
#else
    const QByteArray path = QFile::encodeName(lockPath());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // When the lock file cannot be opened at all, the copy is allowed to run.
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Only EWOULDBLOCK means another process holds the lock. Any other flock failure lets this
        // copy run without a lock.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    m_fd = fd;
    return true;
#endif
}

}  // namespace examora::app
