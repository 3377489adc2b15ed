// Chapter practice driven headless through the real windows and the real page engine: the outline and chapter
// panels of the main window, practice windows on every ItemKind, answers colouring the sheet, collecting,
// notes and error feedback from the page, several windows at once.

#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "app/ui/MainWindow.h"
#include "app/ui/Startup.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/Log.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PictureButton.h"
#include "browser/ui/PageView.h"
#include "pages/PageFrame.h"
#include "pages/PageRenderer.h"
#include "practice/OutlineTree.h"
#include "practice/ui/ChapterPanel.h"
#include "practice/ui/MistakeSetsWindow.h"
#include "practice/ui/OutlinePanel.h"
#include "practice/ui/PracticeWindow.h"
#include "print/ui/PrintWindow.h"
#include "records/ui/FeedbackWindow.h"
#include "records/ui/NotesWindow.h"
#include "store/AnswerStore.h"
#include "store/BankLookups.h"
#include "store/DataModule.h"
#include "store/RecordStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>

using namespace examora;
using namespace examora::ui;
using examora::test::onNextModal;
using Mark = practice::PracticeSheetState::Mark;

namespace {

// Builds page script that clicks the element with the given id. The tests drive answers,
// collecting, notes and feedback through the page this way, as a user would.
QString click(const QString& id) { return QStringLiteral("document.getElementById('%1').click();").arg(id); }

// Samples one pixel a few pixels inside the top-left corner of the rendered widget. The tests
// compare its channels to tell the colour of a sheet button's face.
QRgb fillOf(QWidget* w) { return w->grab().toImage().pixel(3, 3); }

// A single-choice chapter made longer: its first question copied, options and all, under every further number up
// to `total`.
void growChapter(Database& db, std::int64_t treeId, int total) {
    // The first question by LEVEL_CODE is the template that every added question copies.
    const std::int64_t first =
        db.scalar(QStringLiteral("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID=? order by LEVEL_CODE "
                                 "limit 1"),
                  treeId)
            .toLongLong();
    // The highest existing number; new questions are numbered from the one after it.
    const int last =
        db.scalar(QStringLiteral("select max(LEVEL_CODE) from ICOM_RADIO_LEVEL_TABLE where TREE_ID=?"), treeId).toInt();
    // Both inserts commit together, so the chapter never has new questions without their options.
    Transaction t(db);
    // The recursive query yields the codes last + 1 up to total, and one copy of the template row
    // is inserted for each. For example, with last 20 and total 110 it adds codes 21 to 110, 90
    // questions in all.
    db.prepare(
          QStringLiteral("with recursive n(code) as (select ? + 1 union all select code + 1 from n where code < ?) "
                         "insert into ICOM_RADIO_LEVEL_TABLE (TREE_ID, LEVEL_CODE, LEVEL_VALUE, EXPLAIN_VALUE, "
                         "config_id, SUBJECT_ID) select TREE_ID, code, LEVEL_VALUE, EXPLAIN_VALUE, config_id, "
                         "SUBJECT_ID from n, ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = ?"))
        .bindAll(last, total, first)
        .exec();
    // This must run after the question insert: it selects the newly added rows (code above the old
    // last) and copies the template's option rows under each one. With four options and 90 new
    // questions, 360 option rows are added.
    db.prepare(QStringLiteral("insert into ICOM_RADIO_QUESTION_TABLE (LEVEL_ID, QUESTION_CODE, QUESTION_VALUE, "
                              "IF_RIGHT) select l.LEVEL_ID, q.QUESTION_CODE, q.QUESTION_VALUE, q.IF_RIGHT from "
                              "ICOM_RADIO_LEVEL_TABLE l join ICOM_RADIO_QUESTION_TABLE q on q.LEVEL_ID = ? "
                              "where l.TREE_ID = ? and l.LEVEL_CODE > ?"))
        .bindAll(first, treeId, last)
        .exec();
    t.commit();
}

}  // namespace

class TestPracticeWindow : public test::GuiTestCase {
    Q_OBJECT
public:
    TestPracticeWindow() : GuiTestCase(test::Opens::Bank, test::Pictures::All) {}

private slots:
    void init();
    void cleanup();

    void outline_switchSelectsSecondNode_parentClickKeepsPage();
    void chapterPanel_switchListsFirstGroup_gridColumns();
    void chapterPanel_doubleClickOnEmptyGrid_opensNothing();
    void open_eachItemKind_data();
    void open_eachItemKind();
    void answers_colourSheetAndCount();
    void answers_multipleChoiceAndExercise_throughPage();
    void sheet_jumpAndUnknownNumbers_safe();
    void sheet_longChapter_rowsOnGridEveryButtonReachable_data();
    void sheet_longChapter_rowsOnGridEveryButtonReachable();
    void collect_thenUncollect_messagesCaptionsRecords();
    void notes_writtenTwice_storedExactly();
    void notes_subjectiveQuestion_emptyPage();
    void feedback_fromPage_windowOnQuestion();
    void twoWindows_keepOwnChapterSheetAndId();
    void titleBar_maximiseRestoreAndCloseFrees();
    void resume_afterRestart_sheetCountersPageAndView();
    void resume_cancelled_startsAfreshKeepsHistory();
    void matching_pickRecordedAndPutBack();
    void mistakes_wrongListedRightLeaves_errorBookKept();

private:
    // id and code are the question's LEVEL_ID and LEVEL_CODE. code is the number of its sheet
    // button. right and wrong are option QUESTION_IDs with IF_RIGHT 1 and 0, and each stays 0 when
    // no matching row is found.
    struct Item {
        std::int64_t id = 0;
        int code = 0;
        std::int64_t right = 0;  // option ids
        std::int64_t wrong = 0;
    };
    // Returns the question at the given zero-based position by number within a single-choice
    // chapter, or a zeroed Item when there is none.
    Item radioItem(std::int64_t treeId, int offset);
    PracticeWindow* openChapter(std::int64_t treeId);
    // As quitting and starting the program again: every window and the data module go, then come back.
    void restart();

    // Destroying the main window destroys the practice windows it owns. The three panel pointers
    // below are not owned and are only valid while m_main lives.
    std::unique_ptr<MainWindow> m_main;
    OutlinePanel* m_outline = nullptr;
    ChapterPanel* m_chapters = nullptr;
    MistakeSetsWindow* m_mistakes = nullptr;
};

