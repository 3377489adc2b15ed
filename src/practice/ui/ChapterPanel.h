#pragma once

#include "store/DataModule.h"

#include <QObject>
#include <QVector>

class QStandardItemModel;
class QTableView;
class QTreeView;
class QModelIndex;

namespace examora::ui {

class ShellAccess;
class PracticeWindow;

// The chapter practice panel of the main window (rzpnlKaoSProblem): the practice tree dxDBTreeView2 (roots and
// their children), the chapter grid CRDBGrid1 of the selected group, and the practice windows its double click
// opens. It builds the tree and the grid and hands them to the shell, which lays them out.
class ChapterPanel final : public QObject {
    Q_OBJECT
public:
    ChapterPanel(ShellAccess& shell, DataModule& data);

    QTreeView* tree() const { return m_tree; }
    QTableView* grid() const { return m_grid; }
    const QVector<ChapterRow>& rows() const { return m_rows; }

    // The tree's click on the node at this model index: a group lists its chapters in the grid.
    void showNodeChapters(const QModelIndex& index);
    // The grid's double click: a practice window on the current chapter; none on an empty grid.
    PracticeWindow* openPracticeWindow();

    // The main window's switch: collapse the first two nodes, select the second and list its chapters.
    void openPanel();
    // The practice tree and the stored chapter list read again, after a chapter group was added or removed.
    void reloadTree();

signals:
    // A practice window has been opened for a chapter; the shell connects what it asks of other features.
    void practiceWindowOpened(PracticeWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadTree();
    void showRows(const QVector<ChapterRow>& rows);

    ShellAccess& m_shell;
    DataModule& m_data;
    QTreeView* m_tree;
    QTableView* m_grid;
    QStandardItemModel* m_treeModel;
    QStandardItemModel* m_gridModel;
    QVector<ChapterRow> m_rows;
    QVector<TreeNode> m_loadedTree;
    bool m_treeLoaded = false;
};

}  // namespace examora::ui
