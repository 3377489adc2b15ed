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
    // Built here rather than through the static getters, only to give the dialog a window role: its title comes
    // from Qt and follows the translation loaded, the role stays the same for whatever drives the program from
    // outside.
    QFileDialog dialog(parent, {}, request.save ? request.defaultName : QString(), qtFilter(request.filter));
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setWindowRole(kSaveFileRole);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setWindowRole(kOpenFileRole);
    }
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

}  // namespace examora::ui
