#pragma once

#include <QString>
#include <QtGlobal>

namespace examora::app {

// Lets one copy of the program run at a time. The lock belongs to the process: the system drops it when the
// process ends, however it ends, so a crashed copy never blocks the next start. The lock itself is the platform's
// own (SingleInstance_posix.cpp, SingleInstance_win.cpp).
class SingleInstance final {
public:
    explicit SingleInstance(const QString& name = QStringLiteral("QL_MUTEX")) : m_name(name) {}
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // True when this copy may run: no other live process holds the lock. A failure to make the lock at all
    // lets the copy run.
    bool tryAcquire();

    // Where the lock lives on this system (a file on POSIX systems, the mutex's name on Windows).
    QString lockPath() const;

private:
    QString m_name;
    // The lock while held: the lock file's descriptor, or the mutex's handle; kNoLock while none is held.
    static constexpr qintptr kNoLock = -1;
    qintptr m_lock = kNoLock;
};

}  // namespace examora::app
