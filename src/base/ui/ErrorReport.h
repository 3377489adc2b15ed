#pragma once

#include "base/ErrorTrace.h"

#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <functional>
#include <source_location>

class QWidget;

namespace examora::ui {

// Where failures reach the windows. A failure caught in a window's handler is logged in full in the caller's
// category (where it was caught, its cause, the engine's message and the statement; see base::logCaught), and
// the candidate reads what went wrong and what to do, in Chinese, in the program's own box. The box belongs to
// the window the failure came from (`origin`; without one, the window the candidate is using), so it stands in
// front of that window even when it fills the screen. The program then goes on with what was done before.
void reportFailure(const QLoggingCategory& category, const std::exception& e, QWidget* origin = nullptr,
                   const QString& context = {});

// A text written for the candidate, in the same box.
void reportError(const QString& text, QWidget* origin = nullptr);

// Tests take the texts instead of the box, so that nothing blocks; an empty handler restores the box.
void setErrorReportHandler(std::function<void(const QString&)> handler);

// The window a report from `origin` belongs to: origin's own window while it is on screen, else the active
// modal window, else the active window; null when there is none.
QWidget* reportOwner(QWidget* origin);

// What the candidate reads for an exception (base::failureText).
QString errorText(const std::exception& e);

// Runs a handler's body; an exception is reported (see reportFailure) in the caller's category, with the place
// of the call as its context, in front of `origin`'s window, and false returned.
template <typename F>
bool guarded(const QLoggingCategory& category, QWidget* origin, F&& body,
             const std::source_location& where = std::source_location::current()) {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        reportFailure(category, e, origin, base::sourceContext(where));
    }
    return false;
}

// The same for a body that belongs to no window in particular: the box stands in front of the window in use.
template <typename F>
bool guarded(const QLoggingCategory& category, F&& body,
             const std::source_location& where = std::source_location::current()) {
    return guarded(category, static_cast<QWidget*>(nullptr), std::forward<F>(body), where);
}

}  // namespace examora::ui
