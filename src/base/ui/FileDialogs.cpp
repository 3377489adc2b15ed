#include "FileDialogs.h"

#include <QDir>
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
    // Built rather than through the static getters, to give the dialog a window role: its title comes from Qt and
    // follows the translation loaded, the role stays the same for whatever drives the program from outside.
    // A path given to the constructor opens its folder with its name in the name field.
    const QString name = request.save ? request.defaultName : QString();
    const QString start = request.directory.isEmpty() ? name
                          : name.isEmpty()            ? request.directory
                                                      : QDir(request.directory).filePath(name);
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), start, qtFilter(request.filter));
    // The description alone, as the windows give it; the pattern behind it is not shown.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    if (request.save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setWindowRole(kSaveFileRole);
    } else {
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
