// The record browser's tree from path nodes: parents by id, orphans at the top, rows kept in order, levels for
// the pictures, and the ItemKind read from a chapter's stored value.

#include "records/RecordTree.h"

#include <QtTest>

using namespace examora;

namespace {

// A path node whose title is its id in decimal, with every other field empty or zero.
TreeNode node(std::int64_t id, std::int64_t parent) { return TreeNode{id, parent, QString::number(id), {}, 0, {}}; }

// "id(depth)[children]" for each top-level node, in order.
QString shape(const records::RecordTree& t) {
    // A std::function, so that the lambda can call itself for the children. Each item prints as
    // treeId(depth), followed by its children in brackets.
    std::function<QString(int)> one = [&](int i) {
        const records::RecordTreeItem& it = t.items[i];
        QString s = QStringLiteral("%1(%2)").arg(it.node.treeId).arg(it.depth);
        if (!it.children.isEmpty()) {
            QStringList c;
            for (int k : it.children) c << one(k);
            s += QLatin1Char('[') + c.join(QLatin1Char(' ')) + QLatin1Char(']');
        }
        return s;
    };
    QStringList out;
    // Top-level items print in the order of topLevel, which the two-roots row expects to follow
    // the order of the rows.
    for (int i : t.topLevel) out << one(i);
    return out.join(QLatin1Char(' '));
}

}  // namespace

class TestRecordTree : public QObject {
    Q_OBJECT
private slots:
    void build_data();
    void build();
    void itemKind_data();
    void itemKind();
};

void TestRecordTree::build_data() {
    QTest::addColumn<QVector<TreeNode>>("rows");
    QTest::addColumn<QString>("expected");
    // Path nodes are stored leaf first: chapter, parent, root.
    QTest::newRow("leaf stored before its parents")
        << QVector<TreeNode>{node(111, 11), node(11, 1), node(1, -1), node(112, 11)} << "1(0)[11(1)[111(2) 112(2)]]";
    QTest::newRow("two roots, order of rows")
        << QVector<TreeNode>{node(211, 21), node(21, 2), node(2, -1), node(111, 11), node(11, 1), node(1, -1)}
        << "2(0)[21(1)[211(2)]] 1(0)[11(1)[111(2)]]";
    // With parent 11 never loaded, both nodes go to the top level at depth 0.
    QTest::newRow("parent not loaded: top level") << QVector<TreeNode>{node(111, 11), node(112, 11)} << "111(0) 112(0)";
    QTest::newRow("own parent") << QVector<TreeNode>{node(5, 5)} << "5(0)";
    // 7 and 8 are each other's parent. The tree shows 7 at the top with 8 under it rather than
    // dropping both.
    QTest::newRow("cycle shown, not lost") << QVector<TreeNode>{node(7, 8), node(8, 7)} << "7(0)[8(1)]";
    QTest::newRow("empty") << QVector<TreeNode>{} << "";
}

void TestRecordTree::build() {
    QFETCH(QVector<TreeNode>, rows);
    QFETCH(QString, expected);
    const records::RecordTree tree = records::RecordTree::build(rows);
    QCOMPARE(shape(tree), expected);
    // Every row becomes exactly one item, whether it is an orphan, its own parent or part of a
    // cycle.
    QCOMPARE(tree.items.size(), rows.size());
}

void TestRecordTree::itemKind_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("kind");  // -1: none
    // -1 in this column stands for an empty optional.
    QTest::newRow("integer") << QVariant(qint64(3)) << 3;
    // Text with surrounding spaces is read as its digits, and a whole real counts as its integer.
    // 2.5, NULL and non-numeric text give no kind.
    QTest::newRow("text digits") << QVariant(QStringLiteral(" 4 ")) << 4;
    QTest::newRow("whole real") << QVariant(2.0) << 2;
    QTest::newRow("fraction") << QVariant(2.5) << -1;
    QTest::newRow("NULL") << QVariant() << -1;
    QTest::newRow("text") << QVariant(QStringLiteral("x")) << -1;
}

void TestRecordTree::itemKind() {
    QFETCH(QVariant, stored);
    QFETCH(int, kind);
    QCOMPARE(records::chapterItemKind(stored).value_or(-1), kind);
}

QTEST_GUILESS_MAIN(TestRecordTree)
#include "tst_recordtree.moc"
