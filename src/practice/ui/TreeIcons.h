#pragma once

#include <QIcon>
#include <QPixmap>

#include <optional>

namespace examora::ui {

// A tree node's picture from the tree image list: `normal` (none: a blank of the same size, so that captions stay
// aligned) and the picture shown while the node is selected.
inline QIcon treeNodeIcon(const QIcon& normal, const QIcon& selected) {
    QIcon icon;
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    icon.addPixmap(normal.isNull() ? blank : normal.pixmap(16, 16), QIcon::Normal);
    icon.addPixmap(selected.isNull() ? blank : selected.pixmap(16, 16), QIcon::Selected);
    return icon;
}

}  // namespace examora::ui
