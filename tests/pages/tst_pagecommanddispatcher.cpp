// The page command dispatcher that the practice window and the record browser share: which commands it takes,
// and what the collect button's caption leads to, whichever window asks.

#include "TestSupport.h"
#include "pages/PageCommandDispatcher.h"
#include "store/BankSchema.h"
#include "store/RecordStore.h"

#include <QtTest>

using namespace examora;
using namespace examora::pages;

namespace {

// Parses the URL with the given prefixes and dereferences both optionals at once, so it is only
// for URLs the test expects to be both a page command and a page action; the practice prefixes are
// the default.
PageAction action(const char* url, const QStringList& prefixes = practiceCommandPrefixes()) {
    return *pageAction(*parsePageCommand(QString::fromLatin1(url), prefixes));
}

// The steps as text: "msg:…", "set:element=…", "notes:id", "feedback:id".
QString describe(const QVector<PageStep>& steps) {
    // Each step becomes one token and the tokens are joined by single spaces, so an empty step
    // list gives an empty string, which is what the data rows with "" expect.
    QStringList out;
    for (const PageStep& s : steps) {
        switch (s.kind) {
            case PageStep::Kind::ShowMessage:
                out << QStringLiteral("msg:") + s.text;
                break;
            case PageStep::Kind::SetValue:
                out << QStringLiteral("set:%1=%2").arg(s.element, s.text);
                break;
            case PageStep::Kind::OpenNotes:
                out << QStringLiteral("notes:%1").arg(s.itemId);
                break;
            case PageStep::Kind::OpenFeedback:
                out << QStringLiteral("feedback:%1").arg(s.itemId);
                break;
        }
    }
    return out.join(u' ');
}

}  // namespace

// Checks, without any window, what the dispatcher returns for collect, notes, feedback and stat
// commands, and what it changes in the record store.
class TestPageCommandDispatcher : public QObject {
    Q_OBJECT
private slots:
    void init();
    void collect_byCaption_data();
    void collect_byCaption();
    void notesAndFeedback_openTheQuestion();
    void stat_leftToTheWindow();

private:
    // Held by pointer so init can drop the previous test's folder and make a new one.
    std::unique_ptr<QTemporaryDir> m_tmp;
    Database m_db;
};

