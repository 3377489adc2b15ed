/*
 * Turns the flat outline list into display-ordered nodes linked by index, and decides what the
 * outline panel opens with and what a click shows. The constructor maps each key to its first node
 * and groups children under their parents. It then walks each root depth-first with an explicit
 * stack, appending nodes so that each node's index is its display position.
 */
#include "OutlineTree.h"

#include <QHash>

namespace examora::practice {

OutlineTree::OutlineTree(const QVector<OutlineNode>& outline) {
    // First listed node per key: the one a parent key refers to.
    QHash<double, int> byKey;
    for (int i = 0; i < outline.size(); ++i)
        if (!byKey.contains(outline[i].id)) byKey.insert(outline[i].id, i);

    QVector<QVector<int>> childrenOf(outline.size());
    QVector<int> roots;
    for (int i = 0; i < outline.size(); ++i) {
        // A parent key that names no node makes a root. A node whose parent key is its own key
        // lands among its own children and is never reached.
        const auto parent = byKey.constFind(outline[i].parentId);
        if (parent == byKey.cend())
            roots.push_back(i);
        else
            childrenOf[*parent].push_back(i);
    }

    // Depth-first in listing order, without recursion: an outline can be deep.
    QVector<bool> placed(outline.size(), false);
    struct Pending {
        int source;
        int parent;
        int depth;
    };
    for (int root : roots) {
        QVector<Pending> stack{{root, -1, 0}};
        while (!stack.isEmpty()) {
            const Pending p = stack.takeLast();
            if (placed[p.source]) continue;
            placed[p.source] = true;
            // Taken before the push, this is the node's display position, which its children
            // record as their parent.
            const int index = static_cast<int>(m_nodes.size());
            m_nodes.push_back({outline[p.source].id, outline[p.source].title, p.parent, p.depth, {}});
            if (p.parent >= 0) m_nodes[p.parent].children.push_back(index);
            const QVector<int>& kids = childrenOf[p.source];
            // Children are pushed in reverse so that the first one listed pops first, keeping
            // listing order among siblings.
            for (auto it = kids.crbegin(); it != kids.crend(); ++it) stack.push_back({*it, index, p.depth + 1});
        }
    }
}

int OutlineTree::indexOf(double id) const {
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].id == id) return i;
    return -1;
}

bool OutlineTree::isLeaf(int index) const {
    return index >= 0 && index < m_nodes.size() && m_nodes[index].children.isEmpty();
}

std::optional<int> OutlineTree::imageIndex(int depth) {
    if (depth == 1 || depth == 2) return 2;
    return std::nullopt;
}

OutlineOpening openOutline(const OutlineTree& tree) {
    OutlineOpening opening;
    const int n = static_cast<int>(tree.nodes().size());
    // With three nodes this collapses 0 and 1 and selects 1. With one node it collapses and
    // selects 0.
    for (int i = 0; i < std::min(n, 2); ++i) opening.collapse.push_back(i);
    if (n >= 2)
        opening.select = 1;
    else if (n == 1)
        opening.select = 0;
    return opening;
}

std::optional<QString> clickOutlineNode(DataModule& dm, const OutlineTree& tree, int index) {
    if (index < 0 || index >= tree.nodes().size()) return std::nullopt;
    dm.selectOutlineNode(tree.nodes()[index].id);
    if (!tree.isLeaf(index)) return std::nullopt;
    return dm.currentOutlineText();
}

}  // namespace examora::practice
