/*
 * Registers a SQLite VFS that forwards file calls to the system layer and can fail writes with
 * SQLITE_FULL and syncs with SQLITE_IOERR_FSYNC, then creates the cipher layer on top of it as the
 * default. SQLite allocates one FaultFile wrapper per open file, with the real file stored right
 * behind it; xOpen fills that in, and the per-method functions unwrap it. Armed state lives in
 * atomics: arm() resets the counter and sets the target and mode, and each write or sync consults
 * shouldFail(). install() must run before the connections it should affect are opened.
 */
#include "FaultVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <new>

namespace examora::test {

namespace {

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
std::atomic<int> g_count{0};
std::atomic<int> g_failAt{0};
std::atomic<int> g_mode{0};
std::atomic<bool> g_fired{false};

struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;  // follows this struct in the same allocation
};

sqlite3_io_methods g_io;

// Counts only while armed. With arm(3, Once), calls 1 and 2 pass, 3 fails and 4 onward pass; with
// FromThenOn, call 3 and every later one fail. While off, the counter stays where it was.
bool shouldFail() {
    if (g_mode.load() == int(FaultVfs::Mode::Off)) return false;
    const int n = ++g_count;
    const int at = g_failAt.load();
    const bool fail = g_mode.load() == int(FaultVfs::Mode::Once) ? n == at : n >= at;
    if (fail) g_fired = true;
    return fail;
}

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int xClose(sqlite3_file* f) { return real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK; }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), p, n, o); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    if (shouldFail()) return SQLITE_FULL;
    return real(f)->pMethods->xWrite(real(f), p, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); }
int xSync(sqlite3_file* f, int flags) {
    if (shouldFail()) return SQLITE_IOERR_FSYNC;
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int xFileControl(sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* ff = reinterpret_cast<FaultFile*>(f);
    // Room for the real file follows the wrapper because install() enlarged szOsFile. Zeroing it
    // leaves pMethods null if the real open does not set it.
    ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
    std::memset(ff->real, 0, static_cast<size_t>(g_real->szOsFile));
    const int rc = g_real->xOpen(g_real, name, ff->real, flags, outFlags);
    // The wrapper gets methods only when the real file has them, and SQLite calls xClose only on a
    // file with methods set.
    f->pMethods = ff->real->pMethods ? &g_io : nullptr;
    return rc;
}

}  // namespace

void FaultVfs::install() {
    // Repeated calls return at once.
    if (g_real) return;
    g_real = sqlite3_vfs_find(nullptr);
    // Below the cipher layer: find the plain system layer the encryption sits on.
    if (sqlite3_vfs* unix = sqlite3_vfs_find("unix")) g_real = unix;
    // Version 1 with the six later slots null, so no shared-memory or memory-mapped methods are
    // offered.
    g_io = {1,
            xClose,
            xRead,
            xWrite,
            xTruncate,
            xSync,
            xFileSize,
            xLock,
            xUnlock,
            xCheckReservedLock,
            xFileControl,
            xSectorSize,
            xDeviceCharacteristics,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr};
    // Copying the real VFS keeps its other entry points, such as delete and access, going straight
    // to it; only the name, file size, xOpen and link change.
    g_vfs = *g_real;
    g_vfs.zName = "examora-faulty";
    g_vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_real->szOsFile;
    g_vfs.xOpen = xOpen;
    g_vfs.pNext = nullptr;
    // Registered without being made the default.
    sqlite3_vfs_register(&g_vfs, 0);
    // The cipher layer on top of it, made the default.
    sqlite3mc_vfs_create("examora-faulty", 1);
}

void FaultVfs::arm(int n, Mode mode) {
    g_count = 0;
    g_fired = false;
    g_failAt = n;
    g_mode = int(mode);
}

void FaultVfs::disarm() { g_mode = int(Mode::Off); }
int FaultVfs::operations() { return g_count.load(); }
bool FaultVfs::fired() { return g_fired.load(); }

}  // namespace examora::test