// Each test gets a fresh empty bank in its own temporary folder; the database is closed first so
// its file is no longer open when replacing m_tmp deletes the old folder.
void TestPageCommandDispatcher::init() {
    m_db.close();
    m_tmp = std::make_unique<QTemporaryDir>();
    openBank(m_db, test::makeEmptyBank(m_tmp->path()));
    m_db.exec(QStringLiteral(R"(
        insert into ICOM_QUESTION_TREE_TABLE values (1, -1, '基础知识', null, 1, 1), (10, 1, '药理学', null, 1, 1),
          (100, 10, '第一节', 1, 1, 1);
    )"));
}

void TestPageCommandDispatcher::collect_byCaption_data() {
    QTest::addColumn<bool>("collected");   // question 7 has a collection record beforehand
    QTest::addColumn<QString>("caption");  // "-": the page has no collect button for it
    QTest::addColumn<int>("chapter");      // 0: a chapter with ItemKind 1; 1: one whose kind is unknown; 2: none
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("recordsAfter");
    // Trace: nothing collected, caption "收藏本题", so one record is added, the button is set to
    // "取消收藏" and the message follows the set step.
    QTest::newRow("collect") << false << "收藏本题" << 0 << "set:scbt_7=取消收藏 msg:收藏成功" << 1;
    QTest::newRow("uncollect") << true << "取消收藏" << 0 << "msg:取消收藏成功！ set:scbt_7=收藏本题" << 0;
    // Whatever the button says other than "收藏本题" uncollects.
    QTest::newRow("unknown caption uncollects") << true << "收藏" << 0 << "msg:取消收藏成功！ set:scbt_7=收藏本题" << 0;
    QTest::newRow("empty caption uncollects") << true << "" << 0 << "msg:取消收藏成功！ set:scbt_7=收藏本题" << 0;
    QTest::newRow("unknown caption, nothing collected")
        << false << "收藏" << 0 << "msg:取消收藏成功！ set:scbt_7=收藏本题" << 0;
    // With no caption, handle still returns a step list, but it is empty and the existing record
    // stays.
    QTest::newRow("no button") << true << "-" << 0 << "" << 1;
    // A chapter with no kind blocks collecting but, as the next row shows, not uncollecting.
    QTest::newRow("chapter of unknown kind: no collect") << false << "收藏本题" << 1 << "" << 0;
    QTest::newRow("chapter of unknown kind: uncollect")
        << true << "取消收藏" << 1 << "msg:取消收藏成功！ set:scbt_7=收藏本题" << 0;
    // Without a chapter nothing happens, even for an uncollect caption, and the record stays.
    QTest::newRow("page of no chapter") << true << "取消收藏" << 2 << "" << 1;
}

void TestPageCommandDispatcher::collect_byCaption() {
    QFETCH(bool, collected);
    QFETCH(QString, caption);
    QFETCH(int, chapter);
    RecordStore store(m_db);
    // Seeds question 7 with the same two numbers the first chapter carries.
    if (collected) store.addCollection(7, 1, 100);
    // The "chapter" column indexes this array: 0, 1 or 2.
    const std::optional<PageChapter> chapters[] = {PageChapter{100, 1}, PageChapter{100, std::nullopt}, std::nullopt};
    PageCommandDispatcher dispatcher(store);
    // Parsed with the record prefixes, so this also shows that the record browser accepts the
    // collect command.
    const PageAction collect = action("http://ctfk7/", recordCommandPrefixes());
    // The element whose value the window reads and passes to handle as the caption; for collect it
    // is the question's button.
    QCOMPARE(PageCommandDispatcher::elementToRead(collect), QStringLiteral("scbt_7"));
    // The "-" caption stands for no button at all, so nullopt is passed.
    const std::optional<QVector<PageStep>> steps =
        dispatcher.handle(collect, chapters[chapter], caption == u"-" ? std::nullopt : std::optional<QString>(caption));
    QVERIFY(steps);
    QTEST(describe(*steps), "steps");
    QTEST(store.countRecords(Collection, 7), "recordsAfter");
}

void TestPageCommandDispatcher::notesAndFeedback_openTheQuestion() {
    RecordStore store(m_db);
    PageCommandDispatcher dispatcher(store);
    const PageAction notes = action("http://note7/");
    // Notes need no element value, so the window can call handle straight away.
    QVERIFY(PageCommandDispatcher::elementToRead(notes).isEmpty());
    QCOMPARE(describe(*dispatcher.handle(notes, std::nullopt)), QStringLiteral("notes:7"));
    // afterNotes gives the caption for the notes button: "添加笔记" while the question has no note,
    // "查看笔记" once one is saved.
    QCOMPARE(describe({dispatcher.afterNotes(7)}), QStringLiteral("set:notes_7=添加笔记"));
    store.saveNote(7, 1, 100, QStringLiteral("记住"));
    QCOMPARE(describe({dispatcher.afterNotes(7)}), QStringLiteral("set:notes_7=查看笔记"));
    QCOMPARE(describe(*dispatcher.handle(action("http://ctsc8/"), PageChapter{100, 1})), QStringLiteral("feedback:8"));
    // A command that names no item opens nothing.
    QCOMPARE(describe(*dispatcher.handle(action("http://ctsc8x/"), PageChapter{100, 1})), QString());
}

void TestPageCommandDispatcher::stat_leftToTheWindow() {
    RecordStore store(m_db);
    PageCommandDispatcher dispatcher(store);
    // From "stat3_33" the parser takes 3 as the item number and 33 as the id; the element to read
    // is built from the id.
    const PageAction stat = action("http://stat3_33/");
    QCOMPARE(stat.kind, PageAction::Kind::Stat);
    QCOMPARE(PageCommandDispatcher::elementToRead(stat), QStringLiteral("result_33"));
    // handle returns nullopt rather than an empty list, which leaves the stat command to the
    // window.
    QVERIFY(!dispatcher.handle(stat, PageChapter{100, 1}, QStringLiteral("right")));
    // The exam's answer command is not a question page's command.
    const std::optional<PageCommand> exam = parsePageCommand(QStringLiteral("http://scbt_9/"), examCommandPrefixes());
    QVERIFY(exam);
    // The exam's command parses, but pageAction maps it to no action.
    QVERIFY(!pageAction(*exam));
}

QTEST_GUILESS_MAIN(TestPageCommandDispatcher)
#include "tst_pagecommanddispatcher.moc"
