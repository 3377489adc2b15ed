#pragma once

#include <QString>

class QTreeView;

namespace examora::ui {

// The tree on the left of a function panel of the main window, as every panel shows it: no header, the program's
// tree font, hover and a selection that stays readable while the view beside it has the focus. Unparented: the
// panel hands it to the main window with its view.
QTreeView* makePanelTree(const QString& objectName);

}  // namespace examora::ui
