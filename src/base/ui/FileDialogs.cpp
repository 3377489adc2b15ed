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
    // Elsewhere "*.*" asks for a dot, which the default backup name does not have.
    QStringList patterns = filter.mid(bar + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) {
        if (p.trimmed() == QLatin1String("*.*")) p = QStringLiteral("*");
    }
    return filter.left(bar) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, const FileRequest& request) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    // The description alone, as the windows give it; the pattern behind it is not shown.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilter(qtFilter(request.filter));
    // A window role that stays the same whatever the language of the title, for what drives the program from
    // outside.
    if (request.save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setWindowRole(kSaveFileRole);
        if (!request.defaultName.isEmpty()) dialog->selectFile(request.defaultName);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setWindowRole(kOpenFileRole);
    }
    return dialog;
}

QString chooseFile(QWidget* parent, const FileRequest& request) {
    if (hook()) return hook()(request);
    const std::unique_ptr<QFileDialog> dialog = makeFileDialog(parent, request);
    if (dialog->exec() != QDialog::Accepted) return {};
    return dialog->selectedFiles().value(0);
}

}  // namespace examora::ui
