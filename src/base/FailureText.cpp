/*
 * Sorts failures into the few causes the candidate can act on, and words them. Bank errors go by
 * their SQLite result code, with the system's error code deciding only where the engine says the
 * file itself failed; other exceptions go by errno, and NetworkError by its type. failureText
 * turns a cause into a Chinese message, naming the bank file or its folder where one is given.
 * failureLogLine builds the English diagnostic line from the class, the cause, the codes and the
 * whole message.
 */
#include "FailureText.h"

#include "ErrorTrace.h"
#include "store/DbError.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace examora::base {

namespace {

// The errno behind an exception, 0 when there is none. A bank error gives its recorded one; a
// system_error gives its value only when its category is generic or system, and values of any
// other category are ignored.
int errnoOf(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->systemErrno();
    if (const auto* sys = dynamic_cast<const std::system_error*>(&e)) {
        const std::error_category& category = sys->code().category();
        if (category == std::generic_category() || category == std::system_category()) return sys->code().value();
    }
    return 0;
}

}  // namespace

// Zero and any unlisted errno map to Other; EDQUOT, ETXTBSY and EHOSTDOWN are matched only where
// the platform defines them.
FailureCause causeOfErrno(int systemErrno) {
    switch (systemErrno) {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG:
            return FailureCause::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return FailureCause::NoPermission;
        case EBUSY:
#ifdef ETXTBSY
        case ETXTBSY:
#endif
        case EWOULDBLOCK:
            return FailureCause::Busy;
        case ENETDOWN:
        case ENETUNREACH:
        case ENETRESET:
#ifdef EHOSTDOWN
        case EHOSTDOWN:
#endif
        case EHOSTUNREACH:
        case ECONNREFUSED:
        case ECONNRESET:
        case ECONNABORTED:
        case ETIMEDOUT:
            return FailureCause::Network;
        default:
            return FailureCause::Other;
    }
}

// The codes are compared as plain numbers, so no Windows header is needed and this builds on every
// platform; any unlisted code is Other.
FailureCause causeOfWindowsError(int code) {
    switch (code) {
        case 39:   // ERROR_HANDLE_DISK_FULL
        case 112:  // ERROR_DISK_FULL
            return FailureCause::DiskFull;
        case 5:     // ERROR_ACCESS_DENIED
        case 19:    // ERROR_WRITE_PROTECT
        case 1920:  // ERROR_CANT_ACCESS_FILE
            return FailureCause::NoPermission;
        case 32:    // ERROR_SHARING_VIOLATION
        case 33:    // ERROR_LOCK_VIOLATION
        case 1224:  // ERROR_USER_MAPPED_FILE
            return FailureCause::Busy;
        case 51:    // ERROR_REM_NOT_LIST
        case 53:    // ERROR_BAD_NETPATH
        case 64:    // ERROR_NETNAME_DELETED
        case 1231:  // ERROR_NETWORK_UNREACHABLE
            return FailureCause::Network;
        default:
            return FailureCause::Other;
    }
}

FailureCause causeOfSqliteCode(int sqliteCode, int systemErrno) {
    // Masking with 0xff reduces an extended result code to its primary code: SQLITE_IOERR_WRITE
    // (3<<8 | 10 = 778) becomes SQLITE_IOERR (10).
    switch (sqliteCode & 0xff) {
        case SQLITE_FULL:
            return FailureCause::DiskFull;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return FailureCause::NoPermission;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
            return FailureCause::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return FailureCause::Busy;
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
            // The file itself failed: the system says why.
            if (sqliteCode == SQLITE_IOERR_NOMEM) return FailureCause::Other;
            // Only this case lets the system's code decide. The platform's file supplies
            // causeOfSystemError, so the same number is read as an errno on POSIX and as a
            // GetLastError code on Windows.
            return causeOfSystemError(systemErrno);
        default:
            return FailureCause::Other;
    }
}

FailureCause failureCause(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return causeOfSqliteCode(db->sqliteCode(), db->systemErrno());
    // Checked after DbError and before errno, so a NetworkError is Network even though it carries
    // no errno.
    if (dynamic_cast<const NetworkError*>(&e)) return FailureCause::Network;
    return causeOfErrno(errnoOf(e));
}

