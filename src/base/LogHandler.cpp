#include "LogHandler.h"

#include "Log.h"

#include <QMutex>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace examora::base {

namespace {

QMutex& handlerMutex() {
    static QMutex m;
    return m;
}

std::atomic<QtMessageHandler> previousHandler{nullptr};
bool installed = false;  // guarded by handlerMutex

// A message raised while its own log line is being written (by the file system, say) goes to stderr only.
thread_local bool writing = false;

// Without a desktop (the tests, a build machine) the platform plugin and the browser engine report what they
// cannot do there. Those notices are no failure of the program and would bury the lines that are.
bool headlessNotice(const QString& message) {
    static const bool headless = [] {
        const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
        return platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal"));
    }();
    return headless && (message.startsWith(QLatin1String("This plugin does not support ")) ||
                        message.contains(QLatin1String("OpenGL context creation failed")) ||
                        message.startsWith(QLatin1String("No suitable graphics backend found")));
}

const char* levelName(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return "debug";
        case QtInfoMsg:
            return "info";
        case QtWarningMsg:
            return "warning";
        case QtCriticalMsg:
            return "critical";
        case QtFatalMsg:
            return "fatal";
    }
    return "message";
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && !writing && !Log::folder().isEmpty() && !headlessNotice(message)) {
        writing = true;
        try {
            QMutexLocker lock(&handlerMutex());
            writeLog(logHandlerLine(type, context.category, message));
        } catch (const std::exception& e) {
            // The log is the place failures are reported to; stderr is all that is left.
            std::fprintf(stderr, "examora: log not written: %s\n", e.what());
        }
        writing = false;
    }
    if (const QtMessageHandler previous = previousHandler.load()) {
        previous(type, context, message);
    } else {
        const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
        std::fprintf(stderr, "%s\n", text.constData());
    }
}

}  // namespace

QString logHandlerLine(QtMsgType type, const char* category, const QString& message) {
    QString line = QString::fromLatin1(levelName(type));
    if (category && *category && std::strcmp(category, "default") != 0) {
        line += QLatin1Char(' ');
        line += QString::fromUtf8(category);
    }
    line += QStringLiteral(": ");
    // One message, one line: the daily log is read line by line.
    QString text = message.trimmed();
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    text.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    text.replace(QLatin1Char('\r'), QStringLiteral(" | "));
    return line + text;
}

void installLogHandler() {
    QMutexLocker lock(&handlerMutex());
    if (installed) return;
    previousHandler = qInstallMessageHandler(handleMessage);
    installed = true;
}

void removeLogHandler() {
    QMutexLocker lock(&handlerMutex());
    if (!installed) return;
    qInstallMessageHandler(previousHandler.exchange(nullptr));
    installed = false;
}

}  // namespace examora::base
