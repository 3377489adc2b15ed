/*
 * Holds a named mutex for the process's life. tryAcquire creates or opens it and releases
 * ownership at once, but keeps the handle so the name persists; ERROR_ALREADY_EXISTS means another
 * copy got there first.
 */
#include "SingleInstance.h"

#include <windows.h>

namespace examora::app {

SingleInstance::~SingleInstance() {
    if (m_lock != kNoLock) CloseHandle(reinterpret_cast<HANDLE>(m_lock));  // the last handle closed drops the mutex
}

QString SingleInstance::lockPath() const { return m_name; }

bool SingleInstance::tryAcquire() {
    HANDLE h = CreateMutexW(nullptr, TRUE, reinterpret_cast<LPCWSTR>(m_name.utf16()));
    if (!h) return true;
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    ReleaseMutex(h);
    m_lock = reinterpret_cast<qintptr>(h);
    return !existed;
}

}  // namespace examora::app
