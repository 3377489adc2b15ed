// The probe that tells an outside test where to click: the boxes it gives are where the widgets, items and page
// elements are on the screen, whatever the zoom or the scroll position, and it says "none" for what is not there.

#include "GuiTestMain.h"
#include "base/AppFolder.h"
#include "base/ui/UiProbe.h"
#include "browser/ui/PageView.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace examora;
using examora::browser::PageView;
using examora::ui::UiProbe;

// Each check sends the probe the same requests an outside process would, over its local socket,
// and compares the answers with where Qt itself places the widgets, rows and page elements.
class TestUiProbe : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void widget_boxOnScreen_onlyWhatTakesClicks();
    void requests_unknownOrMalformed_data();
    void requests_unknownOrMalformed();
    void item_nested_boxOfItsRow();
    void element_boxFollowsScrollAndZoom();

private:
    QString ask(const QStringList& request);
    static QRect boxOf(const QString& answer);
    static QRect screenRect(const QWidget* w) { return {w->mapToGlobal(QPoint(0, 0)), w->size()}; }

    // Each member is created fresh in init for every test and reset in cleanup, so no window,
    // probe or socket carries over between tests.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<UiProbe> m_probe;
    std::unique_ptr<QWidget> m_window;
    QPushButton* m_button = nullptr;
    QCheckBox* m_box = nullptr;
    QTreeWidget* m_tree = nullptr;
    PageView* m_view = nullptr;
};

