/*
 * Builds the read-only, headerless tree each function panel shows, with a fixed CJK serif font
 * list, hover and selection colours and a minimum width; the caller takes the unparented view.
 */
#include "PanelTree.h"

#include <QTreeView>

namespace examora::ui {

namespace {
QFont treeFont() {
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"),
                   QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(16);
    return f;
}
}  // namespace

QTreeView* makePanelTree(const QString& objectName) {
    auto* tree = new QTreeView;
    tree->setObjectName(objectName);
    // With no edit triggers, a double click or typing never opens an editor on an item.
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setHeaderHidden(true);
    tree->setIndentation(19);
    tree->setMouseTracking(true);
    tree->setFont(treeFont());
    tree->setStyleSheet(
        QStringLiteral("QTreeView{background:white; color:black;}"
                       "QTreeView::item:hover{background:#e5f1fb;}"
                       // The selection stays readable when the page beside it has the focus.
                       "QTreeView::item:selected{background:#2f6fb3; color:white;}"
                       "QTreeView::item:selected:!active{background:#d3e4f5; color:black;}"));
    tree->setMinimumWidth(120);
    return tree;
}

}  // namespace examora::ui
