// The record browser and the search window driven headless on the sample bank: the four entries empty and
// filled, chapter clicks, the record page's collect, notes and feedback commands, and searches from the window.

#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "app/ui/MainWindow.h"
#include "app/ui/Startup.h"
#include "app/ui/UpdateCheck.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/Log.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PictureButton.h"
#include "browser/ui/PageView.h"
#include "pages/PageFrame.h"
#include "print/ui/PrintWindow.h"
#include "records/ui/FeedbackWindow.h"
#include "records/ui/NotesWindow.h"
#include "records/ui/RecordBrowser.h"
#include "records/ui/SearchWindow.h"
#include "store/DataModule.h"
#include "store/RecordStore.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

using namespace examora;
using namespace examora::ui;

namespace {

// Titles of the tree, depth-first, indented by level.
QString treeText(QTreeView* tree) {
    QStringList out;
    // The walker is a std::function and not a plain auto lambda because it has to call itself for
    // each child.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        for (int r = 0; r < tree->model()->rowCount(parent); ++r) {
            const QModelIndex i = tree->model()->index(r, 0, parent);
            out << QString(depth, QLatin1Char('>')) + i.data().toString();
            walk(i, depth + 1);
        }
    };
    // An invalid index stands for the model's root, so the walk starts at the top-level rows with
    // depth 0.
    walk({}, 0);
    return out.join(QLatin1Char('|'));
}

QModelIndex findNode(QTreeView* tree, const QString& title) {
    // The search starts at the first top-level row, and MatchRecursive also looks into children.
    // Only the first exact title is taken.
    const auto hits = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, title, 1,
                                           Qt::MatchExactly | Qt::MatchRecursive);
    // value(0) gives an invalid index when nothing matched, and clickChapter turns that into
    // false.
    return hits.value(0);
}

}  // namespace

// Each slot runs between init and cleanup, so every test starts with a new main window, a new
// search window and all four record kinds emptied.
class TestRecordBrowser : public test::GuiTestCase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void entries_empty_data();
    void entries_empty();
    void entries_filled_chapterClicked_data();
    void entries_filled_chapterClicked();
    void tree_parentClick_keepsPage_badKind_message();
    void exerciseRecords_membersUnderStem();
    void page_collectAndUncollect_useThePagesChapter();
    void page_collectUnknownCaption_uncollects();
    void page_answers_recordedOnThePagesChapter();
    void page_notesAndFeedback_windowsOnPageChapter();
    void search_window_rules();
    void search_hitsInAllGroups_thenNone();
    void printKeys_chosenChapterOrAll();

private:
    // A failed QVERIFY here returns only from this helper; the test goes on and fails at its next
    // check.
    void clickEntry(const char* name);
    // Enters the search-hits view, searches `text` in the ticked groups and closes the window.
    void searchFromWindow(const QString& text, bool single, bool multiple, bool shared);
    // Gives false when no node has the title; otherwise gives whether the page finished loading
    // after the click.
    bool clickChapter(const QString& title);
    QString body() const { return pages::decodePage(m_browser->page()->pageBytes()); }
    QString value(const QString& id) { return m_browser->page()->elementValue(id).value_or(QStringLiteral("<none>")); }

    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<SearchWindow> m_search;
    // The browser is not owned here: it is the records panel that attachMainPanels returns from
    // m_main, so it is only valid while m_main lives.
    RecordBrowser* m_browser = nullptr;
};

void TestRecordBrowser::init() {
    startWindowTest();
    // Kinds 1 to 4 match the four entries' function types in the data rows: collections, notes,
    // error book and search hits. Clearing them lets each test seed only what it checks.
    for (int k = 1; k <= 4; ++k) RecordStore(m_data->db()).clearRecordKind(static_cast<RecordKind>(k));
    m_main = std::make_unique<MainWindow>(m_folder, *m_data);
    m_main->resize(1033, 706);
    // The window must be shown before any clicks, because visualRect and mouse clicks need a
    // laid-out, visible tree.
    m_main->show();
    m_main->updateCheck()->timer()->stop();  // no network here
    m_search = std::make_unique<SearchWindow>(*m_data);
    m_browser = attachMainPanels(*m_main, *m_data).records;
    // The search window stays owned by the test and is only handed to the browser. This is why
    // cleanup resets m_main before m_search.
    m_browser->setSearchWindow(m_search.get());
}