void TestPracticeWindow::init() {
    // A fresh copy of the sample bank for every test: records written by one never reach another.
    startWindowTest();
    // Stops here when the shared setup has already failed, so no window is built on a missing data
    // module.
    if (QTest::currentTestFailed()) return;
    // Clears a chapter title left by an earlier test, so checks that the title is set or still
    // empty see only this test's doing.
    base::appValues().currentChapterTitle.clear();

    m_main = std::make_unique<MainWindow>(m_folder, *m_data);
    const MainPanels panels = attachMainPanels(*m_main, *m_data);
    m_outline = panels.outline;
    m_chapters = panels.chapters;
    m_mistakes = panels.mistakes;
    m_main->show();
    // A window that never gets exposed fails the test at setup rather than later in a confusing
    // way.
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

// The windows are destroyed before the data module they hold by reference. A new module on the
// same folder then reopens the same database, so records written before the restart are still
// there.
void TestPracticeWindow::restart() {
    m_main.reset();
    m_data.reset();
    m_data = std::make_unique<DataModule>(m_folder);
    m_data->create();
    m_main = std::make_unique<MainWindow>(m_folder, *m_data);
    // The panel pointers must be taken again; the old ones died with the old main window.
    const MainPanels panels = attachMainPanels(*m_main, *m_data);
    m_outline = panels.outline;
    m_chapters = panels.chapters;
    m_mistakes = panels.mistakes;
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void TestPracticeWindow::cleanup() {
    m_main.reset();  // owns the practice windows
    // No practice window may outlive the main window, or the next test would find it as current.
    QVERIFY(!PracticeWindow::current());
    endWindowTest();
}

TestPracticeWindow::Item TestPracticeWindow::radioItem(std::int64_t treeId, int offset) {
    Database& db = m_data->db();
    // LIMIT 1 OFFSET n picks the n-th question in number order, so offset 0 is the chapter's first
    // question.
    Statement st =
        db.prepare(QStringLiteral("select LEVEL_ID, LEVEL_CODE from ICOM_RADIO_LEVEL_TABLE where TREE_ID=? order by "
                                  "LEVEL_CODE limit 1 offset ?"));
    st.bindAll(treeId, offset);
    Item item;
    // When the chapter has fewer questions than the offset, all fields stay 0; callers check
    // item.id before using it.
    if (!st.next()) return item;
    item.id = st.int64(0);
    item.code = static_cast<int>(st.int64(1));
    item.right = db.scalar(QStringLiteral("select QUESTION_ID from ICOM_RADIO_QUESTION_TABLE where LEVEL_ID=? and "
                                          "IF_RIGHT=1 limit 1"),
                           item.id)
                     .toLongLong();
    item.wrong = db.scalar(QStringLiteral("select QUESTION_ID from ICOM_RADIO_QUESTION_TABLE where LEVEL_ID=? and "
                                          "IF_RIGHT=0 limit 1"),
                           item.id)
                     .toLongLong();
    return item;
}

// As the user does it: the chapter's group in the practice tree, the chapter's row in the grid, a double click.
PracticeWindow* TestPracticeWindow::openChapter(std::int64_t treeId) {
    // The chapter's parent group (ICO_TREE_ID) is what the chapter tree lists; the chapter itself
    // is a row in the grid.
    const std::int64_t group =
        m_data->db()
            .scalar(QStringLiteral("select ICO_TREE_ID from ICOM_QUESTION_TREE_TABLE where TREE_ID=?"), treeId)
            .toLongLong();
    QTreeView* tree = m_chapters->tree();
    // Finds the tree node whose UserRole + 1 data equals the group id, searching the whole tree
    // and stopping at the first match.
    const QModelIndexList found =
        tree->model()->match(tree->model()->index(0, 0), Qt::UserRole + 1, QVariant::fromValue<qlonglong>(group), 1,
                             Qt::MatchExactly | Qt::MatchRecursive);
    // Each step that cannot find its target returns nullptr, so callers only need QVERIFY on the
    // result.
    if (found.isEmpty()) return nullptr;
    m_main->showChapterPractice();
    m_chapters->showNodeChapters(found.first());
    int row = -1;
    // Keeps the last grid row whose treeId matches.
    for (int r = 0; r < m_chapters->rows().size(); ++r)
        if (m_chapters->rows()[r].treeId == treeId) row = r;
    if (row < 0) return nullptr;
    QTableView* grid = m_chapters->grid();
    // Column 1 is the title column. The single click first makes the row current, then the double
    // click on the same point opens it.
    const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    // Remembering the current window lets a double click that opens nothing be told apart from one
    // that opens a new window. Without this, an older window would be returned when a second
    // chapter is opened.
    PracticeWindow* before = PracticeWindow::current();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    PracticeWindow* w = PracticeWindow::current();
    if (!w || w == before) return nullptr;
    // The window is returned only once it is shown on screen, so callers can grab and click it at
    // once.
    return QTest::qWaitForWindowExposed(w) ? w : nullptr;
}

void TestPracticeWindow::outline_switchSelectsSecondNode_parentClickKeepsPage() {
    const practice::OutlineTree& outline = m_outline->outline();
    QVERIFY(outline.nodes().size() > 2);
    m_main->showOutline();
    // The outline panel must be the one shown after switching.
    QCOMPARE(m_main->visibleFunctionPanel()->objectName(), QStringLiteral("rzpnlKaoSDG"));
    QTreeView* tree = m_outline->tree();
    // On opening, the second node of the outline is selected, not the root.
    QCOMPARE(tree->currentIndex().data().toString(), outline.nodes()[1].caption);
    // The second node's text when it is a leaf; a node with children shows nothing.
    const bool secondIsLeaf = outline.isLeaf(1);
    if (secondIsLeaf) {
        const QString text =
            m_data->db()
                .scalar(QStringLiteral("select OUTLINE_VALUE_STR from ICOM_OUTLINE_VALUE_TABLE where OUTLINE_ID=?"),
                        outline.nodes()[1].id)
                .toString();
        QVERIFY(m_outline->page()->waitForLoaded());
        // A leaf's page is exactly the Practice frame wrapped around the text stored for that
        // node, byte for byte.
        QCOMPARE(m_outline->page()->pageBytes(),
                 pages::pageBytes(pages::FrameVariant::Practice, base::appFolder(), text));
    } else {
        QVERIFY(m_outline->page()->pageBytes().isEmpty());
    }

    // A leaf further down shows its own text.
    int leaf = -1;
    // Searches from the third node on for a leaf other than the one already selected.
    for (int i = 2; i < outline.nodes().size() && leaf < 0; ++i)
        if (outline.isLeaf(i)) leaf = i;
    QVERIFY(leaf > 0);
    // The tree's UserRole + 1 data holds the node's index in outline.nodes(), so matching on
    // `leaf` finds that node.
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::UserRole + 1, leaf, 1,
                                                       Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    m_outline->showNodeText(found.first());
    QVERIFY(m_outline->page()->waitForLoaded());
    const QString leafText =
        m_data->db()
            .scalar(QStringLiteral("select OUTLINE_VALUE_STR from ICOM_OUTLINE_VALUE_TABLE where OUTLINE_ID=?"),
                    outline.nodes()[leaf].id)
            .toString();
    const QByteArray shown = m_outline->page()->pageBytes();
    QCOMPARE(shown, pages::pageBytes(pages::FrameVariant::Practice, base::appFolder(), leafText));

    // The root has children: the page keeps the text it shows.
    m_outline->showNodeText(tree->model()->index(0, 0));
    // Showing a node with children must leave the page bytes untouched rather than blanking them.
    QCOMPARE(m_outline->page()->pageBytes(), shown);

    // Opening the outline again collapses the first two nodes and selects the second again.
    tree->expandAll();
    m_main->showOutline();
    QCOMPARE(tree->currentIndex().data().toString(), outline.nodes()[1].caption);
    QVERIFY(!tree->isExpanded(tree->currentIndex()));  // collapsed again, though visible
    if (secondIsLeaf)
        QVERIFY(m_outline->page()->waitForLoaded());
    else
        QCOMPARE(m_outline->page()->pageBytes(), shown);
}

void TestPracticeWindow::chapterPanel_switchListsFirstGroup_gridColumns() {
    m_main->showChapterPractice();
    // The main window records the chapter-practice function as type "9".
    QCOMPARE(m_main->mainFunctionType(), QStringLiteral("9"));
    QCOMPARE(m_main->visibleFunctionPanel()->objectName(), QStringLiteral("rzpnlKaoSProblem"));
    QTreeView* tree = m_chapters->tree();
    // The second node: the first child of the first root.
    QCOMPARE(tree->currentIndex().parent(), tree->model()->index(0, 0));
    QCOMPARE(tree->currentIndex().row(), 0);
    const QVector<ChapterRow> rows = m_chapters->rows();
    QVERIFY(!rows.isEmpty());
    // The data module's current chapter follows the grid's first row.
    QCOMPARE(m_data->currentChapter->treeId, rows.first().treeId);

    QTableView* grid = m_chapters->grid();
    const QStringList titles{QStringLiteral("章节"), QStringLiteral("标题"), QStringLiteral("总题数")};
    // Column widths in pixels, in the same order as the titles.
    const int widths[] = {88, 548, 110};
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        QCOMPARE(grid->columnWidth(c), widths[c]);
    }
    QCOMPARE(grid->model()->rowCount(), rows.size());
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("第1章"));
    QCOMPARE(grid->model()->index(0, 1).data().toString(), rows.first().title);
    // The count column shows the same number the data module gives for the chapter and its kind.
    QCOMPARE(grid->model()->index(0, 2).data().toInt(),
             m_data->chapterQuestionCount(rows.first().treeId, rows.first().levelType));
    QCOMPARE(grid->currentIndex().row(), 0);

    // A root keeps the list; a second group replaces it with its own chapters.
    m_chapters->showNodeChapters(tree->model()->index(1, 0));
    QCOMPARE(m_chapters->rows().size(), rows.size());
    // The second child of the first root is another group, so its chapters replace the list.
    m_chapters->showNodeChapters(tree->model()->index(1, 0, tree->model()->index(0, 0)));
    QVERIFY(m_chapters->rows().first().treeId != rows.first().treeId);
    // The grid's rows are kept in tbl_temp_threetree, so the table holds exactly as many rows as
    // the panel lists.
    QCOMPARE(m_data->db().scalar(QStringLiteral("select count(*) from tbl_temp_threetree")).toInt(),
             m_chapters->rows().size());
}

