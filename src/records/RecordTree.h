#pragma once

#include "store/DataModule.h"

#include <QVector>

#include <cstdint>
#include <optional>

namespace examora::records {

// The record browser's tree, built from the path nodes of one record kind: a node hangs below the loaded node
// whose TREE_ID is its ICO_TREE_ID; a node whose parent was not loaded is a top-level node. Siblings keep the
// order of the rows.
struct RecordTreeItem {
    TreeNode node;
    int depth = 0;          // 0 for a top-level node
    QVector<int> children;  // indexes into the item list
};

struct RecordTree {
    QVector<RecordTreeItem> items;  // in row order
    QVector<int> topLevel;

    static RecordTree build(const QVector<TreeNode>& rows);
    bool isEmpty() const { return items.isEmpty(); }
};

// The picture of a node: top-level nodes the list's first picture, then one per level below (1 to 3).
inline int recordTreeImage(int depth) { return qBound(0, depth, 3); }
inline constexpr int kRecordTreeSelectedImage = 4;

// The ItemKind a clicked chapter is shown by; none when its stored value is not a whole number.
std::optional<int> chapterItemKind(const QVariant& levelType);

}  // namespace examora::records
