#pragma once

#include "base/ErrorTrace.h"

#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <functional>
#include <source_location>

namespace examora::ui {

// The application's default error report: an error that reaches a window's handler is shown to the user
// in a plain message dialog, and the program goes on with what was done before the error.
void reportError(const QString& text);

// Tests replace the dialog so that nothing blocks; an empty handler restores it.
void setErrorReportHandler(std::function<void(const QString&)> handler);

// The text shown for an exception.
QString errorText(const std::exception& e);

// Runs a handler's body; an exception is logged in the caller's category, with the place of the call, then
// reported, and false returned.
template <typename F>
bool guarded(const QLoggingCategory& category, F&& body,
             const std::source_location& where = std::source_location::current()) {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        base::logCaught(category, base::sourceContext(where), e);
        reportError(errorText(e));
    }
    return false;
}

}  // namespace examora::ui