void TestPracticeWindow::chapterPanel_doubleClickOnEmptyGrid_opensNothing() {
    // The main window is built again after the table is emptied, so the panel starts with an empty
    // grid. Only m_chapters is refreshed here, so this test must not use m_outline or m_mistakes.
    m_main.reset();
    m_data->db().exec(QStringLiteral("delete from tbl_temp_threetree"));
    m_main = std::make_unique<MainWindow>(m_folder, *m_data);
    m_chapters = attachMainPanels(*m_main, *m_data).chapters;
    m_main->show();
    m_main->showFunctionPanel(m_main->findChild<QWidget*>(QStringLiteral("rzpnlKaoSProblem")));
    QCOMPARE(m_chapters->grid()->model()->rowCount(), 0);
    // A double click on the empty grid's viewport hits no row.
    QTest::mouseDClick(m_chapters->grid()->viewport(), Qt::LeftButton, {}, QPoint(50, 10));
    QVERIFY(!PracticeWindow::current());
    // Opening directly, without any row, also yields no window.
    QVERIFY(!m_chapters->openPracticeWindow());
    // The title cleared in init stays empty, because nothing was opened.
    QVERIFY(base::appValues().currentChapterTitle.isEmpty());
}

void TestPracticeWindow::open_eachItemKind_data() {
    // The sample bank's chapter ids for each item kind. The last row is a chapter whose kind has
    // no page renderer.
    QTest::addColumn<std::int64_t>("treeId");
    QTest::addColumn<int>("kind");
    QTest::newRow("single choice") << std::int64_t(111) << 1;
    QTest::newRow("multiple choice") << std::int64_t(121) << 2;
    QTest::newRow("shared stem") << std::int64_t(323) << 3;
    QTest::newRow("exercise") << std::int64_t(422) << 4;
    QTest::newRow("subjective") << std::int64_t(222) << 6;
    QTest::newRow("matching") << std::int64_t(312) << 8;
    QTest::newRow("no renderer (kind 0)") << std::int64_t(212) << 0;
}

void TestPracticeWindow::open_eachItemKind() {
    QFETCH(std::int64_t, treeId);
    QFETCH(int, kind);
    // The count is read from the database before opening, so the window's buttons are checked
    // against an independent figure.
    const int total = m_data->chapterQuestionCount(treeId, kind);
    const QString title =
        m_data->db()
            .scalar(QStringLiteral("select TREE_TITLE from ICOM_QUESTION_TREE_TABLE where TREE_ID=?"), treeId)
            .toString();
    PracticeWindow* w = openChapter(treeId);
    QVERIFY(w);
    // The practice window opens at a fixed 1050 × 712 size.
    QCOMPARE(w->size(), QSize(1050, 712));
    QCOMPARE(w->chapter().treeId, treeId);
    QCOMPARE(w->chapter().levelType, kind);
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Lbl_Title"))->text(), title);
    QCOMPARE(base::appValues().currentChapterTitle, title);
    // The window's first status field mirrors the main window's.
    QCOMPARE(w->statusText(0), m_main->statusText(0));

    // A kind with no renderer gives a blank view and a chapter with no questions, so no buttons
    // are expected below.
    if (kind == 0) {
        QVERIFY(w->pageView()->pageBytes().isEmpty());  // no page: the view stays blank
        QCOMPARE(total, 0);
    } else {
        QVERIFY(w->pageView()->waitForLoaded());
        QVERIFY(total > 0);
        // Either a question block (class wk) or any text shows that something was rendered into
        // the page.
        QCOMPARE(w->pageView()
                     ->evaluate(QStringLiteral("document.getElementsByClassName('wk').length > 0 || "
                                               "document.body.innerText.length > 0"))
                     ->toBool(),
                 true);
    }
    QCOMPARE(w->findChildren<SheetButton*>().size(), total);
    for (int n = 1; n <= total; ++n) {
        SheetButton* b = w->sheetButton(n);
        QVERIFY(b);
        QCOMPARE(b->objectName(), QStringLiteral("Dy_panel%1").arg(n));
        QCOMPARE(b->text(), QString::number(n));
        QCOMPARE(b->mark(), Mark::NotAnswered);
        // Every button's geometry must equal the pure layout function's result, tying the window
        // to the layout checked in the sheet test.
        QCOMPARE(b->geometry(), practice::practiceSheetButtons(total)[n - 1].geometry);
    }
    // Opening counters use the spaced form "已完成： 0 题".
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Lbl_Result"))->text(), QStringLiteral("已完成： 0 题"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Lbl_Not_Result"))->text(),
             QStringLiteral("未完成：%1题").arg(total));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("LblTotal"))->text(), QStringLiteral("共    计：%1题").arg(total));
    // The total label keeps a fixed width of 131 pixels.
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("LblTotal"))->width(), 131);
}

void TestPracticeWindow::answers_colourSheetAndCount() {
    PracticeWindow* w = openChapter(111);
    QVERIFY(w);
    QVERIFY(w->pageView()->waitForLoaded());
    const int total = w->chapter().problemCount;
    // Offset 2 is the chapter's third question; its sheet button is found by its number.
    const Item item = radioItem(111, 2);
    QVERIFY(item.id && item.right && item.wrong);
    SheetButton* button = w->sheetButton(item.code);
    auto* done = w->findChild<QLabel*>(QStringLiteral("Lbl_Result"));
    auto* notDone = w->findChild<QLabel*>(QStringLiteral("Lbl_Not_Result"));
    // The face colour before any answer, used below to prove that the colour changes.
    const QRgb face = fillOf(button);

    w->pageView()->runPageScript(click(QStringLiteral("answer_select_%1").arg(item.right)));
    // The verdict reaches the sheet asynchronously from the page, so QTRY waits for it.
    QTRY_COMPARE(button->mark(), Mark::Right);
    QCOMPARE(done->text(), QStringLiteral("已完成：1题"));
    QCOMPARE(notDone->text(), QStringLiteral("未完成：%1题").arg(total - 1));
    // The done label keeps its 131-pixel width after its text changes.
    QCOMPARE(done->width(), 131);
    const QRgb green = fillOf(button);
    QVERIFY(green != face);
    // Right answers are drawn with green dominant, wrong ones with red dominant.
    QVERIFY(qGreen(green) > qRed(green));

    // Changed to a wrong answer: red, counted once.
    w->pageView()->runPageScript(click(QStringLiteral("answer_select_%1").arg(item.wrong)));
    QTRY_COMPARE(button->mark(), Mark::Wrong);
    QVERIFY(qRed(fillOf(button)) > qGreen(fillOf(button)));
    QCOMPARE(done->text(), QStringLiteral("已完成：1题"));
    // Changing the answer on an answered question leaves both counts as they were.
    QCOMPARE(notDone->text(), QStringLiteral("未完成：%1题").arg(total - 1));

    // Another question answered wrong first: red, two done.
    const Item other = radioItem(111, 0);
    w->pageView()->runPageScript(click(QStringLiteral("answer_select_%1").arg(other.wrong)));
    QTRY_COMPARE(w->sheetButton(other.code)->mark(), Mark::Wrong);
    QCOMPARE(done->text(), QStringLiteral("已完成：2题"));
    // Only the two answered questions are marked; every other button stays plain.
    for (int n = 1; n <= total; ++n)
        if (n != item.code && n != other.code) QCOMPARE(w->sheetButton(n)->mark(), Mark::NotAnswered);
    test::saveShot(w, "practice_window");
}

