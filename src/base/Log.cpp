/*
 * Keeps the log's folder and clock in one mutex-guarded static, and appends each line to that
 * day's file. writeLog reads the clock once, so the stamp on a line and the file it lands in agree
 * even across midnight. Until setFolder is called the folder is empty, and lines go to a "log/"
 * folder relative to the working directory.
 */
#include "Log.h"

#include <QDir>
#include <QFile>
#include <QMutex>

namespace examora::base {

namespace {

struct LogState {
    QMutex mutex;
    QString folder;
    Log::Clock clock;
};

// A function-local static exists from its first use, whatever order the other statics are
// initialised in.
LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void Log::setFolder(const QString& appFolder) {
    QMutexLocker lock(&state().mutex);
    QString f = QDir::fromNativeSeparators(appFolder);
    // The folder is kept with a trailing '/', so "C:\app" becomes "C:/app/". An empty folder stays
    // empty rather than becoming "/".
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    state().folder = f;
}

QString Log::folder() {
    QMutexLocker lock(&state().mutex);
    return state().folder;
}

void Log::setClock(Clock clock) {
    QMutexLocker lock(&state().mutex);
    state().clock = std::move(clock);
}

QDateTime Log::now() {
    Clock clock;
    {
        QMutexLocker lock(&state().mutex);
        // The clock is copied out under the lock and called after it is released, so a slow clock,
        // or one that calls back into Log, does not block or deadlock other callers.
        clock = state().clock;
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

QString Log::pathFor(const QDateTime& when) {
    return folder() + QStringLiteral("log/") + when.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("Log.txt");
}

QString Log::formatLine(const QDateTime& when, const QString& message) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") + message;
}

void writeLog(const QString& message) {
    const QDateTime when = Log::now();
    const QString path = Log::pathFor(when);
    // The log folder ships with the program, but a missing one is made rather than losing the line.
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw LogError(QStringLiteral("I/O error: cannot open %1: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString())
                           .toStdString());
    }
    // The system's narrow code page, as the rest of the system's text files.
    const QByteArray bytes = (Log::formatLine(when, message) + QStringLiteral("\r\n")).toLocal8Bit();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        throw LogError(QStringLiteral("I/O error: cannot write %1: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString())
                           .toStdString());
    }
}

}  // namespace examora::base
