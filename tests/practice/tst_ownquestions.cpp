// "导入自编题目" through its window: a spreadsheet chosen in the program's file dialog, previewed with its bad rows
// by cell, imported as a group of the candidate's own under 自编题目 in the practice tree, and removed again.

#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "base/ui/FileDialogs.h"
#include "base/ui/MessageBox.h"
#include "practice/ChapterList.h"
#include "practice/ui/OwnQuestionsWindow.h"
#include "store/DataModule.h"
#include "store/OwnTables.h"
#include "store/SearchIndex.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

using namespace examora;
using namespace examora::ui;

namespace {

// The candidate's nodes of the practice tree, a child as "root > child", sorted.
QString ownNodes(const DataModule& data) {
    // Maps every id to its title so a child can be shown as "parent > child". Only ids from
    // kOwnIdFirst on are kept, and the result is empty when there are none.
    QHash<std::int64_t, QString> titleOf;
    for (const TreeNode& n : data.practiceTree()) titleOf.insert(n.treeId, n.title);
    QStringList nodes;
    for (const TreeNode& n : data.practiceTree())
        if (n.treeId >= kOwnIdFirst)
            nodes << (n.parentId == -1 ? n.title : titleOf.value(n.parentId) + QStringLiteral(" > ") + n.title);
    nodes.sort();
    return nodes.join(QLatin1Char('|'));
}

// Returns the first node with that title, or nullopt when there is none.
std::optional<TreeNode> nodeTitled(const DataModule& data, const QString& title) {
    for (const TreeNode& n : data.practiceTree())
        if (n.title == title) return n;
    return std::nullopt;
}

}  // namespace

class TestOwnQuestions : public test::GuiTestCase {
    Q_OBJECT
public:
    // The fixture bank is built by makeSmallBank.
    TestOwnQuestions()
        : GuiTestCase(test::Opens::Bank, test::Pictures::None, test::Lifetime::EachTest,
                      [](const QString& dir) { return test::makeSmallBank(dir); }) {}

private slots:
    void init();
    void cleanup();
    void import_previewsBadRowsByCell_thenAddsGroupToPractice();
    void remove_asksFirst_thenTakesGroupOutOfPractice();
    void unreadableFile_toldInBox_previewKept();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    void importGood();

    std::unique_ptr<OwnQuestionsWindow> m_window;
    QString m_chosen;  // what the file dialog returns
};

// If starting the window test fails, no window is made. The hook returns m_chosen for any request,
// so chooseFile reads the file the test wrote without a dialog.
void TestOwnQuestions::init() {
    startWindowTest();
    if (QTest::currentTestFailed()) return;
    m_window = std::make_unique<OwnQuestionsWindow>(*m_data);
    setFileDialogHook([this](const FileRequest&) { return m_chosen; });
}

// The hook captures this, so it is cleared before the window and the test case go away.
void TestOwnQuestions::cleanup() {
    setFileDialogHook({});
    m_window.reset();
    endWindowTest();
}

QString TestOwnQuestions::writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = m_tmp->filePath(name);
    QFile f(path);
    // A short write would leave the sheet cut off, so the whole run stops instead.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A sheet of a course: two good questions in two chapters, one without its answer.
void TestOwnQuestions::importGood() {
    m_chosen = writeFile(QStringLiteral("药理课堂.csv"),
                         QStringLiteral("题型,题干,选项A,选项B,选项C,正确答案,解析,章节\n"
                                        "单选题,阿托品的作用,散瞳,缩瞳,无,A,M受体阻断,抗胆碱药\n"
                                        "多选题,属于β受体阻断药的是,普萘洛尔,美托洛尔,硝苯地平,AB,,抗高血压药\n"
                                        "单选题,没有答案的题,甲,乙,,,,抗胆碱药\n")
                             .toUtf8());
    QVERIFY(m_window->chooseFile());
}