// A multiple-choice question is right only with every right box ticked and no other; an exercise page's
// questions report to the sheet like the others.
void TestPracticeWindow::answers_multipleChoiceAndExercise_throughPage() {
    Database& db = m_data->db();
    // Uses the first multiple-choice question of chapter 121, with its options in QUESTION_CODE
    // order.
    const std::int64_t multipleId = db.scalar(QStringLiteral("select LEVEL_ID from ICOM_CHECK_LEVEL_TABLE where "
                                                             "TREE_ID=121 order by LEVEL_CODE limit 1"))
                                        .toLongLong();
    const int multipleCode =
        db.scalar(QStringLiteral("select LEVEL_CODE from ICOM_CHECK_LEVEL_TABLE where LEVEL_ID=?"), multipleId).toInt();
    QList<std::int64_t> right, wrong;
    Statement options = db.prepare(QStringLiteral(
        "select QUESTION_ID, IF_RIGHT from ICOM_CHECK_QUESTION_TABLE where LEVEL_ID=? order by QUESTION_CODE"));
    options.bind(1, multipleId);
    while (options.next()) (options.int64(1) == 1 ? right : wrong) << options.int64(0);
    // At least two right options and one wrong option are needed, so that "some but not all right"
    // and "one too many" can both occur.
    QVERIFY(right.size() >= 2 && !wrong.isEmpty());

    PracticeWindow* w = openChapter(121);
    QVERIFY(w);
    QVERIFY(w->pageView()->waitForLoaded());
    SheetButton* button = w->sheetButton(multipleCode);
    QSignalSpy handled(w, &PracticeWindow::commandHandled);
    // Each tick waits for exactly one handled command. A step that leaves the mark unchanged gives
    // QTRY nothing to wait on, so the command count sets the pace instead.
    auto tick = [&](std::int64_t optionId) {
        const int before = handled.count();
        w->pageView()->runPageScript(click(QStringLiteral("answer_select_%1").arg(optionId)));
        QTRY_COMPARE(handled.count(), before + 1);
    };
    tick(right[0]);
    QCOMPARE(button->mark(), Mark::Wrong);  // one of several right boxes
    for (int i = 1; i < right.size(); ++i) tick(right[i]);
    QCOMPARE(button->mark(), Mark::Right);
    tick(wrong[0]);
    QCOMPARE(button->mark(), Mark::Wrong);  // one box too many
    // Clicking the same box a second time unticks it, so the answer is right again.
    tick(wrong[0]);
    QCOMPARE(button->mark(), Mark::Right);
    // Four changes to one question still count as one done.
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Lbl_Result"))->text(), QStringLiteral("已完成：1题"));

    // Takes the first exercise question with level_type 1 in chapter 422 and its one right option.
    Statement exercise = db.prepare(
        QStringLiteral("select LEVEL_ID, LEVEL_CODE from ICOM_EXERCISE_LEVEL_TABLE where TREE_ID=422 and level_type=1 "
                       "order by LEVEL_CODE limit 1"));
    QVERIFY(exercise.next());
    const std::int64_t exerciseId = exercise.int64(0);
    const int exerciseCode = static_cast<int>(exercise.int64(1));
    const std::int64_t exerciseRight =
        db.scalar(
              QStringLiteral("select QUESTION_ID from ICOM_EXERCISE_QUESTION_TABLE where LEVEL_ID=? and IF_RIGHT=1"),
              exerciseId)
            .toLongLong();
    // The exercise chapter opens in a second window while the first is still open.
    PracticeWindow* x = openChapter(422);
    QVERIFY(x);
    QVERIFY(x->pageView()->waitForLoaded());
    x->pageView()->runPageScript(click(QStringLiteral("answer_select_%1").arg(exerciseRight)));
    QTRY_COMPARE(x->sheetButton(exerciseCode)->mark(), Mark::Right);
    QCOMPARE(x->findChild<QLabel*>(QStringLiteral("Lbl_Result"))->text(), QStringLiteral("已完成：1题"));
}

void TestPracticeWindow::sheet_jumpAndUnknownNumbers_safe() {
    PracticeWindow* w = openChapter(111);
    QVERIFY(w);
    QVERIFY(w->pageView()->waitForLoaded());
    const int total = w->chapter().problemCount;
    // At least four questions are needed, so that the last button's question lies below the first
    // view and the page must scroll.
    QVERIFY(total >= 4);
    QTest::mouseClick(w->sheetButton(total), Qt::LeftButton);
    // Clicking a sheet button moves the page to the fragment #point_<number> and scrolls down to
    // it.
    QTRY_COMPARE(w->pageView()->evaluate(QStringLiteral("location.hash")).value_or(QString()).toString(),
                 QStringLiteral("#point_%1").arg(total));
    QTRY_VERIFY(w->pageView()->evaluate(QStringLiteral("window.scrollY")).value_or(0).toInt() > 0);

    // A stat number without a sheet button, a collect command whose button the page lacks, a command without
    // an id: each is cancelled and changes nothing.
    QSignalSpy handled(w, &PracticeWindow::commandHandled);
    const Item item = radioItem(111, 0);
    // stat<number>_<id> names a number past the last button. ctfk987654321 asks to collect an id
    // whose button is not on the page. ctfk/ carries no id.
    for (const QString& url : {QStringLiteral("http://stat%1_%2/").arg(total + 50).arg(item.id),
                               QStringLiteral("http://ctfk987654321/"), QStringLiteral("http://ctfk/")}) {
        const int before = handled.count();
        w->pageView()->runPageScript(QStringLiteral("location.href = '%1';").arg(url));
        // Each navigation is still reported as handled once, so each loop step waits for its own
        // command.
        QTRY_COMPARE(handled.count(), before + 1);
    }
    // None of these commands shows a message, marks an answer or writes a collection record.
    QVERIFY(m_hooks.messages.isEmpty());
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Lbl_Result"))->text(), QStringLiteral("已完成： 0 题"));
    QCOMPARE(RecordStore(m_data->db()).countRecords(Collection, 987654321), 0);
    // Apart from the fragment, the page is still at its own URL, so every one of the navigations
    // was cancelled.
    QCOMPARE(w->pageView()->page()->url().adjusted(QUrl::RemoveFragment), w->pageView()->pageUrl());
}

void TestPracticeWindow::sheet_longChapter_rowsOnGridEveryButtonReachable_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("pitch");
    // 110 is the last total with a table pitch of 40. Above it, rows keep the 30-pixel column
    // pitch.
    QTest::newRow("110: the tuned table") << 110 << 40;
    QTest::newRow("111") << 111 << 30;
    QTest::newRow("544") << 544 << 30;
    QTest::newRow("2000") << 2000 << 30;
}