void TestUiProbe::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_probe = std::make_unique<UiProbe>();
    // Each test listens on a new socket file inside a new temporary folder, so no earlier test's
    // socket can answer.
    QVERIFY(m_probe->listen(m_dir->filePath(QStringLiteral("probe.sock"))));

    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("TFrm_Test"));
    auto* layout = new QVBoxLayout(m_window.get());
    // A hidden part of the same name comes first: the probe gives the one that shows.
    auto* hidden = new QPushButton(QStringLiteral("隐藏"), m_window.get());
    hidden->setObjectName(QStringLiteral("Button1"));
    hidden->hide();
    m_button = new QPushButton(QStringLiteral("查找试题"));
    m_button->setObjectName(QStringLiteral("Button1"));
    m_box = new QCheckBox(QStringLiteral("单选题"));
    m_box->setObjectName(QStringLiteral("RadioProblem"));
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("dxDBTreeView3"));
    m_view = new PageView;
    m_view->setObjectName(QStringLiteral("wb2"));
    m_view->setMinimumHeight(300);
    // Only the visible widgets go into the layout. The hidden Button1 is a child of the window but
    // not laid out.
    for (QWidget* w : std::initializer_list<QWidget*>{m_button, m_box, m_tree, m_view}) layout->addWidget(w);
    // Moving the window away from the origin makes screen positions differ from positions inside
    // the window, which the first test checks.
    m_window->move(37, 23);
    m_window->resize(700, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The window goes first, then the probe, then the folder that holds the probe's socket file.
void TestUiProbe::cleanup() {
    m_window.reset();
    m_probe.reset();
    m_dir.reset();
}

// One request per connection: the fields are joined by tabs and ended with a newline, and one
// answer line is read back. A failed connection returns a text that matches no expected answer.
QString TestUiProbe::ask(const QStringList& request) {
    QLocalSocket socket;
    socket.connectToServer(m_probe->socketPath());
    if (!socket.waitForConnected(2000)) return QStringLiteral("<no connection>");
    socket.write(request.join(u'\t').toUtf8() + '\n');
    socket.flush();
    QElapsedTimer clock;
    clock.start();
    while (!socket.canReadLine() && clock.elapsed() < UiProbe::kPageWaitMs + 5000) QTest::qWait(5);
    return QString::fromUtf8(socket.readLine()).trimmed();
}

// Four space-separated numbers are read as x, y, width and height. Any other answer, such as
// "none", gives an empty QRect, which never equals a real widget's box.
QRect TestUiProbe::boxOf(const QString& answer) {
    const QStringList f = answer.split(u' ');
    if (f.size() != 4) return {};
    return {f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt()};
}

void TestUiProbe::widget_boxOnScreen_onlyWhatTakesClicks() {
    QCOMPARE(boxOf(ask({"widget", "TFrm_Test"})), screenRect(m_window.get()));
    QCOMPARE(boxOf(ask({"widget", "TFrm_Test", "Button1"})), screenRect(m_button));
    QVERIFY(screenRect(m_button).topLeft() != m_button->pos());  // a screen position, not the window's own

    // A disabled button takes no click, so the probe answers none instead of a box.
    m_button->setEnabled(false);
    QCOMPARE(ask({"widget", "TFrm_Test", "Button1"}), QStringLiteral("none"));
    m_button->setEnabled(true);
    // A window that is still fading in takes no click yet.
    m_window->setWindowOpacity(0.5);
    QCOMPARE(ask({"widget", "TFrm_Test", "Button1"}), QStringLiteral("none"));
    m_window->setWindowOpacity(1.0);

    // A property answer is the value as text. An empty widget field asks about the window itself.
    QCOMPARE(ask({"property", "TFrm_Test", "RadioProblem", "checked"}), QStringLiteral("false"));
    m_box->setChecked(true);
    QCOMPARE(ask({"property", "TFrm_Test", "RadioProblem", "checked"}), QStringLiteral("true"));
    QCOMPARE(ask({"property", "TFrm_Test", "Button1", "text"}), QStringLiteral("查找试题"));
    QCOMPARE(ask({"property", "TFrm_Test", "", "visible"}), QStringLiteral("true"));

    // Gone from the screen: nothing to click, and no window to ask about.
    m_window->hide();
    QCOMPARE(ask({"widget", "TFrm_Test", "Button1"}), QStringLiteral("none"));
    QCOMPARE(ask({"property", "TFrm_Test", "", "visible"}), QStringLiteral("none"));
}

void TestUiProbe::requests_unknownOrMalformed_data() {
    // A lookup that finds nothing answers none. Only a request the probe cannot read at all gets
    // an error line, and that line echoes the fields joined by spaces.
    QTest::addColumn<QStringList>("request");
    QTest::addColumn<QString>("answer");
    QTest::newRow("no such window") << QStringList{"widget", "TFrm_Other", "Button1"} << "none";
    QTest::newRow("no such widget") << QStringList{"widget", "TFrm_Test", "Button9"} << "none";
    QTest::newRow("no such property") << QStringList{"property", "TFrm_Test", "Button1", "nothing"} << "none";
    QTest::newRow("no such item") << QStringList{"item", "TFrm_Test", "dxDBTreeView3", "第九节"} << "none";
    QTest::newRow("not a list") << QStringList{"item", "TFrm_Test", "Button1", "第"} << "none";
    QTest::newRow("not a page") << QStringList{"element", "TFrm_Test", "Button1", "body"} << "none";
    QTest::newRow("unknown request") << QStringList{"click", "TFrm_Test", "Button1"}
                                     << "error: not a request: click TFrm_Test Button1";
    QTest::newRow("fields missing") << QStringList{"element", "TFrm_Test"} << "error: not a request: element TFrm_Test";
}

void TestUiProbe::requests_unknownOrMalformed() {
    QFETCH(QStringList, request);
    QFETCH(QString, answer);
    QCOMPARE(ask(request), answer);
}

void TestUiProbe::item_nested_boxOfItsRow() {
    // Below many rows, two levels down in branches that are shut: opened and scrolled to, as a person would.
    for (int i = 0; i < 40; ++i) new QTreeWidgetItem(m_tree, {QStringLiteral("第%1章").arg(i)});
    auto* group = new QTreeWidgetItem(m_tree, {QStringLiteral("基础知识")});
    auto* subject = new QTreeWidgetItem(group, {QStringLiteral("药物化学")});
    auto* chapter = new QTreeWidgetItem(subject, {QStringLiteral("第一节 药物的结构、性质与稳定性")});
    m_tree->collapseAll();

    // "第一节" is only the start of the chapter's text. The probe finds the row from that fragment,
    // then opens and scrolls to it.
    const QRect box = boxOf(ask({"item", "TFrm_Test", "dxDBTreeView3", "第一节"}));
    QVERIFY(box.isValid());
    QWidget* viewport = m_tree->viewport();
    // The expected box is the row clipped to the viewport and mapped to the screen. itemAt at its
    // centre then proves that the row really shows there.
    const QRect row = m_tree->visualItemRect(chapter).intersected(viewport->rect());
    QCOMPARE(box, QRect(viewport->mapToGlobal(row.topLeft()), row.size()));
    QVERIFY(screenRect(viewport).contains(box));
    QCOMPARE(m_tree->itemAt(viewport->mapFromGlobal(box.center())), chapter);
    // Without a text: the first item with nothing below it, here the first top row.
    QCOMPARE(m_tree->itemAt(viewport->mapFromGlobal(boxOf(ask({"item", "TFrm_Test", "dxDBTreeView3", ""})).center())),
             m_tree->topLevelItem(0));
}

void TestUiProbe::element_boxFollowsScrollAndZoom() {
    // A 3000-pixel spacer puts #far well below the first screen, so the probe has to scroll it
    // into sight before giving a box.
    QString body = QStringLiteral("<p id=top>题干</p>");
    body += QStringLiteral("<div style=\"height:3000px\"></div><input id=far type=button value=\"收藏本题\">");
    body += QStringLiteral("<div id=hidden style=\"display:none\" value=\"right\">x</div>");
    m_view->loadQuestionPage(base::appFolder(), body);
    QVERIFY(m_view->waitForLoaded());

    // Far down the page: brought into sight, and its box is where the page now has it.
    const QRect far = boxOf(ask({"element", "TFrm_Test", "wb2", "#far"}));
    QVERIFY2(far.isValid(), qPrintable(ask({"element", "TFrm_Test", "wb2", "#far"})));
    QVERIFY(screenRect(m_view).contains(far));
    // The element's rectangle is read from the page after the probe has scrolled. At zoom 1 the
    // page's coordinates are the view's own pixels, so mapping them to the screen must give the
    // probe's box.
    const QVariantList inPage =
        m_view
            ->evaluate(QStringLiteral("(function(){var r=document.getElementById('far').getBoundingClientRect();"
                                      "return [r.left,r.top,r.width,r.height];})()"))
            .value_or(QVariant())
            .toList();
    QCOMPARE(inPage.size(), 4);
    QCOMPARE(far, QRect(m_view->mapToGlobal(QPoint(inPage[0].toInt(), inPage[1].toInt())),
                        QSize(inPage[2].toInt(), inPage[3].toInt())));

    // At twice the size the box is twice as large, and still on the screen where the view is.
    m_view->setZoom(2.0);
    // The zoom and the new layout take effect later, hence the QTRY waits. A margin of 2 pixels
    // either way allows for rounding of the doubled width.
    QTRY_COMPARE(m_view->page()->zoomFactor(), 2.0);
    QTRY_VERIFY(boxOf(ask({"element", "TFrm_Test", "wb2", "#far"})).width() >= far.width() * 2 - 2);
    const QRect zoomed = boxOf(ask({"element", "TFrm_Test", "wb2", "#far"}));
    QVERIFY(zoomed.width() <= far.width() * 2 + 2);
    QVERIFY(screenRect(m_view).contains(zoomed));

    // An element with display:none has no box. An element that does not match and a selector that
    // cannot be parsed both answer none instead of an error.
    QCOMPARE(ask({"element", "TFrm_Test", "wb2", "#hidden"}), QStringLiteral("none"));
    QCOMPARE(ask({"element", "TFrm_Test", "wb2", "#nothing"}), QStringLiteral("none"));
    QCOMPARE(ask({"element", "TFrm_Test", "wb2", "[[not a selector"}), QStringLiteral("none"));
    // value reads the value attribute, even from a hidden element. The paragraph #top has none, so
    // it answers none like a missing element.
    QCOMPARE(ask({"value", "TFrm_Test", "wb2", "#hidden"}), QStringLiteral("right"));
    QCOMPARE(ask({"value", "TFrm_Test", "wb2", "input[type=button]"}), QStringLiteral("收藏本题"));
    QCOMPARE(ask({"value", "TFrm_Test", "wb2", "#top"}), QStringLiteral("none"));
    QCOMPARE(ask({"value", "TFrm_Test", "wb2", "#nothing"}), QStringLiteral("none"));
}

EXAMORA_GUI_TEST_MAIN(TestUiProbe)
#include "tst_uiprobe.moc"
