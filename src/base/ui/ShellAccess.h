#pragma once

#include "base/MainPanel.h"

#include <QIcon>
#include <QString>

class QTableView;
class QTreeView;
class QWidget;

namespace examora::browser {
class PageView;
}

namespace examora::ui {

// What the feature panels that live inside the main window need of it, so that they depend on this small
// interface and not on the window itself. The shell connects its own signals to the panels' slots.
class ShellAccess {
public:
    virtual ~ShellAccess() = default;
    // The main window: the owner of the panels and the parent of the windows they open.
    virtual QWidget* shellWindow() = 0;
    // Pictures of the tree views, index 0..4.
    virtual QIcon treeImage(int index) const = 0;
    // The text of a status bar panel.
    virtual QString statusText(int panel) const = 0;
    // The active function.
    virtual MainPanel mainPanel() const = 0;
    // The question the error-feedback window of the record views works on.
    virtual void setErrorProblemId(const QString& id) = 0;

    // Each panel builds its own tree and view and hands them over once, when it is made: the shell lays them out
    // side by side in the function panel they belong to and owns them from then on.
    virtual void placeOutline(QTreeView* tree, browser::PageView* page) = 0;
    virtual void placeChapters(QTreeView* tree, QTableView* grid) = 0;
    virtual void placeRecords(QTreeView* tree, browser::PageView* page) = 0;
};

}  // namespace examora::ui