QString failureText(FailureCause cause, const QString& file) {
    // The disk-full text names the bank's folder, the permission text names the file itself, and
    // the damaged text pads the file with spaces only when one is given. The busy and network
    // texts name no file.
    const QString shown = QDir::toNativeSeparators(file);
    switch (cause) {
        case FailureCause::DiskFull:
            if (file.isEmpty()) return QStringLiteral("磁盘空间不足，刚才的操作没有完成。请清理磁盘，腾出空间后再试。");
            return QStringLiteral("磁盘空间不足，刚才的操作没有完成。请清理题库所在的磁盘（%1），腾出空间后再试。")
                .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
        case FailureCause::NoPermission:
            if (file.isEmpty())
                return QStringLiteral(
                    "没有写入权限，刚才的操作没有完成。请确认文件不是只读的、当前用户可以修改它，然后再试。");
            return QStringLiteral(
                       "没有写入题库的权限，刚才的操作没有完成。请确认题库文件 %1 "
                       "不是只读的、当前用户可以修改它，然后再试。")
                .arg(shown);
        case FailureCause::Damaged:
            return QStringLiteral(
                       "题库文件%1已损坏，或不是本程序的题库。请用首页的“数据恢复”恢复您的备份，或重新安装本程序。")
                .arg(file.isEmpty() ? QString() : QStringLiteral(" ") + shown + QStringLiteral(" "));
        case FailureCause::Busy:
            return QStringLiteral(
                "题库正被另一个程序使用，刚才的操作没有完成。请关闭其他正在使用题库的程序，稍后再试。");
        case FailureCause::Network:
            return QStringLiteral("网络连接失败，请检查网络连接后再试。");
        case FailureCause::Other:
            break;
    }
    // Other falls through to this general retry message, and so does any value outside the enum.
    return QStringLiteral("操作失败，请再试一次；如果仍然失败，请重新启动本程序。");
}

QString failureText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e)) {
        // A user text set on the bank error is shown instead of the cause text. Only bank errors
        // supply a file for the message; any other exception gets the text without one.
        if (!db->userText().isEmpty()) return db->userText();
        return failureText(failureCause(e), db->file());
    }
    return failureText(failureCause(e));
}

QString causeName(FailureCause cause) {
    switch (cause) {
        case FailureCause::DiskFull:
            return QStringLiteral("disk full");
        case FailureCause::NoPermission:
            return QStringLiteral("no permission");
        case FailureCause::Damaged:
            return QStringLiteral("damaged bank");
        case FailureCause::Busy:
            return QStringLiteral("bank busy");
        case FailureCause::Network:
            return QStringLiteral("network");
        case FailureCause::Other:
            break;
    }
    return QStringLiteral("other");
}

QString failureLogLine(const std::exception& e, const QString& context) {
    QStringList codes;
    // The SQLite part appears only for a nonzero code, with sqlite3_errstr's English meaning
    // beside the number.
    if (const auto* db = dynamic_cast<const DbError*>(&e); db && db->sqliteCode() != 0)
        codes << QStringLiteral("sqlite %1 %2")
                     .arg(db->sqliteCode())
                     .arg(QString::fromUtf8(sqlite3_errstr(db->sqliteCode())));
    // strerror's text is in the local 8-bit encoding, hence fromLocal8Bit. A bank error can show
    // both parts, for example "(sqlite 10 …, errno 28 …)".
    if (const int n = errnoOf(e); n != 0)
        codes << QStringLiteral("errno %1 %2").arg(n).arg(QString::fromLocal8Bit(std::strerror(n)));
    QString message = exceptionText(e);
    // "\r\n" is replaced before the lone '\n', so no stray '\r' is left. Every line break becomes
    // " / ", keeping the entry on one log line.
    message.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    message.replace(QLatin1Char('\n'), QStringLiteral(" / "));
    // An empty context drops the leading "context: ", so the line starts at the bracketed class.
    QString line = context.isEmpty() ? QString() : context + QStringLiteral(": ");
    line += QStringLiteral("[%1] %2").arg(exceptionClass(e), causeName(failureCause(e)));
    if (!codes.isEmpty()) line += QStringLiteral(" (") + codes.join(QStringLiteral(", ")) + QLatin1Char(')');
    return line + QLatin1Char(' ') + message;
}

}  // namespace examora::base
