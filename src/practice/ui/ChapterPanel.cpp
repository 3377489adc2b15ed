/*
 * Builds the chapter practice panel: a tree of roots and their children and a read-only chapter
 * grid, both handed to the shell to place. A click on a tree node asks clickPracticeNode for that
 * group's chapters, and showRows refills the grid and makes its first row the current chapter in
 * the data module. Moving the grid's current row selects that chapter, and a double click on the
 * grid's viewport opens a practice window on it. m_loadedTree keeps the tree last built, so
 * loadTree rebuilds the model only when the data module's tree has changed. Work that reads the
 * bank runs inside guarded with the practice log category.
 */
#include "ChapterPanel.h"

#include "PracticeWindow.h"
#include "TreeIcons.h"
#include "base/AppValues.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/PanelTree.h"
#include "base/ui/ShellAccess.h"
#include "base/ui/WindowChrome.h"
#include "practice/ChapterList.h"
#include "practice/OutlineTree.h"
#include "practice/PracticeLogging.h"

#include <QEvent>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

namespace examora::ui {

namespace {
constexpr int kNodeRole = Qt::UserRole + 1;  // the node's TREE_ID

// Nodes are compared position by position on id, parent and title, so a mere change of order also
// counts as a different tree.
bool sameTree(const QVector<TreeNode>& a, const QVector<TreeNode>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].treeId != b[i].treeId || a[i].parentId != b[i].parentId || a[i].title != b[i].title) return false;
    return true;
}
}  // namespace

