#pragma once

#include "practice/OutlineTree.h"

#include <QObject>
#include <QVector>

class QStandardItemModel;
class QTreeView;
class QModelIndex;

namespace examora::browser {
class PageView;
}

namespace examora::ui {

class ShellAccess;

// The outline panel of the main window (rzpnlKaoSDG): the whole outline in dxDBTreeView1 and the text of the
// selected leaf in WebBrowser1. It builds both and hands them to the shell, which lays them out.
class OutlinePanel final : public QObject {
    Q_OBJECT
public:
    OutlinePanel(ShellAccess& shell, DataModule& data);

    QTreeView* tree() const { return m_tree; }
    browser::PageView* page() const { return m_page; }
    const practice::OutlineTree& outline() const { return m_outline; }

    // The tree's click on the node at this model index: a leaf shows its text in the page.
    void showNodeText(const QModelIndex& index);
    // The main window's outline switch: collapse the first two nodes, select the second and show its text.
    void openPanel();

private:
    void loadTree();
    QModelIndex indexOfNode(int displayIndex) const;

    ShellAccess& m_shell;
    DataModule& m_data;
    QTreeView* m_tree;
    browser::PageView* m_page;
    QStandardItemModel* m_model;
    practice::OutlineTree m_outline{{}};
    QVector<OutlineNode> m_loaded;
    bool m_treeLoaded = false;
};

}  // namespace examora::ui
