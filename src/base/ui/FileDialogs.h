#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace examora::ui {

// The file pickers of the program, with a seam so that tests choose the file (an empty answer is a cancel).
struct FileRequest {
    bool save = false;
    QString filter;       // as the windows give it: "description|pattern"
    QString defaultName;  // save only
};
using FileDialogHook = std::function<QString(const FileRequest&)>;
void setFileDialogHook(FileDialogHook hook);

// The window roles of the two dialogs (WM_WINDOW_ROLE on X11), which do not change with the language.
inline const QString kSaveFileRole = QStringLiteral("examora-save-file");
inline const QString kOpenFileRole = QStringLiteral("examora-open-file");

// The chosen full path, or empty when the user cancelled.
QString chooseFile(QWidget* parent, const FileRequest& request);

// "description|pattern" in the form a Qt file dialog reads ("description (pattern)").
QString qtFilter(const QString& filter);

}  // namespace examora::ui
