#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace examora::ui {

// Where failures reach the windows. A failure caught in a window's handler is written to the daily log in
// full (where it was caught, its cause, the engine's message and the statement), and the candidate reads what
// went wrong and what to do, in Chinese, in the program's own box. The box belongs to the window the failure
// came from (`origin`; without one, the window the candidate is using), so it stands in front of that window
// even when it fills the screen. The program then goes on with what was done before the failure.
void reportFailure(const std::exception& e, QWidget* origin = nullptr, const QString& context = {});

// A text written for the candidate, in the same box.
void reportError(const QString& text, QWidget* origin = nullptr);

// Tests take the texts instead of the box, so that nothing blocks; an empty handler restores the box.
void setErrorReportHandler(std::function<void(const QString&)> handler);

// The window a report from `origin` belongs to: origin's own window while it is on screen, else the active
// modal window, else the active window; null when there is none.
QWidget* reportOwner(QWidget* origin);

// What the candidate reads for an exception.
QString errorText(const std::exception& e);

// Runs a handler's body; an exception is reported (see reportFailure) and false returned.
template <typename F>
bool guarded(QWidget* origin, F&& body) {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        reportFailure(e, origin);
    }
    return false;
}

template <typename F>
bool guarded(F&& body) {
    return guarded(nullptr, std::forward<F>(body));
}

}  // namespace examora::ui