void TestPracticeWindow::sheet_longChapter_rowsOnGridEveryButtonReachable() {
    QFETCH(int, total);
    QFETCH(int, pitch);
    // The chapter is grown before it is opened, so the window reads the new total.
    growChapter(m_data->db(), 111, total);
    PracticeWindow* w = openChapter(111);
    QVERIFY(w);
    QCOMPARE(w->chapter().problemCount, total);
    QCOMPARE(w->findChildren<SheetButton*>().size(), total);
    // Each button is compared with the one six numbers earlier, directly above it. For 2000
    // questions that is 1994 comparisons of left edge and row step.
    for (int n = 7; n <= total; ++n) {
        const QRect above = w->sheetButton(n - 6)->geometry();
        const QRect here = w->sheetButton(n)->geometry();
        QCOMPARE(here.left(), above.left());
        QCOMPARE(here.top() - above.top(), pitch);
    }

    // The sheet reaches past its last row, the scroll bar reaches the end of the sheet, and the six columns fit
    // beside the bar.
    auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
    QWidget* viewport = scroll->viewport();
    QScrollBar* bar = scroll->verticalScrollBar();
    SheetButton* last = w->sheetButton(total);
    // The sheet's content reaches below the last button's bottom edge, so the last row is not
    // clipped.
    QVERIFY(scroll->widget()->height() > last->geometry().bottom());
    QVERIFY(bar->isVisible());
    // The scroll range is exactly the content height minus the visible height, so scrolling to the
    // maximum shows the end of the sheet.
    QCOMPARE(bar->maximum(), scroll->widget()->height() - viewport->height());
    // The sixth column's right edge lies inside the viewport, so the scroll bar does not cover it.
    QVERIFY(w->sheetButton(6)->geometry().right() < viewport->width());
    test::saveShot(w, qPrintable(QStringLiteral("sheet_%1_top").arg(total)));

    // Scrolled to the end, the last button is in sight and takes the click: the page goes to its question.
    bar->setValue(bar->maximum());
    const QPoint centre = last->mapTo(viewport, last->rect().center());
    // The last button's whole rectangle lies inside the viewport after scrolling.
    QVERIFY(viewport->rect().contains(QRect(last->mapTo(viewport, QPoint(0, 0)), last->size())));
    // The widget hit at the button's centre must be the button itself, so nothing overlays it and
    // a real click would reach it.
    QWidget* hit = w->childAt(viewport->mapTo(w, centre));
    QVERIFY(hit == last);
    // The page must be loaded before the click, or the jump script would have no question to go
    // to.
    QVERIFY(w->pageView()->waitForLoaded());
    test::saveShot(w, qPrintable(QStringLiteral("sheet_%1_end").arg(total)));
    QTest::mouseClick(hit, Qt::LeftButton);
    QTRY_COMPARE(w->pageView()->evaluate(QStringLiteral("location.hash")).value_or(QString()).toString(),
                 QStringLiteral("#point_%1").arg(total));
}

void TestPracticeWindow::collect_thenUncollect_messagesCaptionsRecords() {
    PracticeWindow* w = openChapter(111);
    QVERIFY(w);
    QVERIFY(w->pageView()->waitForLoaded());
    // Offset 1 is the chapter's second question. Its collect button has the id scbt_<question id>.
    const Item item = radioItem(111, 1);
    const QString button = QStringLiteral("scbt_%1").arg(item.id);
    RecordStore store(m_data->db());
    QCOMPARE(w->pageView()->elementValue(button), QStringLiteral("收藏本题"));

    w->pageView()->runPageScript(click(button));
    QTRY_COMPARE(m_hooks.messages.size(), 1);
    QCOMPARE(m_hooks.messages[0], qMakePair(MessageKind::System, QStringLiteral("收藏成功")));
    QTRY_COMPARE(w->pageView()->elementValue(button), QStringLiteral("取消收藏"));
    // One collection record exists for the question after the first click.
    QCOMPARE(store.countRecords(Collection, item.id, 1), 1);
    QCOMPARE(
        m_data->db().scalar(QStringLiteral("select TREE_ID from tbl_collect where LEVEL_ID=?"), item.id).toLongLong(),
        111);
    QStringList path;
    for (const TreeNode& n : store.listPathNodes(Collection)) path << QString::number(n.treeId);
    // Sorted because only the set of ancestor nodes on the path is checked, not their order.
    path.sort();
    QCOMPARE(path, (QStringList{"1", "11", "111"}));

    w->pageView()->runPageScript(click(button));
    QTRY_COMPARE(m_hooks.messages.size(), 2);
    QCOMPARE(m_hooks.messages[1], qMakePair(MessageKind::System, QStringLiteral("取消收藏成功！")));
    QTRY_COMPARE(w->pageView()->elementValue(button), QStringLiteral("收藏本题"));
    QCOMPARE(store.countRecords(Collection, item.id), 0);
    // Uncollecting removes the record and also every path node listed for collections.
    QVERIFY(store.listPathNodes(Collection).isEmpty());

    // Two quick clicks are carried out one after the other: collected, then uncollected, never twice.
    w->pageView()->runPageScript(click(button) + click(button));
    QTRY_COMPARE(m_hooks.messages.size(), 4);
    QCOMPARE(m_hooks.messages[2].second, QStringLiteral("收藏成功"));
    QCOMPARE(m_hooks.messages[3].second, QStringLiteral("取消收藏成功！"));
    QCOMPARE(store.countRecords(Collection, item.id), 0);
}

void TestPracticeWindow::notes_writtenTwice_storedExactly() {
    PracticeWindow* w = openChapter(111);
    QVERIFY(w);
    QVERIFY(w->pageView()->waitForLoaded());
    const Item item = radioItem(111, 0);
    const QString notesButton = QStringLiteral("notes_%1").arg(item.id);
    QCOMPARE(w->pageView()->elementValue(notesButton), QStringLiteral("添加笔记"));

    QString first = QStringLiteral("第一遍：记住 <b>剂量</b>");
    QString second;
    // The repeated piece mixes quotes, markup, an entity, SQL-like text, a character outside the
    // Basic Multilingual Plane and CRLF line ends, so the stored note must survive all of them
    // unchanged.
    const QString piece = QStringLiteral("它's \"引号\" <b>粗体</b> &amp; '); drop table tbl_collect; -- 𠀀\r\n");
    while (second.size() < 100000) second += piece;
    // The long note is cut to exactly 100000 UTF-16 units.
    second.truncate(100000);

    bool seen = false;
    QString pageText, memoAtOpen;
    pages::NoteContext context;
    // The handler runs when the notes window opens modally. It saves twice and then cancels, so
    // the second save must replace the first rather than add a second note.
    onNextModal<NotesWindow>(this, [&](NotesWindow* n) {
        seen = true;
        context = n->context();
        n->pageView()->waitForLoaded();
        pageText = n->pageView()->evaluate(QStringLiteral("document.body.innerText")).value_or(QString()).toString();
        memoAtOpen = n->memo()->toPlainText();
        n->memo()->setPlainText(first);
        test::saveShot(n, "notes_window");
        n->saveNote();
        n->memo()->setPlainText(second);
        n->saveNote();
        n->cancel();
    });
    QSignalSpy handled(w, &PracticeWindow::commandHandled);
    w->pageView()->runPageScript(click(notesButton));
    // The command counts as handled only once the modal window has closed.
    QTRY_COMPARE(handled.count(), 1);
    QVERIFY(seen);
    // The notes window receives the question id, item kind 1 and chapter 111.
    QCOMPARE(context, (pages::NoteContext{item.id, 1, 111}));
    // Opening notes also records the question as the window's current problem id.
    QCOMPARE(w->errorProblemId(), QString::number(item.id));
    QVERIFY(memoAtOpen.isEmpty());
    // The notes window's page shows the question with its options, such as "A、".
    QVERIFY2(pageText.contains(QStringLiteral("A、")), qPrintable(pageText));
    QCOMPARE(m_hooks.messages.size(), 2);
    QCOMPARE(m_hooks.messages[0], qMakePair(MessageKind::Info, QStringLiteral("笔记保存成功！")));
    // Each save shows the same info message.
    QCOMPARE(m_hooks.messages[1], m_hooks.messages[0]);

    // One note, exactly as typed (a plain-text box keeps LF line ends).
    QString expected = second;
    // Expected text: CRLF and any lone CR become LF, as the plain-text box stores them.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    RecordStore store(m_data->db());
    // Two saves leave a single note record.
    QCOMPARE(store.countRecords(Note, item.id), 1);
    QCOMPARE(store.loadNote(item.id), expected);
    // Once a note exists, the page's button caption changes from "add" to "view".
    QTRY_COMPARE(w->pageView()->elementValue(notesButton), QStringLiteral("查看笔记"));

    // Reopened: the note is there to edit; closed without saving, nothing changes.
    onNextModal<NotesWindow>(this, [&](NotesWindow* n) {
        memoAtOpen = n->memo()->toPlainText();
        n->memo()->setPlainText(QStringLiteral("不保存"));
        n->cancel();
    });
    w->pageView()->runPageScript(click(notesButton));
    QTRY_COMPARE(handled.count(), 2);
    QCOMPARE(memoAtOpen, expected);
    QCOMPARE(store.loadNote(item.id), expected);
    QCOMPARE(m_hooks.messages.size(), 2);
}

