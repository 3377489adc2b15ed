#pragma once

#include "store/DataModule.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <optional>

namespace examora {
class Database;
}

namespace examora::practice {

// A column of the chapter grid: the field it shows, its title, width and alignment.
struct ChapterColumn {
    QString field;
    QString title;
    int width = 0;
    Qt::Alignment alignment;
    bool titleCentred = false;
};

// The grid's three columns, left to right.
const QVector<ChapterColumn>& chapterColumns();

// The numbering of the n-th chapter of a group (1-based): "第n章".
QString chapterNumbering(int n);

// The texts of a chapter's grid row, one per column of chapterColumns().
QStringList chapterCells(const ChapterRow& row);

// The chapter list of the practice panel, kept in tbl_temp_threetree between clicks and across runs.
class ChapterList final {
public:
    explicit ChapterList(Database& db) : m_db(db) {}

    // Replaces the list by the chapters under the group node, numbered in ORDERNUMBER order, each with its
    // question count. One transaction: on any error the previous list stays whole.
    QVector<ChapterRow> rebuild(std::int64_t groupId);

    // The stored list in ORDERNUMBER order.
    QVector<ChapterRow> read();

private:
    Database& m_db;
};

// Whether a node has children among the loaded practice tree (roots and their children).
bool hasChildNodes(const QVector<TreeNode>& tree, std::int64_t treeId);

// A click on a node of the practice tree: the node becomes current; a node with children keeps the list (nullopt),
// any other rebuilds it from that node's chapters and makes its first chapter current (none when it is empty).
std::optional<QVector<ChapterRow>> clickPracticeNode(DataModule& dm, const TreeNode& node);

// The list kept from the last group click (also from an earlier run), with its first chapter current.
QVector<ChapterRow> loadStoredChapterList(DataModule& dm);

// Moves the current chapter to a grid row; a row outside the list clears it.
void selectChapterRow(DataModule& dm, const QVector<ChapterRow>& rows, int row);

// What a double click on the grid opens: the chapter the practice window keeps for its life, its title label and
// the application's CurrentChapterTitle.
struct ChapterOpening {
    ChapterRow chapter;
    QString windowTitle;
    QString currentChapterTitle;
};

// The opening for the current chapter; nullopt when the grid has no current row (an empty list): nothing opens.
std::optional<ChapterOpening> openCurrentChapter(const DataModule& dm);

}  // namespace examora::practice
