// The outline browser: the tree built from the outline's key, parent and caption, what a click on a node shows,
// and which nodes opening the panel collapses and selects.

#include "TestSupport.h"
#include "practice/OutlineTree.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"

#include <QtTest>

using namespace examora;
using namespace examora::practice;

namespace {

using Shown = std::optional<QString>;

// "id:parent" per node; the caption is "n<id>".
QVector<OutlineNode> outlineOf(const QString& listing) {
    // Keys are parsed as doubles so real keys like 1.5 work. Each node is given 1 as its third
    // field.
    QVector<OutlineNode> nodes;
    for (const QString& n : listing.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList p = n.split(u':');
        nodes.push_back({p[0].toDouble(), p[1].toDouble(), 1, QStringLiteral("n") + p[0]});
    }
    return nodes;
}

// "caption/depth" in display order, with the parent's caption: "n2<n1/1".
QString shape(const OutlineTree& tree) {
    // A parent below 0 marks a top-level node. Otherwise the parent is an index into nodes(), and
    // its caption is appended after '<'.
    QStringList out;
    for (const OutlineTreeNode& n : tree.nodes()) {
        QString s = n.caption;
        if (n.parent >= 0) s += u'<' + tree.nodes()[n.parent].caption;
        out << s + u'/' + QString::number(n.depth);
    }
    return out.join(u' ');
}

}  // namespace

class TestOutline : public QObject {
    Q_OBJECT
private slots:
    void tree_shape_data();
    void tree_shape();
    void tree_pictures();
    void opening_collapseAndSelect_data();
    void opening_collapseAndSelect();
    void click_showsLeafTextOnly();
};

void TestOutline::tree_shape_data() {
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    // The listing interleaves the groups, yet the display is depth first: n1, n11, n111, n12, n2,
    // n21.
    QTest::newRow("children follow their parent in listing order") << "1:0 11:1 2:0 12:1 111:11 21:2"
                                                                   << "n1/0 n11<n1/1 n111<n11/2 n12<n1/1 n2/0 n21<n2/1";
    QTest::newRow("child listed before its parent") << "11:1 1:0"
                                                    << "n1/0 n11<n1/1";
    // Parent 99 names no node and -1 is no key, so both are top level. 7 still goes under 5.
    QTest::newRow("parent naming no node is top-level") << "5:99 6:-1 7:5"
                                                        << "n5/0 n7<n5/1 n6/0";
    // 2 and 3 point at each other and 4 at itself; none can reach a top-level node, so all are
    // dropped, while 5 under 1 is kept.
    QTest::newRow("a cycle of parents cannot be shown") << "1:0 2:3 3:2 4:4 5:1"
                                                        << "n1/0 n5<n1/1";
    QTest::newRow("real keys") << "1.5:0 2.5:1.5"
                               << "n1.5/0 n2.5<n1.5/1";
}

void TestOutline::tree_shape() {
    QFETCH(QString, outline);
    const OutlineTree tree(outlineOf(outline));
    QTEST(shape(tree), "expected");
    // A node counts as a leaf exactly when it has no children.
    for (int i = 0; i < tree.nodes().size(); ++i) QCOMPARE(tree.isLeaf(i), tree.nodes()[i].children.isEmpty());
}

void TestOutline::tree_pictures() {
    // Only the values 1 and 2 have a picture, and both map to index 2.
    QCOMPARE(OutlineTree::imageIndex(0), std::optional<int>());
    QCOMPARE(OutlineTree::imageIndex(1), std::optional<int>(2));
    QCOMPARE(OutlineTree::imageIndex(2), std::optional<int>(2));
    QCOMPARE(OutlineTree::imageIndex(3), std::optional<int>());
}

// In every row here, collapse lists up to the first two nodes in display order, and select is the
// second one, or the only one. For "1:0 2:0 11:1" the display order is n1, n11, n2, so n11 is
// selected.
void TestOutline::opening_collapseAndSelect_data() {
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("collapse");
    QTest::addColumn<QString>("select");  // caption, empty for none
    QTest::newRow("empty outline selects nothing") << ""
                                                   << ""
                                                   << "";
    QTest::newRow("single node is selected itself") << "1:0"
                                                    << "n1"
                                                    << "n1";
    QTest::newRow("second in display order") << "1:0 2:0 11:1"
                                             << "n1 n11"
                                             << "n11";
    QTest::newRow("two roots") << "1:0 2:0"
                               << "n1 n2"
                               << "n2";
}

void TestOutline::opening_collapseAndSelect() {
    QFETCH(QString, outline);
    const OutlineTree tree(outlineOf(outline));
    const OutlineOpening opening = openOutline(tree);
    QStringList collapsed;
    for (int i : opening.collapse) collapsed << tree.nodes()[i].caption;
    QTEST(collapsed.join(u' '), "collapse");
    QTEST(opening.select ? tree.nodes()[*opening.select].caption : QString(), "select");
}

void TestOutline::click_showsLeafTextOnly() {
    // In display order the nodes are 0 第一单元, 1 细目一, 2 细目二 and 3 第二单元. Node 11 has two text rows,
    // and only the first is shown.
    QTemporaryDir tmp;
    const QString bankFile = test::makeEmptyBank(tmp.path(), QStringLiteral("src.db3"));
    {
        Database db;
        openBank(db, bankFile);
        db.exec(QStringLiteral(R"(
            insert into ICOM_OUTLINE_TABLE values (1, 0, 1, '第一单元'), (11, 1, 1, '细目一'), (12, 1, 1, '细目二'),
              (2, 0, 1, '第二单元');
            insert into ICOM_OUTLINE_VALUE_TABLE values (1, '<p>单元</p>'), (11, '<p>要点 "一"</p>'),
              (11, '<p>第二行不显示</p>');
        )"));
    }
    DataModule dm(test::makeAppFolder(tmp, bankFile));
    dm.create();
    const OutlineTree tree(dm.outline());
    QCOMPARE(shape(tree), QStringLiteral("第一单元/0 细目一<第一单元/1 细目二<第一单元/1 第二单元/0"));

    const OutlineOpening opening = openOutline(tree);
    QCOMPARE(*opening.select, 1);
    QCOMPARE(clickOutlineNode(dm, tree, *opening.select), Shown(QStringLiteral("<p>要点 \"一\"</p>")));
    QCOMPARE(dm.currentOutlineId().value_or(-1), 11.0);

    // Node 0 has a text row, but since it has children nothing is returned; the current outline id
    // still moves to 1.
    QCOMPARE(clickOutlineNode(dm, tree, 0), Shown());  // has children: the page keeps its text
    QCOMPARE(dm.currentOutlineId().value_or(-1), 1.0);
    // An engaged empty string means a leaf without a text row, which clears the page. nullopt
    // leaves the page as it was, as it does for indexes 4 and -1 that name no node.
    QCOMPARE(clickOutlineNode(dm, tree, 2), Shown(QString()));  // a leaf without a text row
    QCOMPARE(clickOutlineNode(dm, tree, 3), Shown(QString()));
    QCOMPARE(clickOutlineNode(dm, tree, 4), Shown());  // no such node
    QCOMPARE(clickOutlineNode(dm, tree, -1), Shown());

    // Opening again selects the same node and shows the same text.
    QCOMPARE(clickOutlineNode(dm, tree, *openOutline(tree).select), Shown(QStringLiteral("<p>要点 \"一\"</p>")));
}

QTEST_GUILESS_MAIN(TestOutline)
#include "tst_outline.moc"
