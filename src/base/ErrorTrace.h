#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <source_location>

namespace examora::base {

// The text of an exception: a bank error's own message, otherwise what() read as UTF-8 (the program's own
// errors carry UTF-8 text, and the library's are ASCII).
QString exceptionText(const std::exception& e);
// The exception's class name, readable: it tells apart failures whose texts look alike.
QString exceptionClass(const std::exception& e);

// Where a call was made, for a log line: "File.cpp:123 (function)".
QString sourceContext(const std::source_location& where);

// Logs a caught exception at warning level, with what was being done when it was caught, before the caller
// turns it into a message (or into nothing): "«context»: [«class»] «cause» (…) «text»" (see failureLogLine).
// Warnings reach the daily log through the program's log handler.
void logCaught(const QLoggingCategory& category, const QString& context, const std::exception& e);

}  // namespace examora::base
