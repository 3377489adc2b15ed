#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <stdexcept>

namespace examora::base {

// The program's one diagnostic channel: time-stamped lines appended to a daily file "log/«yyyy-MM-dd»Log.txt"
// in the application folder.
class Log final {
public:
    using Clock = std::function<QDateTime()>;

    // Where the log lives and which clock stamps it (the system clock unless a test sets another).
    static void setFolder(const QString& appFolder);
    static QString folder();
    static void setClock(Clock clock);
    static QDateTime now();

    // The path of the file a line written at `when` goes to.
    static QString pathFor(const QDateTime& when);
    // The line as written, without its line break.
    static QString formatLine(const QDateTime& when, const QString& message);
};

class LogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Appends one line to today's log file. A missing log folder is created; a file that cannot be written
// throws LogError.
void writeLog(const QString& message);

}  // namespace examora::base
