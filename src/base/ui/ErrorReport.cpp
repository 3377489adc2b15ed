/*
 * Sends failure reports either to a handler set by tests or to the program's info box, and chooses
 * the window that owns the box. reportFailure logs the exception in full and then passes its
 * candidate text to reportError, the path every report ends on.
 */
#include "ErrorReport.h"

#include "MessageBox.h"
#include "base/FailureText.h"

#include <QApplication>
#include <QWidget>

namespace examora::ui {

namespace {
std::function<void(const QString&)>& handler() {
    static std::function<void(const QString&)> h;
    return h;
}
}  // namespace

// A hidden origin window does not own the box; the choice falls back to the active modal widget,
// then to the active window, which may be null.
QWidget* reportOwner(QWidget* origin) {
    if (origin) {
        QWidget* window = origin->window();
        if (window->isVisible()) return window;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

void reportError(const QString& text, QWidget* origin) {
    // With a handler set, no box is shown and no owner is looked up.
    if (handler()) {
        handler()(text);
        return;
    }
    showInfo(text, reportOwner(origin));
}

void reportFailure(const QLoggingCategory& category, const std::exception& e, QWidget* origin, const QString& context) {
    QString where = context;
    // Without a context, the origin window's object name serves as the place in the log line.
    if (where.isEmpty() && origin) where = origin->window()->objectName();
    base::logCaught(category, where, e);
    reportError(base::failureText(e), origin);
}

void setErrorReportHandler(std::function<void(const QString&)> h) { handler() = std::move(h); }

QString errorText(const std::exception& e) { return base::failureText(e); }

}  // namespace examora::ui
