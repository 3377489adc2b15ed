#pragma once

#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace examora::ui {

// The file pickers of the program, with a seam so that tests choose the file (an empty answer is a cancel).
struct FileRequest {
    bool save = false;
    QString filter;       // as the windows give it: "description|pattern"
    QString defaultName;  // save only
    QString directory;    // the folder the dialog opens in; empty: the working directory
};
using FileDialogHook = std::function<QString(const FileRequest&)>;
void setFileDialogHook(FileDialogHook hook);

// The window roles of the two dialogs (WM_WINDOW_ROLE on X11), which do not change with the language.
inline const QString kSaveFileRole = QStringLiteral("examora-save-file");
inline const QString kOpenFileRole = QStringLiteral("examora-open-file");

// The chosen full path, or empty when the user cancelled.
QString chooseFile(QWidget* parent, const FileRequest& request);

// The dialog that chooseFile runs, set up but not yet shown (the platform's own dialog takes its settings when
// it is run).
std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, const FileRequest& request);

// "description|pattern" in the form a Qt file dialog reads ("description (pattern)"). The pattern keeps the
// meaning it has in such filters on Windows: "*.*" is every file, a name without a dot included.
QString qtFilter(const QString& filter);

}  // namespace examora::ui
