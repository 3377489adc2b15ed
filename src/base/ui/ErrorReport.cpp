#include "ErrorReport.h"

#include <QApplication>
#include <QMessageBox>

namespace examora::ui {

namespace {
std::function<void(const QString&)>& handler() {
    static std::function<void(const QString&)> h;
    return h;
}
}  // namespace

void reportError(const QString& text) {
    if (handler()) {
        handler()(text);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
}

void setErrorReportHandler(std::function<void(const QString&)> h) { handler() = std::move(h); }

QString errorText(const std::exception& e) { return base::exceptionText(e); }

}  // namespace examora::ui
