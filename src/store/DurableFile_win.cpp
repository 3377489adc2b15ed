// The durable-file calls on Windows.

#include "DbError.h"
#include "DurableFile.h"
#include "DurableFile_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <io.h>
#include <windows.h>

namespace examora {

using durable::shown;

namespace {

// The returned pointer points into `keep`'s buffer, so `keep` must outlive its use. Each caller
// passes a local that lives until the Windows call returns.
const wchar_t* nativePath(const QString& path, QString& keep) {
    keep = QDir::toNativeSeparators(path);
    return reinterpret_cast<const wchar_t*>(keep.utf16());
}

}  // namespace

bool syncOpenFile(QFile& file) {
    if (durable::faultNow() || !file.flush()) return false;
    // _get_osfhandle turns the C runtime descriptor that QFile::handle gives into the Win32 handle
    // that FlushFileBuffers takes.
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())));
}

void renameDurably(const QString& from, const QString& to) {
    QString a, b;
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk, so
    // unlike on POSIX no folder sync follows. GetLastError's code is stored in the errno slot.
    if (!MoveFileExW(nativePath(from, a), nativePath(to, b), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw DbError(QStringLiteral("无法替换文件 %1").arg(shown(to)), SQLITE_CANTOPEN, int(GetLastError()));
}

Qt::CaseSensitivity fileNameCase() { return Qt::CaseInsensitive; }

bool sameFile(const QString& a, const QString& b) {
    struct Identity {
        DWORD volume = 0, high = 0, low = 0;
        bool known = false;
    };
    auto identity = [](const QString& path) {
        Identity id;
        QString keep;
        // Access 0 with FILE_FLAG_BACKUP_SEMANTICS opens folders as well as files. Sharing every
        // mode keeps the open from clashing with a bank another handle holds.
        const HANDLE h = CreateFileW(nativePath(path, keep), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return id;
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(h, &info))
            id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, true};
        CloseHandle(h);
        return id;
    };
    const Identity x = identity(a), y = identity(b);
    // The volume serial number plus the file index identify one file, however the path is spelled
    // or linked.
    if (x.known && y.known) return x.volume == y.volume && x.high == y.high && x.low == y.low;
    // When either file cannot be opened, canonical paths are compared ignoring case. A path to no
    // file yields an empty canonical path, so the result is false.
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca.compare(cb, Qt::CaseInsensitive) == 0;
}

// Windows locks are not tied to a descriptor: the bank is read as any file.
void copyHeldBankInto(const QString& bankPath, QFile& out) {
    copyInto(bankPath, out);
    if (!syncOpenFile(out)) throw DbError(QStringLiteral("无法写入 %1：磁盘已满或不可写").arg(shown(out.fileName())));
}

}  // namespace examora
