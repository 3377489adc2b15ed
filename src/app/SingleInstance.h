#pragma once

#include <QString>

namespace examora::app {

// Lets one copy of the program run at a time. The lock belongs to the process: the system drops it when the
// process ends, however it ends, so a crashed copy never blocks the next start.
class SingleInstance final {
public:
    explicit SingleInstance(const QString& name = QStringLiteral("QL_MUTEX"));
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // True when this copy may run: no other live process holds the lock. A failure to make the lock at all
    // lets the copy run.
    bool tryAcquire();

    // Where the lock lives on this system (a file on POSIX systems).
    QString lockPath() const;

private:
    QString m_name;
#ifdef Q_OS_WIN
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

}  // namespace examora::app
