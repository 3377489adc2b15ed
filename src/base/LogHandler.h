#pragma once

#include <QString>
#include <QtGlobal>

namespace examora::base {

// Qt's messages of warning level and worse are written to the daily log as well as passed on to the handler
// that was in place before (stderr by default), so a failure the user never sees still leaves a trace.
// Nothing is written to the file while the log has no folder (Log::setFolder), and a log that cannot be
// written never turns a message into an error of its own. Installing twice has no further effect.
void installLogHandler();
// Puts back the handler that was in place before installLogHandler.
void removeLogHandler();

// The text of the log line for a message: its level, its category (unless it is the default one) and the
// message, on one line.
QString logHandlerLine(QtMsgType type, const char* category, const QString& message);

}  // namespace examora::base
