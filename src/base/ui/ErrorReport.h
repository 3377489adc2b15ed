#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace examora::ui {

// The application's default error report: an error that reaches a window's handler is shown to the user
// in a plain message dialog, and the program goes on with what was done before the error.
void reportError(const QString& text);

// Tests replace the dialog so that nothing blocks; an empty handler restores it.
void setErrorReportHandler(std::function<void(const QString&)> handler);

// The text shown for an exception.
QString errorText(const std::exception& e);

// Runs a handler's body; an exception is reported and false returned.
template <typename F>
bool guarded(F&& body) {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        reportError(errorText(e));
    }
    return false;
}

}  // namespace examora::ui