ChapterPanel::ChapterPanel(ShellAccess& shell, DataModule& data)
    : QObject(shell.shellWindow()),
      m_shell(shell),
      m_data(data),
      m_tree(makePanelTree(QStringLiteral("dxDBTreeView2"))),
      m_grid(new QTableView),
      m_treeModel(new QStandardItemModel(this)),
      m_gridModel(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("ChapterPanel"));
    m_grid->setObjectName(QStringLiteral("CRDBGrid1"));
    shell.placeChapters(m_tree, m_grid);
    m_tree->setModel(m_treeModel);
    connect(m_tree, &QTreeView::clicked, this, &ChapterPanel::showNodeChapters);

    // The grid: read-only, whole rows, the selection visible without focus, lines, resizable columns.
    const QVector<practice::ChapterColumn>& columns = practice::chapterColumns();
    m_gridModel->setColumnCount(static_cast<int>(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        auto* header = new QStandardItem(columns[c].title);
        header->setTextAlignment(columns[c].titleCentred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
        m_gridModel->setHorizontalHeaderItem(c, header);
    }
    m_grid->setModel(m_gridModel);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setShowGrid(true);
    m_grid->setSortingEnabled(false);
    m_grid->setFont(tahoma(13));
    m_grid->horizontalHeader()->setFont(tahoma(16));
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    for (int c = 0; c < columns.size(); ++c) m_grid->setColumnWidth(c, columns[c].width);
    m_grid->setStyleSheet(QStringLiteral(
        "QTableView{gridline-color:#c8d3df; selection-background-color:#2f6fb3; selection-color:white;}"
        "QTableView::item:selected:!active{background:#2f6fb3; color:white;}"
        "QHeaderView::section{background:#e6eef7; color:#1c2b3a; border:0; border-right:1px solid #c8d3df;"
        " border-bottom:1px solid #c8d3df; padding:3px 4px;}"));
    // The row number indexes m_rows, so the grid's rows must stay in the order of m_rows.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { practice::selectChapterRow(m_data, m_rows, current.row()); });
    // A double click anywhere on the grid opens the current chapter, as on its rows.
    m_grid->viewport()->installEventFilter(this);

    // On this first call m_treeLoaded is still false, so the tree model is built whatever the data
    // module holds.
    loadTree();
    // The list of the last group click, kept in the bank from an earlier run.
    if (m_data.isOpen()) guarded(lcPractice(), m_grid, [&] { showRows(practice::loadStoredChapterList(m_data)); });
}

void ChapterPanel::reloadTree() {
    // With the bank closed nothing is read. Otherwise the data module reads its tree again before
    // loadTree compares it, so an unchanged tree keeps the model with its expansion and current
    // node.
    if (!m_data.isOpen()) return;
    guarded(lcPractice(), m_grid, [&] {
        m_data.reloadPracticeTree();
        loadTree();
        showRows(practice::loadStoredChapterList(m_data));
    });
}

void ChapterPanel::loadTree() {
    // Returning early keeps the existing items, and with them the user's expanded nodes and
    // current node.
    if (m_treeLoaded && sameTree(m_loadedTree, m_data.practiceTree())) return;
    m_treeLoaded = true;
    m_loadedTree = m_data.practiceTree();
    m_treeModel->clear();
    const QIcon selected = m_shell.treeImage(practice::OutlineTree::kSelectedImageIndex);
    const QIcon below = m_shell.treeImage(*practice::OutlineTree::imageIndex(1));
    // The query lists roots and children together in ORDERNUMBER order: a child may come before its root.
    QHash<std::int64_t, QStandardItem*> roots;
    // The first pass registers every root id with no item yet, so the second pass can recognise a
    // child even when it comes before its root.
    for (const TreeNode& node : std::as_const(m_loadedTree))
        if (node.parentId == -1 && !roots.contains(node.treeId)) roots.insert(node.treeId, nullptr);
    QVector<std::pair<QStandardItem*, std::int64_t>> children;
    for (const TreeNode& node : std::as_const(m_loadedTree)) {
        auto* item = new QStandardItem(node.title);
        item->setEditable(false);
        item->setToolTip(node.title);
        item->setData(QVariant::fromValue<qlonglong>(node.treeId), kNodeRole);
        // A node whose parent is not a root in this list is shown at the top level without the
        // child icon: with no root 5, a node with parentId 5 becomes a top-level item. Only two
        // levels are built.
        const bool child = node.parentId != -1 && roots.contains(node.parentId);
        item->setIcon(treeNodeIcon(child ? below : QIcon(), selected));
        if (child) {
            children.push_back({item, node.parentId});
        } else {
            m_treeModel->appendRow(item);
            // When a root id repeats, the first item keeps the entry, and the children of that id
            // are attached to it.
            if (node.parentId == -1 && !roots.value(node.treeId)) roots.insert(node.treeId, item);
        }
    }
    // Children are attached only after every row exists. A node counts as a child only when a root
    // with its parent id is in the list, and the second pass gives each such root an item, so the
    // lookup finds one.
    for (const auto& [item, parent] : children) roots.value(parent)->appendRow(item);
}

void ChapterPanel::showRows(const QVector<ChapterRow>& rows) {
    m_rows = rows;
    // The grid follows the list; its own current-row changes while it refills must not move the current chapter.
    const QSignalBlocker block(m_grid->selectionModel());
    const QVector<practice::ChapterColumn>& columns = practice::chapterColumns();
    m_gridModel->removeRows(0, m_gridModel->rowCount());
    for (const ChapterRow& row : rows) {
        const QStringList cells = practice::chapterCells(row);
        QList<QStandardItem*> items;
        for (int c = 0; c < columns.size(); ++c) {
            auto* item = new QStandardItem(cells.value(c));
            item->setEditable(false);
            item->setTextAlignment(columns[c].alignment);
            items << item;
        }
        m_gridModel->appendRow(items);
    }
    // The first chapter is current, as the list was just read.
    practice::selectChapterRow(m_data, m_rows, 0);
    // An empty list leaves no current row in the grid.
    if (rows.isEmpty()) {
        m_grid->selectionModel()->clear();
    } else {
        // The selection signals are still blocked here, so making row 0 current does not call
        // selectChapterRow a second time.
        m_grid->selectionModel()->setCurrentIndex(m_gridModel->index(0, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_grid->scrollToTop();
    }
}

void ChapterPanel::showNodeChapters(const QModelIndex& index) {
    if (!index.isValid()) return;
    // The id is looked up in the tree that was loaded; a node that is no longer in it does
    // nothing.
    const std::int64_t treeId = index.data(kNodeRole).toLongLong();
    const auto node = std::find_if(m_loadedTree.cbegin(), m_loadedTree.cend(),
                                   [treeId](const TreeNode& n) { return n.treeId == treeId; });
    if (node == m_loadedTree.cend()) return;
    guarded(lcPractice(), m_tree, [&] {
        // A root keeps the previous list.
        if (const std::optional<QVector<ChapterRow>> rows = practice::clickPracticeNode(m_data, *node)) showRows(*rows);
    });
}

PracticeWindow* ChapterPanel::openPracticeWindow() {
    // When no chapter is current, nothing is opened and the chapter title in the app values stays
    // as it was.
    const std::optional<practice::ChapterOpening> opening = practice::openCurrentChapter(m_data);
    if (!opening) return nullptr;
    // The chapter's title is stored in the app values before the window is opened.
    base::appValues().currentChapterTitle = opening->currentChapterTitle;
    PracticeWindow* window = PracticeWindow::open(m_data, *opening, m_shell.statusText(0), m_shell.shellWindow());
    // The signal is emitted only when a window was actually created.
    if (window) emit practiceWindowOpened(window);
    return window;
}

void ChapterPanel::openPanel() {
    loadTree();
    // The first two nodes in display order: the first root and, under it, its first child.
    QVector<QModelIndex> order;
    // The second node is the first root's first child or, when that root has no children, the
    // second root.
    const QModelIndex first = m_treeModel->index(0, 0);
    if (first.isValid()) {
        order << first;
        const QModelIndex child = m_treeModel->index(0, 0, first);
        order << (child.isValid() ? child : m_treeModel->index(1, 0));
    }
    // Both nodes are collapsed first, so the panel opens with only the selected node's parent
    // expanded.
    for (const QModelIndex& i : order)
        if (i.isValid()) m_tree->collapse(i);
    // With fewer than two nodes, nothing is selected and the grid keeps its list.
    if (order.size() < 2 || !order[1].isValid()) return;
    const QModelIndex second = order[1];
    if (second.parent().isValid()) m_tree->expand(second.parent());
    m_tree->setCurrentIndex(second);
    m_tree->scrollTo(second);
    // setCurrentIndex does not emit clicked, so the chapters are listed by calling the click
    // handler directly.
    showNodeChapters(second);
}

bool ChapterPanel::eventFilter(QObject* watched, QEvent* event) {
    // The double click is consumed, so the grid's own handling never sees it; every other event
    // goes to the base filter.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        guarded(lcPractice(), m_grid, [&] { openPracticeWindow(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace examora::ui