void TestPracticeWindow::notes_subjectiveQuestion_emptyPage() {
    PracticeWindow* w = openChapter(222);
    QVERIFY(w);
    QVERIFY(w->pageView()->waitForLoaded());
    // For a subjective chapter, the question id is read from ICOM_MAIN_LEVEL_TABLE.
    const std::int64_t id =
        m_data->db()
            .scalar(QStringLiteral("select LEVEL_ID from ICOM_MAIN_LEVEL_TABLE where TREE_ID=222 order by LEVEL_CODE "
                                   "limit 1"))
            .toLongLong();
    QVERIFY(id > 0);
    QString pageText = QStringLiteral("<unset>");
    onNextModal<NotesWindow>(this, [&](NotesWindow* n) {
        n->pageView()->waitForLoaded();
        pageText =
            n->pageView()->evaluate(QStringLiteral("document.body.innerText.trim()")).value_or(QString()).toString();
        n->memo()->setPlainText(QStringLiteral("简答要点"));
        n->saveNote();
        n->close();
    });
    QSignalSpy handled(w, &PracticeWindow::commandHandled);
    // Sends the note command straight as a navigation to note<id> instead of clicking a page
    // element.
    w->pageView()->runPageScript(QStringLiteral("location.href = 'http://note%1/';").arg(id));
    QTRY_COMPARE(handled.count(), 1);
    // For a subjective question, the notes window's page has no visible text.
    QCOMPARE(pageText, QString());
    // Closing with close() after saving keeps the saved note.
    QCOMPARE(RecordStore(m_data->db()).loadNote(id), QStringLiteral("简答要点"));
}

void TestPracticeWindow::feedback_fromPage_windowOnQuestion() {
    PracticeWindow* w = openChapter(111);
    QVERIFY(w);
    QVERIFY(w->pageView()->waitForLoaded());
    const Item item = radioItem(111, 0);
    std::int64_t levelId = 0;
    int kind = 0;
    QString pageText;
    onNextModal<FeedbackWindow>(this, [&](FeedbackWindow* f) {
        levelId = f->levelId();
        kind = f->itemKind();
        f->pageView()->waitForLoaded();
        pageText = f->pageView()->evaluate(QStringLiteral("document.body.innerText")).value_or(QString()).toString();
        f->cancel();
    });
    QSignalSpy handled(w, &PracticeWindow::commandHandled);
    // The feedback button's id is errorProblem_<question id>. Clicking it opens the feedback
    // window modally on that question.
    w->pageView()->runPageScript(click(QStringLiteral("errorProblem_%1").arg(item.id)));
    QTRY_COMPARE(handled.count(), 1);
    QCOMPARE(levelId, item.id);
    // The feedback window receives the item kind of a single-choice question, 1.
    QCOMPARE(kind, 1);
    // Opening feedback sets the window's current problem id, just as opening notes does.
    QCOMPARE(w->errorProblemId(), QString::number(item.id));
    QVERIFY(pageText.contains(QStringLiteral("A、")));
    // Cancelled: nothing stored.
    QCOMPARE(m_data->db().scalar(QStringLiteral("select count(*) from TBL_ERROR_FEEDBACK")).toInt(), 0);
}

void TestPracticeWindow::twoWindows_keepOwnChapterSheetAndId() {
    PracticeWindow* a = openChapter(111);
    QVERIFY(a);
    PracticeWindow* b = openChapter(311);
    QVERIFY(b);
    QVERIFY(a != b);
    // The most recently opened window becomes current, and the application's chapter title follows
    // it.
    QCOMPARE(PracticeWindow::current(), b);
    QCOMPARE(base::appValues().currentChapterTitle, b->chapter().title);
    QVERIFY(a->pageView()->waitForLoaded());
    QVERIFY(b->pageView()->waitForLoaded());
    // The chapter list moved on: the first window keeps its chapter.
    QCOMPARE(a->chapter().treeId, 111);
    // The data module's current chapter moved to the second chapter, while window a keeps its own
    // chapter.
    QCOMPARE(m_data->currentChapter->treeId, 311);

    const Item item = radioItem(111, 0);
    a->pageView()->runPageScript(click(QStringLiteral("answer_select_%1").arg(item.right)));
    // An answer in window a colours only a's sheet.
    QTRY_COMPARE(a->sheetButton(item.code)->mark(), Mark::Right);
    onNextModal<FeedbackWindow>(this, [](FeedbackWindow* f) { f->cancel(); });
    QSignalSpy handled(a, &PracticeWindow::commandHandled);
    a->pageView()->runPageScript(click(QStringLiteral("errorProblem_%1").arg(item.id)));
    QTRY_COMPARE(handled.count(), 1);

    QCOMPARE(a->errorProblemId(), QString::number(item.id));
    // The problem id set by feedback in window a stays out of window b.
    QVERIFY(b->errorProblemId().isEmpty());
    for (int n = 1; n <= b->chapter().problemCount; ++n) QCOMPARE(b->sheetButton(n)->mark(), Mark::NotAnswered);
    QCOMPARE(b->findChild<QLabel*>(QStringLiteral("Lbl_Result"))->text(), QStringLiteral("已完成： 0 题"));
    QCOMPARE(a->findChild<QLabel*>(QStringLiteral("Lbl_Result"))->text(), QStringLiteral("已完成：1题"));

    // Closing the current window leaves the other one working.
    QPointer<PracticeWindow> gone(b);
    b->close();
    QTRY_VERIFY(!gone);
    // After the current window closes, current() is null even though window a is still open.
    QVERIFY(!PracticeWindow::current());
    const Item next = radioItem(111, 1);
    a->pageView()->runPageScript(click(QStringLiteral("answer_select_%1").arg(next.wrong)));
    // Window a still takes answers after b is gone.
    QTRY_COMPARE(a->sheetButton(next.code)->mark(), Mark::Wrong);
}