void TestOwnQuestions::import_previewsBadRowsByCell_thenAddsGroupToPractice() {
    importGood();
    QTableWidget* preview = m_window->preview();
    QCOMPARE(preview->rowCount(), 3);
    QCOMPARE(preview->item(2, 0)->text(), QStringLiteral("4"));
    QCOMPARE(preview->item(2, 1)->text(), QStringLiteral("有误"));
    QCOMPARE(preview->item(0, 1)->text(), QStringLiteral("可导入"));
    QCOMPARE(preview->item(1, 3)->text(), QStringLiteral("属于β受体阻断药的是"));
    QCOMPARE(m_window->problems()->count(), 1);
    QVERIFY2(m_window->problems()->item(0)->text().startsWith(QStringLiteral("工作表“药理课堂” 第 4 行 F 列：")),
             qPrintable(m_window->problems()->item(0)->text()));
    QCOMPARE(m_window->progressLine()->text(), QStringLiteral("共 3 行题目，1 行有误，2 行可以导入。"));
    QCOMPARE(m_window->groupTitle()->text(), QStringLiteral("药理课堂"));

    // Cancelled at the question about the bad row: nothing is written.
    m_hooks.answers = {kAnswerCancel};
    // Cancelling the question about bad rows returns false, writes no group and shows exactly one
    // OkCancel box.
    QVERIFY(!m_window->importPreviewed());
    QCOMPARE(m_hooks.messages.size(), 1);
    QCOMPARE(m_hooks.messages[0].first, MessageKind::OkCancel);
    QVERIFY(m_hooks.messages[0].second.contains(QStringLiteral("1 行题目有误")));
    QCOMPARE(m_window->groups()->count(), 0);

    QSignalSpy changed(m_window.get(), &OwnQuestionsWindow::ownChaptersChanged);
    QVERIFY(m_window->importPreviewed());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_window->progressLine()->text(), QStringLiteral("已导入 2 题（2 章）到“自编题目 > 药理课堂”。"));
    QCOMPARE(m_window->groups()->count(), 1);
    QCOMPARE(m_window->groups()->item(0)->text(), QStringLiteral("药理课堂（2 章，2 题）"));
    // The search answers from its index, which holds the new questions.
    QCOMPARE(searchIndexState(m_data->db()), SearchIndexState::Current);

    // In chapter practice: the root after the shipped roots, the group under it, its chapters with their counts.
    m_data->reloadPracticeTree();
    QCOMPARE(ownNodes(*m_data), QStringLiteral("自编题目|自编题目 > 药理课堂"));
    const std::optional<TreeNode> root = nodeTitled(*m_data, QStringLiteral("自编题目"));
    const std::optional<TreeNode> group = nodeTitled(*m_data, QStringLiteral("药理课堂"));
    QVERIFY(root && group);
    QVERIFY(!practice::clickPracticeNode(*m_data, *root));
    // Chapters come from the 章节 column. 抗胆碱药 counts 1 because its second row was bad, and 抗高血压药
    // holds the multiple-choice question, level type 2.
    const auto rows = practice::clickPracticeNode(*m_data, *group);
    QVERIFY(rows);
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(0).title, QStringLiteral("抗胆碱药"));
    QCOMPARE(rows->at(0).problemCount, 1);
    QCOMPARE(rows->at(1).title, QStringLiteral("抗高血压药"));
    QCOMPARE(rows->at(1).levelType, 2);
}

void TestOwnQuestions::remove_asksFirst_thenTakesGroupOutOfPractice() {
    importGood();
    QVERIFY(m_window->importPreviewed());
    m_window->groups()->setCurrentRow(0);
    m_hooks.messages.clear();

    // A cancelled confirmation removes nothing and leaves the group listed.
    m_hooks.answers = {kAnswerCancel};
    QVERIFY(!m_window->removeSelectedGroup());
    QCOMPARE(m_hooks.messages.size(), 1);
    QCOMPARE(m_hooks.messages[0].second, QStringLiteral("确定删除自编题目“药理课堂”吗？其中的题目将从题库中删除。"));
    QCOMPARE(m_window->groups()->count(), 1);

    QSignalSpy changed(m_window.get(), &OwnQuestionsWindow::ownChaptersChanged);
    QVERIFY(m_window->removeSelectedGroup());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_window->groups()->count(), 0);
    m_data->reloadPracticeTree();
    QCOMPARE(ownNodes(*m_data), QString());
    // The radio table is back to the count the test expects once the imported single-choice
    // question is gone.
    QCOMPARE(m_data->db().scalar(QStringLiteral("select count(*) from ICOM_RADIO_LEVEL_TABLE")).toInt(), 4);
}

void TestOwnQuestions::unreadableFile_toldInBox_previewKept() {
    importGood();
    m_hooks.messages.clear();
    // Bytes that are not a workbook make chooseFile return false and show one Info box naming the
    // file. The preview of the previous sheet is kept, so it can still be imported.
    m_chosen = writeFile(QStringLiteral("坏文件.xlsx"), QByteArrayLiteral("not a workbook"));
    QVERIFY(!m_window->chooseFile());
    QCOMPARE(m_hooks.messages.size(), 1);
    QCOMPARE(m_hooks.messages[0].first, MessageKind::Info);
    QVERIFY2(m_hooks.messages[0].second.startsWith(QStringLiteral("无法读取这个文件：坏文件.xlsx：")),
             qPrintable(m_hooks.messages[0].second));
    // The sheet read before is still the one to import.
    QCOMPARE(m_window->preview()->rowCount(), 3);
    QVERIFY(m_window->importPreviewed());
    QCOMPARE(m_window->groups()->count(), 1);
}

EXAMORA_GUI_TEST_MAIN(TestOwnQuestions)
#include "tst_ownquestions.moc"
