#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace examora::base {

// What a failure means for the candidate: what went wrong, said so that they know what to do about it.
enum class FailureCause { DiskFull, NoPermission, Damaged, Busy, Network, Other };

// A failure to reach a remote address or server; `detail` is the library's own text, kept for the log.
class NetworkError : public std::runtime_error {
public:
    explicit NetworkError(const QString& detail) : std::runtime_error(detail.toStdString()) {}
};

// The cause behind an engine result code (extended codes included) and the system's errno of the failed call.
// The errno only counts where the engine says the file itself failed (cannot open, I/O error).
FailureCause causeOfSqliteCode(int sqliteCode, int systemErrno = 0);
// The cause behind a system errno, for failures of files and connections.
FailureCause causeOfErrno(int systemErrno);
// The cause behind a Windows system error code (GetLastError), which is what the engine reports as the system's
// error on Windows: the same causes as the POSIX errno values.
FailureCause causeOfWindowsError(int code);
// The cause behind the system's own error code of a failed call as the engine reports it: errno, or GetLastError()
// on Windows (FailureText_posix.cpp, FailureText_win.cpp).
FailureCause causeOfSystemError(int code);
// The cause of a caught exception: bank errors by their codes, system errors by errno, network errors.
FailureCause failureCause(const std::exception& e);

// The text for a cause, in Chinese; `file`, when given, is named where it helps (the bank, its folder).
QString failureText(FailureCause cause, const QString& file = {});
// What the candidate reads about a caught exception: a text the program wrote for the candidate as it is,
// otherwise the text of its cause. Never the engine's message or a statement.
QString failureText(const std::exception& e);

// The log line of a caught exception (base::logCaught writes it): where it was caught, its class, its cause,
// the engine's code and the errno with their meanings, and its whole message (the engine's message, the file
// and the statement), on one line: "«context»: [«class»] «cause» (…) «message»".
QString failureLogLine(const std::exception& e, const QString& context);

// A short English name of the cause, as the log writes it.
QString causeName(FailureCause cause);

}  // namespace examora::base