void TestRecordBrowser::cleanup() {
    // The main window, which holds the browser, goes first, so the browser never outlives the
    // search window it was given.
    m_main.reset();
    m_search.reset();
    endWindowTest();
}

void TestRecordBrowser::clickEntry(const char* name) {
    // Entries are found by the object names of their picture buttons, for example "Img_MySC".
    auto* button = m_main->findChild<PictureButton*>(QString::fromLatin1(name));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestRecordBrowser::searchFromWindow(const QString& text, bool single, bool multiple, bool shared) {
    // The flag is captured by reference. This is sound because the queued lambda runs before this
    // function returns.
    bool searched = false;
    // The click on the search entry returns only after the window has been shown and closed. So
    // the zero-delay timer fires inside the event loop that the click runs, and there it can drive
    // the open window.
    QTimer::singleShot(0, this, [&] {
        // A failed check inside the lambda returns from the lambda only. It leaves searched false,
        // and the check after the click catches that.
        QTRY_VERIFY(m_search->isVisible());
        QCOMPARE(m_search->edit()->text(), QString());  // emptied at each opening
        m_search->edit()->setText(text);
        // The three check boxes pick the groups searched: single, multiple and shared-stem
        // questions. Each one follows its parameter.
        m_search->findChild<QCheckBox*>(QStringLiteral("RadioProblem"))->setChecked(single);
        m_search->findChild<QCheckBox*>(QStringLiteral("MultiProblem"))->setChecked(multiple);
        m_search->findChild<QCheckBox*>(QStringLiteral("ReadProblem"))->setChecked(shared);
        // Button1 runs the search, and Button3 closes the window. Closing lets the click on the
        // entry return.
        QTest::mouseClick(m_search->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        QVERIFY(m_search->isVisible());  // the window stays open after a search
        searched = true;
        QTest::mouseClick(m_search->findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
    });
    clickEntry("Img_ProblemSearch");
    QVERIFY(searched);
    QVERIFY(!m_search->isVisible());
}

bool TestRecordBrowser::clickChapter(const QString& title) {
    const QModelIndex index = findNode(m_browser->tree(), title);
    if (!index.isValid()) return false;
    // Scrolling first makes sure the row's rectangle lies inside the viewport, so a click at its
    // centre lands on that row.
    m_browser->tree()->scrollTo(index);
    const QRect r = m_browser->tree()->visualRect(index);
    // Clicks go to the viewport, not the tree, because visualRect is in viewport coordinates.
    QTest::mouseClick(m_browser->tree()->viewport(), Qt::LeftButton, {}, r.center());
    return m_browser->page()->waitForLoaded();
}

// ---- entering the views -----------------------------------------------------------------------------------

void TestRecordBrowser::entries_empty_data() {
    // The columns are: the entry's button name, the mainFunctionType expected afterwards, and the
    // one Info message expected. An empty message means none is expected.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("functionType");
    QTest::addColumn<QString>("message");
    QTest::newRow("collections") << "Img_MySC"
                                 << "1"
                                 << "当前还没有收藏记录！";
    QTest::newRow("notes") << "img_study_notes"
                           << "2"
                           << "当前还没有学习笔记！";
    // The error book entry shows no Info message when it is empty.
    QTest::newRow("error book, no message") << "Img_ErrorProblem"
                                            << "3"
                                            << "";
    QTest::newRow("search hits") << "Img_ProblemSearch"
                                 << "4"
                                 << "没有查询到符合条件的记录！";
}

void TestRecordBrowser::entries_empty() {
    QFETCH(QString, entry);
    QFETCH(QString, functionType);
    QFETCH(QString, message);
    // The search-hits row cannot be reached by clicking alone, because its entry opens the search
    // window. So it seeds a hit and then searches text the bank lacks, with all three groups
    // ticked.
    if (functionType == QLatin1String("4")) {
        // An earlier search's hits are gone once a search finds nothing.
        RecordStore(m_data->db()).addSearchHit(1, 1, 111);
        searchFromWindow(QStringLiteral("这段文字题库里没有"), true, true, true);
    } else {
        clickEntry(entry.toLatin1().constData());
    }
    // Whatever the entry, the common panel is shown with a disabled, empty tree.
    QCOMPARE(m_main->mainFunctionType(), functionType);
    QCOMPARE(m_main->visibleFunctionPanel()->objectName(), QStringLiteral("rzpnlCommon"));
    QVERIFY(!m_browser->tree()->isEnabled());
    QCOMPARE(m_browser->tree()->model()->rowCount(), 0);
    QStringList infos;
    // Only Info messages are collected, so System messages raised along the way do not affect the
    // comparison.
    for (const auto& [kind, text] : m_hooks.messages)
        if (kind == MessageKind::Info) infos << text;
    // An empty expected message means no Info message at all, not one with empty text.
    QCOMPARE(infos, message.isEmpty() ? QStringList() : QStringList{message});
}

void TestRecordBrowser::entries_filled_chapterClicked_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("chapter");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");
    // Questions 1 and 3 are collected below in tree 111 and question 2 is not. The trailing '>'
    // keeps "problem_1>" from also matching ids such as problem_10.
    QTest::newRow("collections")
        << "Img_MySC"
        << "基础知识|>药物化学|>>第一节 药物的结构、性质与稳定性|专业知识|>药理学各论|>>第三节 共用题干单选题"
        << "第一节 药物的结构、性质与稳定性" << QStringList{"problem_1>", "problem_3>", "取消收藏"}
        << QStringList{"problem_2>"};
    // The notes row expects only the shared-stem chapter, since the only note saved below is on
    // the member in tree 323.
    QTest::newRow("notes") << "img_study_notes"
                           << "专业知识|>药理学各论|>>第三节 共用题干单选题"
                           << "第三节 共用题干单选题" << QStringList{"查看笔记"} << QStringList{};
    // The error book has 259 and 262 recorded in tree 422, and 260 sits between them unrecorded.
    // 262 was recorded with kind 2, and the page is expected to carry the check-box answer script.
    QTest::newRow("error book") << "Img_ErrorProblem"
                                << "专业实践能力|>药学服务与岗位技能|>>第二节 综合练习"
                                << "第二节 综合练习"
                                << QStringList{"problem_259", "problem_262", "selectCheckboxAnswer"}
                                << QStringList{"problem_260"};
}

void TestRecordBrowser::entries_filled_chapterClicked() {
    QFETCH(QString, entry);
    QFETCH(QString, tree);
    QFETCH(QString, chapter);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    // Records for every entry are seeded together, so each row also proves that an entry shows
    // only its own kind.
    RecordStore store(m_data->db());
    store.addCollection(1, 1, 111);
    store.addCollection(3, 1, 111);
    // Picks the smallest level in tree 323 that has a parent, that is, a member of a shared-stem
    // group rather than a stem.
    const qint64 member = m_data->db()
                              .scalar(QStringLiteral("select min(LEVEL_ID) from ICOM_ALL_LEVEL_TABLE where TREE_ID=323 "
                                                     "and UPPER_LEVEL_ID<>-1"))
                              .toLongLong();
    store.addCollection(member, 3, 323);
    store.saveNote(member, 3, 323, QStringLiteral("记住"));
    store.addErrorRecord(259, 1, 422);
    store.addErrorRecord(262, 2, 422);

    // Entering the view after seeding is needed, because the tree is read from the store when the
    // entry is clicked.
    clickEntry(entry.toLatin1().constData());
    QVERIFY(m_browser->tree()->isEnabled());
    QCOMPARE(treeText(m_browser->tree()), tree);
    // Level pictures: top-level nodes the first, chapters the third level's.
    const QModelIndex leaf = findNode(m_browser->tree(), chapter);
    // Three steps up from the chapter reach the invalid root index, which proves the chapter is on
    // the third level.
    QCOMPARE(leaf.parent().parent().parent(), QModelIndex());
    QVERIFY(!leaf.data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(m_hooks.messages.isEmpty());

    // Clicking a third-level chapter loads its record page.
    QVERIFY(clickChapter(chapter));
    // Both the browser's page chapter and the data module's current record node follow the clicked
    // chapter.
    QCOMPARE(m_browser->pageChapter()->title, chapter);
    QCOMPARE(m_data->currentRecordNode->title, chapter);
    const QString page = body();
    // The substring is passed as the failure text, so a failed row names the missing or unexpected
    // piece.
    for (const QString& s : shown) QVERIFY2(page.contains(s), qPrintable(s));
    for (const QString& s : notShown) QVERIFY2(!page.contains(s), qPrintable(s));
    if (entry == QLatin1String("Img_MySC")) {
        // The shared-stem chapter lists the collected member under its stem's text.
        QVERIFY(clickChapter(QStringLiteral("第三节 共用题干单选题")));
        QVERIFY(body().contains(QStringLiteral("problem_%1").arg(member)));
    }
    QVERIFY(m_hooks.messages.isEmpty());
}

void TestRecordBrowser::tree_parentClick_keepsPage_badKind_message() {
    RecordStore store(m_data->db());
    store.addCollection(1, 1, 111);
    clickEntry("Img_MySC");
    QVERIFY(clickChapter(QStringLiteral("第一节 药物的结构、性质与稳定性")));
    // A snapshot of the page before the parent click. Equal bytes afterwards show that a parent
    // click loads nothing.
    const QByteArray shown = m_browser->page()->pageBytes();
    const QModelIndex parent = findNode(m_browser->tree(), QStringLiteral("药物化学"));
    QTest::mouseClick(m_browser->tree()->viewport(), Qt::LeftButton, {},
                      m_browser->tree()->visualRect(parent).center());
    QCOMPARE(m_browser->page()->pageBytes(), shown);
    QVERIFY(m_hooks.messages.isEmpty());

    // A chapter whose ItemKind is not a number: the click ends with the message and the page stays.
    m_data->db().exec(QStringLiteral("update COLLECT_TREE set LEVEL_TYPE='x' where TREE_ID=111"));
    clickEntry("Img_MySC");
    const QModelIndex bad = findNode(m_browser->tree(), QStringLiteral("第一节 药物的结构、性质与稳定性"));
    QTest::mouseClick(m_browser->tree()->viewport(), Qt::LeftButton, {}, m_browser->tree()->visualRect(bad).center());
    // The bad kind gives exactly one System message, with no Info box.
    QCOMPARE(m_hooks.messages.size(), 1);
    QCOMPARE(m_hooks.messages[0].first, MessageKind::System);
    QCOMPARE(m_hooks.messages[0].second, QStringLiteral("无收藏！"));

    // A kind without a record list (subjective) shows nothing.
    m_data->db().exec(QStringLiteral("update COLLECT_TREE set LEVEL_TYPE=6 where TREE_ID=111"));
    clickEntry("Img_MySC");
    // The page after re-entering is the baseline. The kind-6 click must leave it unchanged and add
    // no message, so the count stays at the one from before.
    const QByteArray blank = m_browser->page()->pageBytes();
    const QModelIndex six = findNode(m_browser->tree(), QStringLiteral("第一节 药物的结构、性质与稳定性"));
    QTest::mouseClick(m_browser->tree()->viewport(), Qt::LeftButton, {}, m_browser->tree()->visualRect(six).center());
    QCOMPARE(m_browser->page()->pageBytes(), blank);
    QCOMPARE(m_hooks.messages.size(), 1);
}

void TestRecordBrowser::exerciseRecords_membersUnderStem() {
    // Members of a group in an exercise chapter: each under its stem's text, inputs by the member's own type.
    RecordStore store(m_data->db());
    store.addCollection(266, 4, 422);  // type 3: radio buttons
    store.addCollection(273, 4, 422);  // type 7: check boxes
    clickEntry("Img_MySC");
    QVERIFY(clickChapter(QStringLiteral("第二节 综合练习")));
    const QString page = body();
    // The first 12 characters of a stem are enough to find its position in the page.
    auto stemText = [&](int id) {  // its opening words (the page has its own line ends)
        return m_data->db()
            .scalar(QStringLiteral("select LEVEL_VALUE from ICOM_EXERCISE_LEVEL_TABLE where LEVEL_ID=?"), id)
            .toString()
            .left(12);
    };
    // Levels 265 and 272 are taken as the stems of members 266 and 273 collected above.
    const QString stem3 = stemText(265), stem7 = stemText(272);
    const qsizetype at3 = page.indexOf(stem3), at266 = page.indexOf(QStringLiteral("problem_266"));
    const qsizetype at7 = page.indexOf(stem7), at273 = page.indexOf(QStringLiteral("problem_273"));
    // The order stem, member, stem, member shows that each member is listed under its own stem.
    QVERIFY(at3 >= 0 && at266 > at3 && at7 > at266 && at273 > at7);
    QVERIFY(!page.contains(QStringLiteral("problem_267")));  // only the recorded member
    // Each slice runs from a member to the next stem, or to the end of the page. This keeps one
    // member's inputs from being counted for the other.
    const QString first = page.mid(at266, at7 - at266), second = page.mid(at273);
    QVERIFY(first.contains(QStringLiteral("type=\"radio\"")) && !first.contains(QStringLiteral("checkbox")));
    QVERIFY(second.contains(QStringLiteral("type=\"checkbox\"")) &&
            second.contains(QStringLiteral("selectCheckboxAnswer")));
}

// ---- page commands ----------------------------------------------------------------------------------------

void TestRecordBrowser::page_collectAndUncollect_useThePagesChapter() {
    RecordStore store(m_data->db());
    // Only a note is saved, with no collection, so the notes view shows question 1 with the
    // collect caption.
    store.saveNote(1, 1, 111, QStringLiteral("笔记"));
    clickEntry("img_study_notes");
    QVERIFY(clickChapter(QStringLiteral("第一节 药物的结构、性质与稳定性")));
    QCOMPARE(value(QStringLiteral("scbt_1")), QStringLiteral("收藏本题"));
    // The selection moves to a parent; the page still belongs to its chapter.
    const QModelIndex parent = findNode(m_browser->tree(), QStringLiteral("药物化学"));
    // Moving the tree selection to a parent must not change which chapter later page commands use.
    QTest::mouseClick(m_browser->tree()->viewport(), Qt::LeftButton, {},
                      m_browser->tree()->visualRect(parent).center());

    // The click happens in the page, and its command reaches the browser later. This is why the
    // checks that follow wait with QTRY.
    m_browser->page()->runPageScript(QStringLiteral("document.getElementById('scbt_1').click();"));
    QTRY_COMPARE(m_hooks.messages.size(), 1);
    QCOMPARE(m_hooks.messages[0], qMakePair(MessageKind::System, QStringLiteral("收藏成功")));
    QTRY_COMPARE(value(QStringLiteral("scbt_1")), QStringLiteral("取消收藏"));
    // The collection is stored with kind 1 and tree 111, those of the page's chapter, even though
    // a parent is selected.
    QCOMPARE(m_data->db()
                 .scalar(QStringLiteral(
                     "select LEVEL_TYPE || '@' || TREE_ID from tbl_collect where FUNCTION_TYPE=1 and LEVEL_ID=1"))
                 .toString(),
             QStringLiteral("1@111"));
    // Three path nodes are stored: the top node, the subject and the chapter.
    QCOMPARE(store.listPathNodes(Collection).size(), 3);

    m_browser->page()->runPageScript(QStringLiteral("document.getElementById('scbt_1').click();"));
    QTRY_COMPARE(m_hooks.messages.size(), 2);
    QCOMPARE(m_hooks.messages[1], qMakePair(MessageKind::System, QStringLiteral("取消收藏成功！")));
    QTRY_COMPARE(value(QStringLiteral("scbt_1")), QStringLiteral("收藏本题"));
    QCOMPARE(store.countRecords(Collection, 1), 0);
    // Removing the last collection also removes the path nodes no longer used.
    QCOMPARE(store.listPathNodes(Collection).size(), 0);

    // Collected again from the same page: one record and the whole path.
    m_browser->page()->runPageScript(QStringLiteral("document.getElementById('scbt_1').click();"));
    QTRY_COMPARE(m_hooks.messages.size(), 3);
    QCOMPARE(store.countRecords(Collection, 1), 1);
    QCOMPARE(store.listPathNodes(Collection).size(), 3);
    // Collecting and uncollecting leave the note on the same question untouched.
    QCOMPARE(store.loadNote(1), QStringLiteral("笔记"));
}

void TestRecordBrowser::page_answers_recordedOnThePagesChapter() {
    // An answer given on a record page is judged there and kept as a practice answer of the page's chapter: one
    // attempt for the question on the page, holding its last judgment.
    RecordStore store(m_data->db());
    store.addCollection(1, 1, 111);
    clickEntry("Img_MySC");
    QVERIFY(clickChapter(QStringLiteral("第一节 药物的结构、性质与稳定性")));
    // The spy must exist before the clicks, or it would miss their signals.
    QSignalSpy recorded(m_browser, &RecordBrowser::answerRecorded);
    // Gives an option id of question 1 that is either right or wrong, read from the bank.
    auto option = [&](bool right) {
        return m_data->db()
            .scalar(QStringLiteral("select QUESTION_ID from ICOM_RADIO_QUESTION_TABLE where LEVEL_ID=1 and IF_RIGHT=? "
                                   "limit 1"),
                    right ? 1 : 0)
            .toLongLong();
    };
    // A wrong answer first, then a right one; the spy counts 1 and then 2.
    for (const bool right : {false, true}) {
        m_browser->page()->runPageScript(
            QStringLiteral("document.getElementById('answer_select_%1').click();").arg(option(right)));
        QTRY_COMPARE(recorded.count(), right ? 2 : 1);
    }
    // group_concat joins all rows for question 1 with spaces. A single "1@111@1@source" therefore
    // proves one row, holding the last (right) judgment, the page's chapter and the record-page
    // source.
    QCOMPARE(m_data->db()
                 .scalar(QStringLiteral("select group_concat(LEVEL_TYPE || '@' || TREE_ID || '@' || IF_RIGHT || '@' || "
                                        "SOURCE, ' ') from (select * from tbl_practice_answer where LEVEL_ID=1 order "
                                        "by rowid)"))
                 .toString(),
             QStringLiteral("1@111@1@%1").arg(static_cast<int>(AnswerSource::RecordPage)));
    QVERIFY(m_hooks.errors.isEmpty());
}

void TestRecordBrowser::page_collectUnknownCaption_uncollects() {
    RecordStore store(m_data->db());
    store.addCollection(1, 1, 111);
    store.addCollection(3, 1, 111);
    clickEntry("Img_MySC");
    QVERIFY(clickChapter(QStringLiteral("第一节 药物的结构、性质与稳定性")));
    QCOMPARE(value(QStringLiteral("scbt_1")), QStringLiteral("取消收藏"));

    // Only "收藏本题" collects: a caption the page never offers uncollects, as "取消收藏" does. The click on
    // question 3 is sent once the first command has reached the browser, so it is carried out after it.
    int commands = 0;
    // Counting page commands lets the test wait until the first click has reached the browser
    // before sending the second.
    connect(m_browser->page(), &browser::PageView::pageCommand, this, [&] { ++commands; });
    m_browser->page()->runPageScript(
        QStringLiteral("var b=document.getElementById('scbt_1');b.setAttribute('value','收藏');b.click();"));
    QTRY_COMPARE(commands, 1);
    m_browser->page()->runPageScript(QStringLiteral("document.getElementById('scbt_3').click();"));
    QTRY_COMPARE(m_hooks.messages.size(), 2);
    // Both commands, the odd caption and the ordinary one, end in the uncollect message.
    for (const auto& message : std::as_const(m_hooks.messages))
        QCOMPARE(message, qMakePair(MessageKind::System, QStringLiteral("取消收藏成功！")));
    QCOMPARE(store.countRecords(Collection, 3), 0);
    QCOMPARE(store.countRecords(Collection, 1), 0);
    // The button's caption is updated after the uncollect, so it offers collecting again.
    QTRY_COMPARE(value(QStringLiteral("scbt_1")), QStringLiteral("收藏本题"));
}

void TestRecordBrowser::page_notesAndFeedback_windowsOnPageChapter() {
    RecordStore store(m_data->db());
    store.addCollection(1, 1, 111);
    clickEntry("Img_MySC");
    QVERIFY(clickChapter(QStringLiteral("第一节 药物的结构、性质与稳定性")));
    // The notes button offers adding a note while the question has none.
    QCOMPARE(value(QStringLiteral("notes_1")), QStringLiteral("添加笔记"));

    // The windows the program opens, on the question and the chapter of the page.
    std::optional<records::NoteContext> noteContext;
    // The callback handles the next NotesWindow that opens. It keeps the context, saves the text
    // and closes the window.
    test::onNextModal<NotesWindow>(this, [&](NotesWindow* n) {
        noteContext = n->context();
        n->memo()->setPlainText(QStringLiteral("记"));
        n->saveNote();
        n->cancel();
    });
    m_browser->page()->runPageScript(QStringLiteral("document.getElementById('notes_1').click();"));
    QTRY_VERIFY(noteContext);
    // The context is question 1 with the kind and tree of the page's chapter.
    QCOMPARE(*noteContext, (records::NoteContext{1, 1, 111}));
    // Opening the notes window also sets the main window's error problem id to the question.
    QCOMPARE(m_main->errorProblemId(), QStringLiteral("1"));
    QTRY_COMPARE(value(QStringLiteral("notes_1")), QStringLiteral("查看笔记"));
    QCOMPARE(store.loadNote(1), QStringLiteral("记"));
    // Saving a note stores the chapter's path for the notes view: three nodes.
    QCOMPARE(store.listPathNodes(Note).size(), 3);

    std::optional<std::pair<qint64, int>> feedbackOn;
    test::onNextModal<FeedbackWindow>(this, [&](FeedbackWindow* f) {
        // The window's level id and item kind are kept, to check which question and kind the
        // feedback is about.
        feedbackOn = std::make_pair(qint64(f->levelId()), f->itemKind());
        f->cancel();
    });
    m_browser->page()->runPageScript(QStringLiteral("document.getElementById('errorProblem_1').click();"));
    QTRY_VERIFY(feedbackOn);
    QCOMPARE(*feedbackOn, std::make_pair(qint64(1), 1));
    QCOMPARE(m_main->errorProblemId(), QStringLiteral("1"));
    QCOMPARE(m_hooks.messages.size(), 1);  // the notes window's saved message, nothing else
}

// ---- search -----------------------------------------------------------------------------------------------

void TestRecordBrowser::search_window_rules() {
    RecordStore store(m_data->db());
    // A seeded hit makes it visible when a search clears the earlier hits and when it leaves them
    // alone.
    store.addSearchHit(1, 1, 111);
    // Kind 4 makes the window work on search hits.
    m_search->setRecordKind(4);
    m_search->show();
    QCOMPARE(m_search->windowTitle(), QStringLiteral("试题查找"));
    QCOMPARE(m_search->size(), QSize(450, 244));
    auto* find = m_search->findChild<QPushButton*>(QStringLiteral("Button1"));

    // No group: a plain message and the store unchanged.
    m_search->edit()->setText(QStringLiteral("不良反应"));
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(m_hooks.messages.value(0), qMakePair(MessageKind::System, QStringLiteral("请选择查询范围！")));
    // The seeded hit still has its three path nodes.
    QCOMPARE(store.listPathNodes(SearchHit).size(), 3);

    // Too short after trimming: the box, and the earlier hits are gone.
    m_search->findChild<QCheckBox*>(QStringLiteral("RadioProblem"))->setChecked(true);
    // Trimming leaves two characters, below the three required, so the Info box appears and the
    // search stops.
    m_search->edit()->setText(QStringLiteral("  药物 "));
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(m_hooks.messages.value(1),
             qMakePair(MessageKind::Info, QStringLiteral("您输入的查询条件不符合,请重新输入，必须大于2个字！")));
    // The earlier hits are cleared even though this search was rejected.
    QCOMPARE(store.listPathNodes(SearchHit).size(), 0);

    // An apostrophe, a very long text: searched, nothing found, no failure.
    for (const QString& text : {QStringLiteral("it's 药物"), QString(10000, QChar(u'药'))}) {
        m_search->edit()->setText(text);
        QTest::mouseClick(find, Qt::LeftButton);
        QCOMPARE(m_search->lastResult().outcome, records::QuestionSearch::Outcome::Searched);
    }
    // Neither search adds a message when the window is used directly, even with nothing found.
    QCOMPARE(m_hooks.messages.size(), 2);

    // The title's close picture closes the window like "关闭查找"; the ticks stay for the next opening.
    QTest::mouseClick(m_search->findChild<PictureButton*>(QStringLiteral("imgClose")), Qt::LeftButton);
    QVERIFY(!m_search->isVisible());
    m_search->show();
    // The tick survives closing and reopening, while the text is emptied.
    QVERIFY(m_search->findChild<QCheckBox*>(QStringLiteral("RadioProblem"))->isChecked());
    QCOMPARE(m_search->edit()->text(), QString());
    m_search->hide();
}

void TestRecordBrowser::search_hitsInAllGroups_thenNone() {
    // The spaces around the text are trimmed before searching.
    searchFromWindow(QStringLiteral(" 不良反应 "), true, true, true);
    // 13 hits across the three groups.
    QCOMPARE(m_search->lastResult().hits.size(), size_t(3 + 6 + 4));
    QVERIFY(m_browser->tree()->isEnabled());
    QVERIFY(m_hooks.messages.isEmpty());
    const QString tree = treeText(m_browser->tree());
    // Single, multiple and shared-stem chapters in one tree, each once.
    QStringList chapters;
    for (const QString& title : tree.split(QLatin1Char('|')))
        if (title.startsWith(QLatin1String(">>"))) chapters << title.mid(2);
    // A set the same size as the list means no chapter title appears twice.
    QCOMPARE(chapters.size(), QSet<QString>(chapters.begin(), chapters.end()).size());
    int kinds = 0;
    for (int kind : {1, 2, 3}) {
        // For each group kind, the smallest chapter title among the stored hits of that kind must
        // be in the tree, and its page must show the searched text.
        const QString chapter =
            m_data->db()
                .scalar(QStringLiteral(
                            "select min(b.TREE_TITLE) from tbl_collect a join COLLECT_TREE b "
                            "on a.TREE_ID=b.TREE_ID and b.FUNCTION_TYPE=4 where a.FUNCTION_TYPE=4 and a.LEVEL_TYPE=?"),
                        kind)
                .toString();
        QVERIFY2(chapters.contains(chapter), qPrintable(chapter));
        ++kinds;
        QVERIFY(clickChapter(chapter));
        QVERIFY(body().contains(QStringLiteral("不良反应")));
    }
    QCOMPARE(kinds, 3);

    // A shared-stem chapter in the search view lists whole groups (their stems were recorded).
    const QString stemId =
        m_data->db()
            .scalar(QStringLiteral("select min(LEVEL_ID) from tbl_collect where FUNCTION_TYPE=4 and LEVEL_TYPE=3"))
            .toString();
    // UPPER_LEVEL_ID -1 marks a level without a parent, so the recorded level is the stem itself
    // and not a member.
    QCOMPARE(m_data->db()
                 .scalar(QStringLiteral("select UPPER_LEVEL_ID from ICOM_ALL_LEVEL_TABLE where LEVEL_ID=?"),
                         static_cast<std::int64_t>(stemId.toLongLong()))
                 .toInt(),
             -1);

    // A search that finds nothing empties the view, disables the tree and gives the Info message.
    searchFromWindow(QStringLiteral("题库里没有这几个字"), true, true, true);
    QVERIFY(!m_browser->tree()->isEnabled());
    QCOMPARE(m_hooks.messages.value(0), qMakePair(MessageKind::Info, QStringLiteral("没有查询到符合条件的记录！")));
}

EXAMORA_GUI_TEST_MAIN(TestRecordBrowser)
// Ctrl+P on the record panel puts the chosen chapter's records on paper, Ctrl+Shift+P those of every chapter.
void TestRecordBrowser::printKeys_chosenChapterOrAll() {
    // Two collections in tree 111 and one in tree 422 make the chapter count 2 and the whole count
    // 3.
    RecordStore store(m_data->db());
    store.addCollection(1, 1, 111);
    store.addCollection(3, 1, 111);
    store.addCollection(259, 4, 422);
    clickEntry("Img_MySC");
    const QString chapter = QStringLiteral("第一节 药物的结构、性质与稳定性");
    QVERIFY(clickChapter(chapter));
    // The print window is looked up by object name among the main window's children.
    auto* print = m_main->findChild<PrintWindow*>(QStringLiteral("TFrm_Print"));
    QVERIFY(print);

    // The key goes to the tree, where the record panel handles it.
    QTest::keyClick(m_browser->tree(), Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY(print->isVisible());
    // The set's name joins the view's name and the chosen chapter.
    QCOMPARE(print->set().name, QStringLiteral("收藏 · ") + chapter);
    QCOMPARE(print->set().questionCount(), 2);
    // Rejecting hides the window, so the next QTRY waits for a new opening.
    print->reject();

    QTest::keyClick(m_browser->tree(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(print->isVisible());
    // With Shift, the set takes the view's name alone and covers every chapter.
    QCOMPARE(print->set().name, QStringLiteral("收藏"));
    QCOMPARE(print->set().questionCount(), 3);
    print->reject();
    QVERIFY(m_hooks.messages.isEmpty());
}

#include "tst_recordbrowser.moc"
