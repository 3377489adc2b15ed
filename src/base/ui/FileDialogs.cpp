#include "FileDialogs.h"

#include <QFileDialog>

namespace examora::ui {

namespace {
FileDialogHook& hook() {
    static FileDialogHook h;
    return h;
}
}  // namespace

void setFileDialogHook(FileDialogHook h) { hook() = std::move(h); }

QString qtFilter(const QString& filter) {
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0) return filter;
    return filter.left(bar) + QStringLiteral(" (") + filter.mid(bar + 1) + QLatin1Char(')');
}

QString chooseFile(QWidget* parent, const FileRequest& request) {
    if (hook()) return hook()(request);
    if (request.save)
        return QFileDialog::getSaveFileName(parent, {}, request.defaultName, qtFilter(request.filter));
    return QFileDialog::getOpenFileName(parent, {}, {}, qtFilter(request.filter));
}

}  // namespace examora::ui
