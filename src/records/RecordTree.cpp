#include "RecordTree.h"

#include <QHash>

#include <cmath>

namespace examora::records {

RecordTree RecordTree::build(const QVector<TreeNode>& rows) {
    RecordTree tree;
    tree.items.reserve(rows.size());
    QHash<std::int64_t, int> byId;
    for (const TreeNode& n : rows) tree.items.push_back({n, 0, {}});
    // The first row of an id is the one its children hang below (one row per id is the rule, not a given).
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) byId[rows[i].treeId] = i;

    QVector<int> parentOf(tree.items.size(), -1);
    for (int i = 0; i < tree.items.size(); ++i) {
        const auto it = byId.constFind(tree.items[i].node.parentId);
        if (it != byId.constEnd() && *it != i) parentOf[i] = *it;
    }
    for (int i = 0; i < tree.items.size(); ++i)
        if (parentOf[i] >= 0) tree.items[parentOf[i]].children.push_back(i);

    // Depths from the top level down; rows caught in a parent cycle, which no top-level node reaches, are shown
    // at the top level rather than lost.
    QVector<bool> placed(tree.items.size(), false);
    auto place = [&](int root) {
        QVector<int> stack{root};
        placed[root] = true;
        tree.items[root].depth = 0;
        while (!stack.isEmpty()) {
            const int i = stack.takeLast();
            QVector<int> kept;
            for (int c : tree.items[i].children) {
                if (placed[c]) continue;
                placed[c] = true;
                tree.items[c].depth = tree.items[i].depth + 1;
                kept.push_back(c);
                stack.push_back(c);
            }
            tree.items[i].children = kept;
        }
    };
    for (int i = 0; i < tree.items.size(); ++i) {
        if (parentOf[i] >= 0) continue;
        tree.topLevel.push_back(i);
        place(i);
    }
    for (int i = 0; i < tree.items.size(); ++i) {
        if (placed[i]) continue;
        tree.topLevel.push_back(i);
        place(i);
    }
    return tree;
}

std::optional<int> chapterItemKind(const QVariant& levelType) {
    if (levelType.isNull() || !levelType.isValid()) return std::nullopt;
    if (levelType.typeId() == QMetaType::QString || levelType.typeId() == QMetaType::QByteArray) {
        bool ok = false;
        const int v = levelType.toString().trimmed().toInt(&ok);
        return ok ? std::optional<int>(v) : std::nullopt;
    }
    bool ok = false;
    const double v = levelType.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v != std::floor(v)) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace examora::records
