#pragma once

#include "store/DataModule.h"

#include <QString>
#include <QVector>

#include <optional>

namespace examora::practice {

// A node of the outline as the tree view shows it.
struct OutlineTreeNode {
    double id = 0;
    QString caption;
    int parent = -1;  // index of the parent in display order; -1 for a top-level node
    int depth = 0;    // 0 for a top-level node
    QVector<int> children;
    bool operator==(const OutlineTreeNode&) const = default;
};

// The outline tree: every node of the outline, in display order (each top-level node followed by its subtree,
// siblings in the order the outline lists them).
class OutlineTree final {
public:
    // A node is top-level when its parent key names no node. Nodes that never reach a top-level node (a cycle of
    // parent keys) cannot be shown and are left out. With duplicate keys the first node listed is the parent.
    explicit OutlineTree(const QVector<OutlineNode>& outline);

    const QVector<OutlineTreeNode>& nodes() const { return m_nodes; }
    bool isEmpty() const { return m_nodes.isEmpty(); }
    // Index of the first node with that key, -1 when absent.
    int indexOf(double id) const;
    bool isLeaf(int index) const;

    // Picture of a node: 2 for nodes one and two levels below a top-level node, none (nullopt) otherwise; every
    // node shows picture 3 while selected.
    static std::optional<int> imageIndex(int depth);
    static constexpr int kSelectedImageIndex = 3;

private:
    QVector<OutlineTreeNode> m_nodes;
};

// What opening the outline panel does: collapse the first two nodes in display order and select the second
// (with a single node, that node); nothing on an empty outline.
struct OutlineOpening {
    QVector<int> collapse;
    std::optional<int> select;
};
OutlineOpening openOutline(const OutlineTree& tree);

// A click on a node: the node becomes the data module's current outline node. A node with children leaves the
// page as it is (nullopt); a leaf gives the page body, its outline text (empty when it has none).
std::optional<QString> clickOutlineNode(DataModule& dm, const OutlineTree& tree, int index);

}  // namespace examora::practice