void TestPracticeWindow::titleBar_maximiseRestoreAndCloseFrees() {
    PracticeWindow* w = openChapter(111);
    QVERIFY(w);
    auto* maximizeButton = w->findChild<PictureButton*>(QStringLiteral("imgMax"));
    // Both images are converted to RGB32, so the button picture and the file compare equal
    // regardless of their stored formats.
    auto picture = [&] { return maximizeButton->pixmap().toImage().convertToFormat(QImage::Format_RGB32); };
    auto file = [&](const char* name) {
        return QImage(m_folder + QStringLiteral("images/") + QString::fromLatin1(name))
            .convertToFormat(QImage::Format_RGB32);
    };
    // In the 1050-wide window, the 27-wide button ends 1050 − 994 − 27 = 29 pixels from the right
    // edge.
    QCOMPARE(maximizeButton->geometry().topLeft(), QPoint(994, 4));
    w->toggleMaximized();
    QTRY_VERIFY(w->isMaximized());
    QCOMPARE(picture(), file("max2.png"));
    // When maximised, the button keeps its 29-pixel right margin: right = width − 29 − 1, because
    // QRect::right is the last pixel inside.
    QCOMPARE(maximizeButton->geometry().right(), w->width() - (1050 - 994 - 27) - 1);
    // The mouse passing over the button, and pressing it without a click, leave the maximised picture.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(maximizeButton, &enter);
    QCOMPARE(picture(), file("imgMax_2.jpg"));
    QCoreApplication::sendEvent(maximizeButton, &leave);
    QCOMPARE(picture(), file("max2.png"));
    QTest::mousePress(maximizeButton, Qt::LeftButton);
    QCOMPARE(picture(), file("imgMax_3.jpg"));
    // Released outside the button at (−5, −5), the press is not a click, so the window stays
    // maximised and the picture returns to the maximised one.
    QTest::mouseRelease(maximizeButton, Qt::LeftButton, {}, QPoint(-5, -5));
    QVERIFY(w->isMaximized());
    QCOMPARE(picture(), file("max2.png"));
    // A state changed another way shows too.
    w->showNormal();
    QCOMPARE(picture(), file("Max1.png"));
    w->showMaximized();
    QCOMPARE(picture(), file("max2.png"));
    w->toggleMaximized();
    QTRY_VERIFY(!w->isMaximized());
    QCOMPARE(picture(), file("Max1.png"));

    QPointer<PracticeWindow> alive(w);
    QTest::mouseClick(w->findChild<PictureButton*>(QStringLiteral("imgClose")), Qt::LeftButton);
    // The close button frees the window.
    QTRY_VERIFY(!alive);
}

// The promise of resuming: answer, quit, start again, reopen, go on. The sheet, the counters and the page show the
// answers, and the view is at the first question left unanswered.
void TestPracticeWindow::resume_afterRestart_sheetCountersPageAndView() {
    PracticeWindow* w = openChapter(111);
    QVERIFY(w);
    QVERIFY(w->pageView()->waitForLoaded());
    const int total = w->chapter().problemCount;
    // The first three questions by number: the first is answered right, the second wrong, and the
    // third is left unanswered.
    const Item first = radioItem(111, 0), second = radioItem(111, 1), third = radioItem(111, 2);
    w->pageView()->runPageScript(click(QStringLiteral("answer_select_%1").arg(first.right)));
    QTRY_COMPARE(w->sheetButton(first.code)->mark(), Mark::Right);
    w->pageView()->runPageScript(click(QStringLiteral("answer_select_%1").arg(second.wrong)));
    QTRY_COMPARE(w->sheetButton(second.code)->mark(), Mark::Wrong);
    // A chapter without progress opens without a message.
    QVERIFY(m_hooks.messages.isEmpty());  // a chapter without progress opens without asking
    // Each answer adds one history entry.
    QCOMPARE(AnswerStore(m_data->db()).historySize(), 2);

    restart();
    QVERIFY(!PracticeWindow::current());
    w = openChapter(111);
    QVERIFY(w);
    // The reopened chapter asks exactly once whether to continue. Here the hooks' answer is left
    // as it is; the cancelled test sets kAnswerCancel to refuse.
    QCOMPARE(m_hooks.messages,
             (QList<QPair<MessageKind, QString>>{{MessageKind::OkCancel, QStringLiteral("继续上次的练习？")}}));
    QCOMPARE(w->sheetButton(first.code)->mark(), Mark::Right);
    QCOMPARE(w->sheetButton(second.code)->mark(), Mark::Wrong);
    QCOMPARE(w->sheetButton(third.code)->mark(), Mark::NotAnswered);
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Lbl_Result"))->text(), QStringLiteral("已完成：2题"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Lbl_Not_Result"))->text(),
             QStringLiteral("未完成：%1题").arg(total - 2));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("LblTotal"))->text(), QStringLiteral("共    计：%1题").arg(total));
    QVERIFY(w->pageView()->waitForLoaded());
    // The page text is the chapter's page as ever; the answers are put back by script.
    pages::PageRenderer renderer(m_data->db());
    // The page bytes equal a freshly rendered page, so the earlier answers are not baked into the
    // page text.
    QCOMPARE(w->pageView()->pageBytes(), pages::pageBytes(pages::FrameVariant::Practice, base::appFolder(),
                                                          *renderer.practicePage(ItemKind::Single, 111)));
    // Yields false when the script gives no result.
    const auto checked = [&](std::int64_t option) {
        return w->pageView()
            ->evaluate(QStringLiteral("document.getElementById('answer_select_%1').checked").arg(option))
            .value_or(false)
            .toBool();
    };
    QTRY_VERIFY(checked(first.right));
    QVERIFY(!checked(first.wrong));
    QVERIFY(checked(second.wrong));
    QVERIFY(!checked(third.right) && !checked(third.wrong));
    // The restored page also carries the verdict "right" in result_<question id>.
    QCOMPARE(w->pageView()->elementValue(QStringLiteral("result_%1").arg(first.id)), QStringLiteral("right"));
    // The first unanswered question is at the top of the view.
    QTRY_VERIFY(
        qAbs(w->pageView()
                 ->evaluate(
                     QStringLiteral("document.getElementById('point_%1').getBoundingClientRect().top").arg(third.code))
                 .value_or(999)
                 .toDouble()) < 2);
    QVERIFY(w->pageView()->evaluate(QStringLiteral("window.scrollY")).value_or(0).toInt() > 0);

    // Answering on from there: the counters go on, and the answer changed in the page is the one kept.
    w->pageView()->runPageScript(click(QStringLiteral("answer_select_%1").arg(second.right)));
    QTRY_COMPARE(w->sheetButton(second.code)->mark(), Mark::Right);
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Lbl_Result"))->text(), QStringLiteral("已完成：2题"));
    // Progress keeps one latest answer per question. With no wrong latest answers, the chapter has
    // no mistakes left.
    QCOMPARE(AnswerStore(m_data->db()).chapterProgress(1, 111).size(), 2);
    QVERIFY(AnswerStore(m_data->db()).mistakeItems(1, 111).isEmpty());
}

void TestPracticeWindow::resume_cancelled_startsAfreshKeepsHistory() {
    PracticeWindow* w = openChapter(111);
    QVERIFY(w && w->pageView()->waitForLoaded());
    const Item first = radioItem(111, 0);
    w->pageView()->runPageScript(click(QStringLiteral("answer_select_%1").arg(first.wrong)));
    QTRY_COMPARE(w->sheetButton(first.code)->mark(), Mark::Wrong);
    w->close();

    // Refuses the offer to continue.
    m_hooks.answer = kAnswerCancel;
    w = openChapter(111);
    QVERIFY(w && w->pageView()->waitForLoaded());
    QCOMPARE(m_hooks.messageTexts(), QStringList{QStringLiteral("继续上次的练习？")});
    QCOMPARE(w->sheetButton(first.code)->mark(), Mark::NotAnswered);
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Lbl_Result"))->text(), QStringLiteral("已完成： 0 题"));
    // The page opens with no input checked, so the old answers are not put back.
    QCOMPARE(w->pageView()
                 ->evaluate(QStringLiteral("document.querySelectorAll('input:checked').length"))
                 .value_or(-1)
                 .toInt(),
             0);
    AnswerStore answers(m_data->db());
    // Refusing drops the chapter's progress but keeps the history entry and the recorded mistake.
    QVERIFY(!answers.hasProgress(1, 111));
    QCOMPARE(answers.historySize(), 1);
    QCOMPARE(answers.mistakeItems(1, 111), (QVector<std::int64_t>{first.id}));  // still a mistake to practise
    w->close();
    // Nothing left to offer: the next opening does not ask.
    QVERIFY(openChapter(111));
    QCOMPARE(m_hooks.messages.size(), 1);
}

