// The panels that work inside the main window build their own trees and views: on a bare host they show the bank
// as they do in the main window, and the main window lays each beside its tree in its own function panel.

#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "app/ui/MainWindow.h"
#include "app/ui/Startup.h"
#include "app/ui/UpdateCheck.h"
#include "base/ui/ShellAccess.h"
#include "browser/ui/PageView.h"
#include "practice/ui/ChapterPanel.h"
#include "practice/ui/OutlinePanel.h"
#include "records/ui/RecordBrowser.h"
#include "store/BankCodes.h"
#include "store/DataModule.h"
#include "store/RecordStore.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

using namespace examora;
using namespace examora::ui;

namespace {

// A host that is not the main window: it lays the placed widgets out in a row.
class BareHost final : public QWidget, public ShellAccess {
public:
    BareHost() { new QHBoxLayout(this); }
    QWidget* shellWindow() override { return this; }
    QIcon treeImage(int) const override { return {}; }
    QString statusText(int) const override { return {}; }
    MainPanel mainPanel() const override { return MainPanel::Collections; }
    void setErrorProblemId(const QString&) override {}
    void placeOutline(QTreeView* tree, browser::PageView* page) override { place(tree, page); }
    void placeChapters(QTreeView* tree, QTableView* grid) override { place(tree, grid); }
    void placeRecords(QTreeView* tree, browser::PageView* page) override { place(tree, page); }

private:
    void place(QWidget* tree, QWidget* view) {
        layout()->addWidget(tree);
        layout()->addWidget(view);
    }
};

// The first node without children, depth first.
QModelIndex firstLeaf(const QAbstractItemModel* model, const QModelIndex& parent = {}) {
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        if (!model->hasChildren(i)) return i;
        if (const QModelIndex leaf = firstLeaf(model, i); leaf.isValid()) return leaf;
    }
    return {};
}

}  // namespace

class TestPanels : public test::GuiTestCase {
    Q_OBJECT
private slots:
    void panels_onBareHost_showTheBank();
    void panels_inMainWindow_besideTheirTree_data();
    void panels_inMainWindow_besideTheirTree();
};

void TestPanels::panels_onBareHost_showTheBank() {
    RecordStore(m_data->db()).addCollection(1, 1, 111);
    BareHost host;
    auto* outline = new OutlinePanel(host, *m_data);
    auto* chapters = new ChapterPanel(host, *m_data);
    auto* records = new RecordBrowser(host, *m_data);
    host.resize(1000, 600);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    for (QWidget* w : std::initializer_list<QWidget*>{outline->tree(), outline->page(), chapters->tree(),
                                                      chapters->grid(), records->tree(), records->page()})
        QCOMPARE(w->window(), &host);

    // The outline shows its text, the chapter list its first group's chapters, the records their chapter.
    outline->openPanel();
    QVERIFY(outline->tree()->model()->rowCount() > 0);
    outline->showNodeText(firstLeaf(outline->tree()->model()));
    QVERIFY(outline->page()->waitForLoaded());
    QVERIFY(!outline->page()->pageBytes().isEmpty());

    chapters->openPanel();
    QVERIFY(chapters->tree()->model()->rowCount() > 0);
    QVERIFY(chapters->grid()->model()->rowCount() > 0);
    QCOMPARE(chapters->grid()->model()->rowCount(), chapters->rows().size());

    QVERIFY(records->loadTree(Collection) > 0);
    QVERIFY(records->tree()->isEnabled());
    const QModelIndex chapter = firstLeaf(records->tree()->model());
    QVERIFY(chapter.isValid());
    records->showChapterRecords(chapter);
    QVERIFY(records->page()->waitForLoaded());
    QVERIFY(records->page()->pageBytes().contains("problem_1"));
    QVERIFY(m_hooks.messages.isEmpty());
}

void TestPanels::panels_inMainWindow_besideTheirTree_data() {
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("view");
    QTest::newRow("outline") << "rzpnlKaoSDG"
                             << "dxDBTreeView1"
                             << "WebBrowser1";
    QTest::newRow("chapters") << "rzpnlKaoSProblem"
                              << "dxDBTreeView2"
                              << "CRDBGrid1";
    QTest::newRow("records") << "rzpnlCommon"
                             << "dxDBTreeView3"
                             << "wb2";
}

void TestPanels::panels_inMainWindow_besideTheirTree() {
    QFETCH(QString, panel);
    QFETCH(QString, tree);
    QFETCH(QString, view);
    MainWindow main(m_folder, *m_data);
    main.updateCheck()->timer()->stop();  // no network here
    attachMainPanels(main, *m_data);
    // One of each in the whole window, the tree first and the view beside it in the panel's splitter.
    const QList<QWidget*> trees = main.findChildren<QWidget*>(tree);
    const QList<QWidget*> views = main.findChildren<QWidget*>(view);
    QCOMPARE(trees.size(), 1);
    QCOMPARE(views.size(), 1);
    auto* splitter = main.findChild<QWidget*>(panel)->findChild<QSplitter*>(panel + QStringLiteral("_Splitter"));
    QVERIFY(splitter);
    QCOMPARE(splitter->count(), 2);
    QCOMPARE(splitter->widget(0), trees.first());
    QCOMPARE(splitter->widget(1), views.first());
    QVERIFY(qobject_cast<QTreeView*>(trees.first()));
}

EXAMORA_GUI_TEST_MAIN(TestPanels)
#include "tst_panels.moc"
