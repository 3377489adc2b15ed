/*
 * Shows the bank's outline as a tree, with a page beside it for the text of the clicked leaf. The
 * constructor builds the tree view, the page and the item model, hands tree and page to the shell,
 * and loads the outline once. loadTree rebuilds the model only when the outline read from the data
 * module differs from the one loaded last. Each item carries its node's position in the
 * OutlineTree's display order, so a click or openPanel turns an item back into that position and
 * asks the practice layer for the node's text, or for the nodes to collapse and select.
 */
#include "OutlinePanel.h"

#include "TreeIcons.h"
#include "base/AppFolder.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/PanelTree.h"
#include "base/ui/ShellAccess.h"
#include "base/ui/ZoomMemory.h"
#include "browser/ui/PageView.h"
#include "practice/PracticeLogging.h"
#include "store/DataModule.h"

#include <QStandardItemModel>
#include <QTreeView>

namespace examora::ui {

namespace {
// indexOfNode searches for this value, and showNodeText hands it to clickOutlineNode as an index
// into m_outline.nodes().
constexpr int kNodeRole = Qt::UserRole + 1;  // the node's place in the outline's display order

// Only id, parentId and title are compared, position by position. The same nodes in another order
// count as a change and cause a rebuild.
bool sameOutline(const QVector<OutlineNode>& a, const QVector<OutlineNode>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].parentId != b[i].parentId || a[i].title != b[i].title) return false;
    return true;
}
}  // namespace

// The panel is a child of the shell window, so it lives as long as that window does. The model in
// turn is a child of the panel.
OutlinePanel::OutlinePanel(ShellAccess& shell, DataModule& data)
    : QObject(shell.shellWindow()),
      m_shell(shell),
      m_data(data),
      m_tree(makePanelTree(QStringLiteral("dxDBTreeView1"))),
      m_page(new browser::PageView),
      m_model(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("OutlinePanel"));
    m_page->setObjectName(QStringLiteral("WebBrowser1"));
    m_page->setContextMenuPolicy(Qt::PreventContextMenu);
    rememberZoom(m_page, QStringLiteral("outline"));
    shell.placeOutline(m_tree, m_page);
    m_tree->setModel(m_model);
    // Outline texts are plain pages: their links behave as in any view, and no command reaches the window.
    m_page->setCommandPrefixes({});
    connect(m_tree, &QTreeView::clicked, this, &OutlinePanel::showNodeText);
    loadTree();
}

void OutlinePanel::loadTree() {
    // The outline is read when the bank opens (again after a restore): rebuild only when it changed, so that the
    // tree keeps its expansion and selection while the program runs.
    if (m_treeLoaded && sameOutline(m_loaded, m_data.outline())) return;
    // m_loaded keeps the copy that the next call compares against. m_outline is rebuilt from that
    // same copy.
    m_treeLoaded = true;
    m_loaded = m_data.outline();
    m_outline = practice::OutlineTree(m_loaded);
    m_model->clear();
    const QIcon selected = m_shell.treeImage(practice::OutlineTree::kSelectedImageIndex);
    QVector<QStandardItem*> items;
    items.reserve(m_outline.nodes().size());
    // The loop relies on each node's parent index being smaller than its own. items[node.parent]
    // must already hold the parent's item when a child is reached, because items grows by one per
    // node, in display order.
    for (int i = 0; i < m_outline.nodes().size(); ++i) {
        const practice::OutlineTreeNode& node = m_outline.nodes()[i];
        auto* item = new QStandardItem(node.caption);
        item->setEditable(false);
        item->setData(i, kNodeRole);
        item->setToolTip(node.caption);
        const std::optional<int> picture = practice::OutlineTree::imageIndex(node.depth);
        // A depth that has no picture gives an empty normal icon. Every item gets the same picture
        // for its selected state.
        item->setIcon(treeNodeIcon(picture ? m_shell.treeImage(*picture) : QIcon(), selected));
        if (node.parent >= 0)
            items[node.parent]->appendRow(item);
        else
            m_model->appendRow(item);
        items.push_back(item);
    }
}

// Searches the whole tree, starting from the first top-level row, for the single item whose
// kNodeRole equals displayIndex. When nothing matches, value(0) on the empty list gives a default,
// invalid index.
QModelIndex OutlinePanel::indexOfNode(int displayIndex) const {
    const QModelIndexList found =
        m_model->match(m_model->index(0, 0), kNodeRole, displayIndex, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

void OutlinePanel::showNodeText(const QModelIndex& index) {
    if (!index.isValid()) return;
    const int node = index.data(kNodeRole).toInt();
    guarded(lcPractice(), m_tree, [&] {
        // A node with children leaves the page as it is.
        if (const std::optional<QString> text = practice::clickOutlineNode(m_data, m_outline, node))
            m_page->loadQuestionPage(base::appFolder(), *text);
    });
}

void OutlinePanel::openPanel() {
    loadTree();
    // openOutline decides which display positions to collapse and which one, if any, to select.
    const practice::OutlineOpening opening = practice::openOutline(m_outline);
    for (int node : opening.collapse) m_tree->collapse(indexOfNode(node));
    if (!opening.select) return;
    const QModelIndex selected = indexOfNode(*opening.select);
    // Expands every ancestor first, so the item is visible before it is made current and scrolled
    // to.
    for (QModelIndex p = selected.parent(); p.isValid(); p = p.parent()) m_tree->expand(p);
    m_tree->setCurrentIndex(selected);
    m_tree->scrollTo(selected);
    // Called directly because setCurrentIndex does not emit the view's clicked signal.
    showNodeText(selected);
}

}  // namespace examora::ui