void TestPracticeWindow::matching_pickRecordedAndPutBack() {
    PracticeWindow* w = openChapter(312);
    QVERIFY(w && w->pageView()->waitForLoaded());
    // Takes the first matching question whose UPPER_LEVEL_ID is not −1, together with its answer
    // letter.
    Statement st = m_data->db().prepare(QStringLiteral(
        "select LEVEL_ID, ANSWER from ICOM_B_RADIO_LEVEL_TABLE where TREE_ID=312 and UPPER_LEVEL_ID<>-1 order by "
        "LEVEL_CODE limit 1"));
    QVERIFY(st.next());
    const std::int64_t id = st.int64(0);
    const QString right = st.text(1);
    // Any letter other than the right one makes a wrong pick: B when the answer is A, otherwise A.
    const QString wrong = right == u"A" ? QStringLiteral("B") : QStringLiteral("A");
    const auto pick = [&](const QString& letter) {
        // Sets the select's value and sends a change event that bubbles, so the page's listener
        // sees it as a user pick.
        w->pageView()->runPageScript(QStringLiteral("var s=document.getElementById('problem_%1');s.value='%2';"
                                                    "s.dispatchEvent(new Event('change',{bubbles:true}));")
                                         .arg(id)
                                         .arg(letter));
    };
    AnswerStore answers(m_data->db());
    pick(wrong);
    // The first pick starts one attempt in the history.
    QTRY_COMPARE(answers.historySize(), 1);
    pick(QStringLiteral("daan"));  // back to the placeholder: no answer
    pick(right);
    // The second pick of the same question, nothing answered in between, is the same attempt.
    QTRY_COMPARE(answers.chapterProgress(8, 312),
                 (QVector<LatestAnswer>{{id, answers.questionNumber(8, id), right, true}}));
    QCOMPARE(answers.historySize(), 1);
    // No sheet button is marked for matching questions.
    for (SheetButton* b : w->findChildren<SheetButton*>()) QCOMPARE(b->mark(), Mark::NotAnswered);
    w->close();

    w = openChapter(312);
    QVERIFY(w && w->pageView()->waitForLoaded());
    // Reopened, the page puts the saved letter back into the select.
    QTRY_COMPARE(w->pageView()
                     ->evaluate(QStringLiteral("document.getElementById('problem_%1').value").arg(id))
                     .value_or(QString())
                     .toString(),
                 right);
    QCOMPARE(w->pageView()->elementValue(QStringLiteral("result_%1").arg(id)), QStringLiteral("right"));
    // The listener is installed on the resumed page too; a new window is a new visit, so a new attempt.
    pick(wrong);
    // The listener also works on the restored page, and a new window counts as a new attempt.
    QTRY_COMPARE(answers.historySize(), 2);
}

// A wrong answer makes a mistake to practise again; answered right in the set, it leaves the set. The mock exam's
// error book is practised the same way and keeps every record.
void TestPracticeWindow::mistakes_wrongListedRightLeaves_errorBookKept() {
    PracticeWindow* w = openChapter(111);
    QVERIFY(w && w->pageView()->waitForLoaded());
    // The fourth question is answered wrong to make a practice mistake. The second question is put
    // into the mock exam's error book directly.
    const Item second = radioItem(111, 1), fourth = radioItem(111, 3);
    w->pageView()->runPageScript(click(QStringLiteral("answer_select_%1").arg(fourth.wrong)));
    QTRY_COMPARE(w->sheetButton(fourth.code)->mark(), Mark::Wrong);
    w->close();
    RecordStore(m_data->db()).addErrorRecord(second.id, 1, 111);

    // Reached by a key of the main window.
    QVERIFY(!m_mistakes->isVisible());
    // The Ctrl+E shortcut only reaches an active main window.
    QApplication::setActiveWindow(m_main.get());
    QTRY_VERIFY(m_main->isActiveWindow());
    QTest::keyClick(m_main.get(), Qt::Key_E, Qt::ControlModifier);
    QTRY_VERIFY(m_mistakes->isVisible());
    QTreeWidget* tree = m_mistakes->tree();
    // Two top-level entries: practice mistakes, then the mock exam's error book.
    QCOMPARE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* mistakes = tree->topLevelItem(0);
    QCOMPARE(mistakes->text(0), QStringLiteral("练习错题"));
    QCOMPARE(mistakes->childCount(), 1);
    // Column 1 of the set's row shows how many questions it holds.
    QCOMPARE(mistakes->child(0)->text(1), QStringLiteral("1"));

    // "打印…" puts the chosen set on paper, and so does Ctrl+P in a window practising it.
    auto* print = m_main->findChild<PrintWindow*>(QStringLiteral("TFrm_Print"));
    QVERIFY(print);
    // The printed name joins the set's name and the chapter title.
    const QString printed = QStringLiteral("练习错题 · 第一节 药物的结构、性质与稳定性");
    tree->setCurrentItem(mistakes);
    m_mistakes->findChild<QPushButton*>(QStringLiteral("btnPrintSet"))->click();
    QTRY_VERIFY(print->isVisible());
    QCOMPARE(print->set().name, printed);
    QCOMPARE(print->set().questionCount(), 1);
    print->reject();

    // Opens a practice window on the chosen set.
    PracticeWindow* set = m_mistakes->openRow(mistakes->child(0));
    QVERIFY(set);
    QVERIFY(set->pageView()->waitForLoaded());
    QApplication::setActiveWindow(set);
    QTRY_VERIFY(set->isActiveWindow());
    // Ctrl+P in the practice window prints the same set the button printed.
    QTest::keyClick(set, Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY(print->isVisible());
    QCOMPARE(print->set().name, printed);
    QCOMPARE(print->set().questionCount(), 1);
    print->reject();
    QCOMPARE(set->findChild<QLabel*>(QStringLiteral("Lbl_Title"))->text().left(5), QStringLiteral("练习错题："));
    // The set window holds one button, numbered as the question is in its chapter.
    QCOMPARE(set->findChildren<SheetButton*>().size(), 1);
    QVERIFY(set->sheetButton(fourth.code));
    // The page holds exactly one question block.
    QCOMPARE(
        set->pageView()->evaluate(QStringLiteral("document.getElementsByClassName('wk').length")).value_or(0).toInt(),
        1);
    set->pageView()->runPageScript(click(QStringLiteral("answer_select_%1").arg(fourth.right)));
    QTRY_COMPARE(set->sheetButton(fourth.code)->mark(), Mark::Right);
    QCOMPARE(set->findChild<QLabel*>(QStringLiteral("Lbl_Result"))->text(), QStringLiteral("已完成：1题"));
    set->close();
    // Once closed, a question answered right has left the practice-mistakes set.
    QTRY_COMPARE(tree->topLevelItem(0)->childCount(), 0);

    // The error book: its chapter listed, practised right, still there.
    QTreeWidgetItem* book = tree->topLevelItem(1);
    QCOMPARE(book->text(0), QStringLiteral("模拟考试错题本"));
    QCOMPARE(book->childCount(), 1);
    // The error-book chapter is practised in its own window.
    set = m_mistakes->openRow(book->child(0));
    QVERIFY(set && set->pageView()->waitForLoaded());
    QCOMPARE(set->findChild<QLabel*>(QStringLiteral("Lbl_Title"))->text().left(8), QStringLiteral("模拟考试错题本："));
    set->pageView()->runPageScript(click(QStringLiteral("answer_select_%1").arg(second.right)));
    QTRY_COMPARE(set->sheetButton(second.code)->mark(), Mark::Right);
    set->close();
    // An error-book chapter stays listed even after a right answer, and its record is kept.
    QTRY_COMPARE(tree->topLevelItem(1)->childCount(), 1);
    QCOMPARE(RecordStore(m_data->db()).countRecords(ErrorBook, second.id), 1);
    // The three answers in this test, from the chapter, the mistake set and the error book, are
    // stored in that order with SOURCE values 0, 1 and 2.
    QCOMPARE(m_data->db()
                 .scalar(QStringLiteral("select group_concat(SOURCE) from (select SOURCE from "
                                        "tbl_practice_answer order by ANSWER_ID)"))
                 .toString(),
             QStringLiteral("0,1,2"));
}

EXAMORA_GUI_TEST_MAIN(TestPracticeWindow)
#include "tst_practicewindow.moc"
