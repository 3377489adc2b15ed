// The practice window's page commands through its one dispatcher: which navigations are commands, and what
// collecting, uncollecting, notes, error feedback and answers lead to, in the order the window carries it out.

#include "TestSupport.h"
#include "practice/PracticeCommand.h"
#include "records/NotesPage.h"
#include "store/AnswerStore.h"
#include "store/BankSchema.h"
#include "store/RecordStore.h"

#include <QtTest>

using namespace examora;
using namespace examora::practice;
using Kind = PracticeCommand::Kind;
using Step = PracticeStep::Kind;

namespace {

// The steps as text, one per step: "msg:…", "set:element=…", "colour:n=g|r", "count:done/notDone",
// "notes:item/kind/chapter", "feedback:item/kind/chapter".
QString describe(const QVector<PracticeStep>& steps) {
    // Builds one token per step and joins them with single spaces, so a test can compare a whole
    // reaction with one string. An empty step list gives an empty string, which is how the data
    // rows write "no steps".
    QStringList out;
    for (const PracticeStep& s : steps) {
        switch (s.kind) {
            case Step::ShowMessage:
                out << QStringLiteral("msg:") + s.text;
                break;
            case Step::SetValue:
                out << QStringLiteral("set:%1=%2").arg(s.element, s.text);
                break;
            // Only Mark::Right prints g; any other mark prints r. A test therefore cannot tell a
            // wrong mark from one that is not answered.
            case Step::ColourButton:
                out << QStringLiteral("colour:%1=%2")
                           .arg(s.element)
                           .arg(QChar(s.mark == PracticeSheetState::Mark::Right ? u'g' : u'r'));
                break;
            case Step::SetCounters:
                // Both counters are already the page's texts, so the token shows them as given,
                // e.g. count:已完成：1题/未完成：9题.
                out << QStringLiteral("count:%1/%2").arg(s.counters.done, s.counters.notDone);
                break;
            // Notes and feedback share one format and differ only in the leading word. The context
            // always prints in the order item id, item kind, chapter id.
            case Step::OpenNotes:
            case Step::OpenFeedback:
                out << QStringLiteral("%1:%2/%3/%4")
                           .arg(s.kind == Step::OpenNotes ? QStringLiteral("notes") : QStringLiteral("feedback"))
                           .arg(s.context.itemId)
                           .arg(s.context.itemKind)
                           .arg(s.context.chapterId);
                break;
            // Only the presence of a script step is kept. Its text is checked separately where a
            // test needs it, as the resume test does with steps.last().text.
            case Step::RunScript:
                out << QStringLiteral("script");
                break;
        }
    }
    return out.join(u' ');
}

// A navigation as the window meets it: a command first reads the page element it needs, then is carried out.
template <typename ReadPage>
PracticeReaction navigate(PracticeCommands& commands, const QString& url, ReadPage&& readPage) {
    const std::optional<PracticeCommand> command = parsePracticeCommand(url);
    // A URL that parses to no command gets the default reaction, with cancel false and no steps,
    // so the window lets the navigation go ahead.
    if (!command) return {};
    // An empty element name means the command needs nothing from the page. readPage is then not
    // called and handle gets nullopt, which is why the notes command adds nothing to the list of
    // elements read.
    const QString element = PracticeCommands::elementToRead(*command);
    return commands.handle(*command, element.isEmpty() ? std::optional<QString>() : readPage(element));
}

}  // namespace

// Each test gets a fresh bank from init(), so collections and answers written in one test never
// reach the next.
class TestPracticeCommand : public QObject {
    Q_OBJECT
private slots:
    void init();
    void parse_data();
    void parse();
    void collect_thenUncollect();
    void collect_exerciseChapter_takesChapterKind();
    void collect_noButtonOrNoItem_doesNothing_data();
    void collect_noButtonOrNoItem_doesNothing();
    void collect_otherCaption_uncollects_data();
    void collect_otherCaption_uncollects();
    void collect_failingStore_reportsNoSuccess();
    void notesAndFeedback_openWithWindowChapter();
    void stat_coloursAndRecounts_data();
    void stat_coloursAndRecounts();
    void navigate_readsPageAndPassesThrough();
    void answers_recordedAsJudged_data();
    void answers_recordedAsJudged();
    void attempts_oneRowPerVisit_withTimeSpent();
    void answer_failingRecord_stillShownAndReported();
    void resume_restoresSheetCountersAndPage_data();
    void resume_restoresSheetCountersAndPage();
    void set_sheetOfItsQuestions_answersLeaveProgress();

private:
    // Owns the directory that holds the bank file. It is replaced in init only after the database
    // is closed, so the old directory is removed once nothing uses it.
    std::unique_ptr<QTemporaryDir> m_tmp;
    Database m_db;
    // The chapter most tests practise in. Collect records in it take kind 1 and tree 100, and the
    // stat tests expect its sheet to hold ten numbers.
    const PracticeChapter m_single{100, 1, 10, QStringLiteral("第一节")};
};

void TestPracticeCommand::init() {
    // Closing must come first: the previous test's database file lives in the temporary directory
    // that the next line replaces and deletes.
    m_db.close();
    m_tmp = std::make_unique<QTemporaryDir>();
    openBank(m_db, test::makeEmptyBank(m_tmp->path()));
    // Root 1 > group 10 > chapters 100 (single choice, ten questions) and 101 (exercise).
    // Chapter 102 holds matching questions: stem 80 with sub-questions 81 (number 1) and 82 (number 2).
    m_db.exec(QStringLiteral(R"(
        insert into ICOM_QUESTION_TREE_TABLE values (1, -1, '基础知识', null, 1, 1), (10, 1, '药理学', null, 1, 1),
          (100, 10, '第一节', 1, 1, 1), (101, 10, '练习', 4, 2, 1), (102, 10, '配伍', 8, 3, 1);
        insert into ICOM_B_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, UPPER_LEVEL_ID, Answer_Count, ANSWER) values
          (80, 102, 1, -1, 4, null), (81, 102, 1, 80, null, 'C'), (82, 102, 2, 80, null, 'A');
    )"));
}

// The kind is stored as an int so that non-commands can use -1. itemId and number use -1 for an
// empty optional, matching value_or(-1) in parse().
void TestPracticeCommand::parse_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("kind");  // -1: not a command
    QTest::addColumn<QString>("argument");
    QTest::addColumn<qint64>("itemId");  // -1: none
    QTest::addColumn<int>("number");     // -1: none
    // The prefix picks the kind, and everything after it up to the slash is the argument. For
    // collect, feedback, notes and matching answers, the whole argument is the item id.
    QTest::newRow("collect") << "http://ctfk1234/" << int(Kind::Collect) << "1234" << qint64(1234) << -1;
    QTest::newRow("feedback") << "http://ctsc77/" << int(Kind::Feedback) << "77" << qint64(77) << -1;
    QTest::newRow("notes") << "http://note5/" << int(Kind::Notes) << "5" << qint64(5) << -1;
    // Stat arguments are number_id: 12_5678 gives number 12 and item 5678.
    QTest::newRow("stat") << "http://stat12_5678/" << int(Kind::Stat) << "12_5678" << qint64(5678) << 12;
    // Only the first two underscore pieces count: 3_9_1 still yields number 3 and item 9.
    QTest::newRow("stat, extra piece ignored") << "http://stat3_9_1/" << int(Kind::Stat) << "3_9_1" << qint64(9) << 3;
    QTest::newRow("without the trailing slash") << "http://ctfk42" << int(Kind::Collect) << "42" << qint64(42) << -1;
    // An id that does not parse still yields a command, with the argument kept and itemId empty,
    // so the handler can decide to do nothing with it.
    QTest::newRow("malformed id: a command that names no item")
        << "http://ctfk12a/" << int(Kind::Collect) << "12a" << qint64(-1) << -1;
    // The stat pieces are parsed separately. With no second piece the id is empty, and with a
    // non-numeric first piece only the number is empty while 9 is still the item.
    QTest::newRow("stat without id") << "http://stat4/" << int(Kind::Stat) << "4" << qint64(-1) << -1;
    QTest::newRow("stat with a bad number") << "http://statx_9/" << int(Kind::Stat) << "x_9" << qint64(9) << -1;
    // Navigations the page makes on its own must come back as nullopt, even when the path contains
    // words that look like command prefixes.
    QTest::newRow("page load") << "about:blank" << -1 << "" << qint64(-1) << -1;
    QTest::newRow("anchor jump") << "about:blank#point_3" << -1 << "" << qint64(-1) << -1;
    QTest::newRow("anchor jump under a folder named notes")
        << "file:///home/u/notes/statistics/#point_3" << -1 << "" << qint64(-1) << -1;
    // The prefix has to be the host itself: stat1_2 in the path of another host is not a command.
    QTest::newRow("a link that merely contains a prefix")
        << "http://www.example.com/stat1_2/" << -1 << "" << qint64(-1) << -1;
    QTest::newRow("exam command is not ours") << "http://scbt_12/" << -1 << "" << qint64(-1) << -1;
    QTest::newRow("matching answer") << "http://bsel55/" << int(Kind::MatchingAnswer) << "55" << qint64(55) << -1;
}

void TestPracticeCommand::parse() {
    QFETCH(QString, url);
    QFETCH(int, kind);
    const std::optional<PracticeCommand> c = parsePracticeCommand(url);
    // has_value must agree with kind >= 0. The fields are compared only when a command came back.
    QCOMPARE(c.has_value(), kind >= 0);
    if (!c) return;
    QCOMPARE(int(c->kind), kind);
    QTEST(c->argument, "argument");
    QFETCH(qint64, itemId);
    QCOMPARE(qint64(c->itemId.value_or(-1)), itemId);
    QTEST(c->itemNumber.value_or(-1), "number");
}

// One collect and then one uncollect of question 7, checking the caption, the order of the steps,
// the record and the tree path nodes.
void TestPracticeCommand::collect_thenUncollect() {
    RecordStore store(m_db);
    PracticeCommands commands(store, m_single);
    const PracticeCommand collect = *parsePracticeCommand(QStringLiteral("http://ctfk7/"));
    // Collect has to read the current caption of scbt_<id> before it can choose between collecting
    // and uncollecting.
    QCOMPARE(PracticeCommands::elementToRead(collect), QStringLiteral("scbt_7"));

    // r.cancel tells the window not to follow the URL.
    PracticeReaction r = commands.handle(collect, QStringLiteral("收藏本题"));
    QVERIFY(r.cancel);
    // On collect the caption changes first and the message follows. On uncollect below, the
    // message comes first and then the caption.
    QCOMPARE(describe(r.steps), QStringLiteral("set:scbt_7=取消收藏 msg:收藏成功"));
    QCOMPARE(store.countRecords(Collection, 7, 1), 1);
    // Three path nodes, one for each level of root 1 > group 10 > chapter 100 from init.
    QCOMPARE(store.listPathNodes(Collection).size(), 3);

    r = commands.handle(collect, QStringLiteral("取消收藏"));
    QCOMPARE(describe(r.steps), QStringLiteral("msg:取消收藏成功！ set:scbt_7=收藏本题"));
    // Uncollecting removes the record and every path node, so no empty branch of the tree is left
    // behind.
    QCOMPARE(store.countRecords(Collection, 7), 0);
    QVERIFY(store.listPathNodes(Collection).isEmpty());
}

// The collection record takes its kind 4 and tree id 101 from the chapter given to
// PracticeCommands, not from anything in the URL.
void TestPracticeCommand::collect_exerciseChapter_takesChapterKind() {
    RecordStore store(m_db);
    PracticeCommands commands(store, {101, 4, 3, QStringLiteral("练习")});
    commands.handle(*parsePracticeCommand(QStringLiteral("http://ctfk9/")), QStringLiteral("收藏本题"));
    QCOMPARE(store.countRecords(Collection, 9, 4), 1);
    QCOMPARE(m_db.scalar(QStringLiteral("select TREE_ID from tbl_collect where LEVEL_ID=9")).toLongLong(), 101);
}

void TestPracticeCommand::collect_noButtonOrNoItem_doesNothing_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("buttonPresent");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no button on the page") << "http://ctfk7/" << false << "";
    QTest::newRow("malformed id") << "http://ctfk7x/" << true << "收藏本题";
}

// In both cases an existing collection of question 7 is left alone, yet the navigation is still
// cancelled: once for a missing button (nullopt), once for an id that does not parse.
void TestPracticeCommand::collect_noButtonOrNoItem_doesNothing() {
    QFETCH(QString, url);
    QFETCH(bool, buttonPresent);
    QFETCH(QString, caption);
    RecordStore store(m_db);
    // The collection exists beforehand, so an accidental uncollect would show in the count at the
    // end.
    store.addCollection(7, 1, 100);
    PracticeCommands commands(store, m_single);
    // With buttonPresent false the call gets nullopt, which is what navigate passes for a missing
    // element.
    const PracticeReaction r =
        commands.handle(*parsePracticeCommand(url), buttonPresent ? std::optional<QString>(caption) : std::nullopt);
    QVERIFY(r.cancel);
    QVERIFY(r.steps.isEmpty());
    QCOMPARE(store.countRecords(Collection, 7), 1);
}

void TestPracticeCommand::collect_otherCaption_uncollects_data() {
    QTest::addColumn<QString>("caption");
    QTest::newRow("取消收藏") << "取消收藏";
    QTest::newRow("a caption the page never offers") << "收藏";
    QTest::newRow("empty caption") << "";
}

// Only "收藏本题" collects: whatever else the button says, the question is uncollected and the button offers to
// collect it again.
void TestPracticeCommand::collect_otherCaption_uncollects() {
    QFETCH(QString, caption);
    RecordStore store(m_db);
    store.addCollection(7, 1, 100);
    PracticeCommands commands(store, m_single);
    const PracticeReaction r = commands.handle(*parsePracticeCommand(QStringLiteral("http://ctfk7/")), caption);
    QVERIFY(r.cancel);
    QCOMPARE(describe(r.steps), QStringLiteral("msg:取消收藏成功！ set:scbt_7=收藏本题"));
    QCOMPARE(store.countRecords(Collection, 7), 0);
    // Path nodes go too, even though they came from addCollection rather than from a collect
    // command.
    QCOMPARE(store.listPathNodes(Collection).size(), 0);
}

void TestPracticeCommand::collect_failingStore_reportsNoSuccess() {
    RecordStore store(m_db);
    PracticeCommands commands(store, m_single);
    const PracticeCommand collect = *parsePracticeCommand(QStringLiteral("http://ctfk7/"));
    commands.handle(collect, QStringLiteral("收藏本题"));
    // Pruning the path fails after the records were deleted: the deletion is undone and no success is reported.
    m_db.exec(
        QStringLiteral("create trigger no_prune before delete on COLLECT_TREE "
                       "begin select raise(abort, 'disk I/O error'); end"));
    // The DbError leaves handle, so the window gets no steps to show and no success message.
    QVERIFY_THROWS_EXCEPTION(DbError, commands.handle(collect, QStringLiteral("取消收藏")));
    // The record and all three path nodes are back, and no transaction is left open for the next
    // write.
    QCOMPARE(store.countRecords(Collection, 7), 1);
    QCOMPARE(store.listPathNodes(Collection).size(), 3);
    QVERIFY(!m_db.inTransaction());
}

// Notes and feedback open in the context of the window's chapter, not anything in the URL, and
// each one sets errorProblemId to the item it names.
void TestPracticeCommand::notesAndFeedback_openWithWindowChapter() {
    RecordStore store(m_db);
    PracticeCommands commands(store, m_single);
    // Before any notes or feedback command there is no last id.
    QVERIFY(commands.errorProblemId().isEmpty());

    const PracticeCommand notes = *parsePracticeCommand(QStringLiteral("http://note7/"));
    // Notes read nothing from the page, so handle is called without a page value.
    QVERIFY(PracticeCommands::elementToRead(notes).isEmpty());
    PracticeReaction r = commands.handle(notes);
    QVERIFY(r.cancel);
    QCOMPARE(describe(r.steps), QStringLiteral("notes:7/1/100"));
    QCOMPARE(commands.errorProblemId(), QStringLiteral("7"));
    // Closed without saving: the caption stays "添加笔记"; after a save it reads "查看笔记".
    QCOMPARE(describe({commands.afterNotes(7)}), QStringLiteral("set:notes_7=添加笔记"));
    // saveNote takes the context from the OpenNotes step, so afterNotes then finds a note for item
    // 7 in chapter 100.
    records::saveNote(store, r.steps[0].context, QStringLiteral("记住"));
    QCOMPARE(describe({commands.afterNotes(7)}), QStringLiteral("set:notes_7=查看笔记"));

    // Feedback also takes kind 1 and chapter 100 from m_single, and it replaces the last id.
    r = commands.handle(*parsePracticeCommand(QStringLiteral("http://ctsc8/")));
    QCOMPARE(describe(r.steps), QStringLiteral("feedback:8/1/100"));
    QCOMPARE(commands.errorProblemId(), QStringLiteral("8"));

    // A command that names no item opens nothing and keeps the last id.
    r = commands.handle(*parsePracticeCommand(QStringLiteral("http://ctscabc/")));
    QVERIFY(r.cancel);
    QVERIFY(r.steps.isEmpty());
    QCOMPARE(commands.errorProblemId(), QStringLiteral("8"));
}

// Each row replays a list of stat commands against one sheet and checks only the steps of the last
// one.
void TestPracticeCommand::stat_coloursAndRecounts_data() {
    QTest::addColumn<QStringList>("urls");      // one command per answer
    QTest::addColumn<QStringList>("verdicts");  // the page's result_<id> per answer; "-" for no element
    QTest::addColumn<QString>("lastSteps");
    QTest::newRow("right on a fresh sheet of 10") << QStringList{"http://stat3_33/"} << QStringList{"right"}
                                                  << "colour:Dy_panel3=g count:已完成：1题/未完成：9题";
    QTest::newRow("changed to wrong: counters unchanged")
        << QStringList{"http://stat3_33/", "http://stat3_33/"} << QStringList{"right", "error"}
        << "colour:Dy_panel3=r count:已完成：1题/未完成：9题";
    QTest::newRow("multiple choice red then green, counted once")
        << QStringList{"http://stat2_22/", "http://stat2_22/"} << QStringList{"error", "right"}
        << "colour:Dy_panel2=g count:已完成：1题/未完成：9题";
    QTest::newRow("no verdict element: recount only") << QStringList{"http://stat3_33/", "http://stat4_44/"}
                                                      << QStringList{"right", "-"} << "count:已完成：1题/未完成：9题";
    // For this ten-number sheet, numbers outside 1..10 produce no steps at all, though the loop
    // below still checks that the navigation is cancelled.
    QTest::newRow("number above the sheet: nothing") << QStringList{"http://stat11_99/"} << QStringList{"right"} << "";
    QTest::newRow("number 0: nothing") << QStringList{"http://stat0_99/"} << QStringList{"right"} << "";
    QTest::newRow("no id: nothing") << QStringList{"http://stat3/"} << QStringList{"right"} << "";
}

void TestPracticeCommand::stat_coloursAndRecounts() {
    QFETCH(QStringList, urls);
    QFETCH(QStringList, verdicts);
    RecordStore store(m_db);
    PracticeCommands commands(store, m_single);
    PracticeReaction r;
    for (int i = 0; i < urls.size(); ++i) {
        const PracticeCommand c = *parsePracticeCommand(urls[i]);
        // "-" in verdicts stands for a page without result_<id> and is passed as nullopt.
        r = commands.handle(c, verdicts[i] == u'-' ? std::nullopt : std::optional<QString>(verdicts[i]));
        QVERIFY(r.cancel);
    }
    QTEST(describe(r.steps), "lastSteps");
    // No command in any row changes the size of the sheet.
    QCOMPARE(commands.sheet().total(), 10);
}

// Drives the navigate helper with a fake page that records every element it is asked for.
void TestPracticeCommand::navigate_readsPageAndPassesThrough() {
    RecordStore store(m_db);
    PracticeCommands commands(store, m_single);
    QStringList asked;
    // Only result_5 and scbt_5 have values; every other element is missing.
    auto page = [&](const QString& element) -> std::optional<QString> {
        asked << element;
        if (element == u"result_5") return QStringLiteral("right");
        if (element == u"scbt_5") return QStringLiteral("收藏本题");
        return std::nullopt;
    };
    // Page loads and anchor jumps come back uncancelled with no steps, and none of them reads the
    // page.
    for (const char* url : {"about:blank", "about:blank#point_3", "file:///opt/app/#point_3"}) {
        const PracticeReaction r = navigate(commands, QString::fromLatin1(url), page);
        QVERIFY(!r.cancel);
        QVERIFY(r.steps.isEmpty());
    }
    QVERIFY(asked.isEmpty());
    // A stat command reads result_<id>, here result_5, which answers right.
    QCOMPARE(describe(navigate(commands, QStringLiteral("http://stat1_5/"), page).steps),
             QStringLiteral("colour:Dy_panel1=g count:已完成：1题/未完成：9题"));
    QCOMPARE(describe(navigate(commands, QStringLiteral("http://ctfk5/"), page).steps),
             QStringLiteral("set:scbt_5=取消收藏 msg:收藏成功"));
    QVERIFY(navigate(commands, QStringLiteral("http://note5/"), page).cancel);
    // Exactly two reads happen, in the order the commands ran.
    QCOMPARE(asked, (QStringList{QStringLiteral("result_5"), QStringLiteral("scbt_5")}));
}

// Every judged answer is recorded with the letters given, where the sheet is concerned only by the answer
// command; what is not an answer (no verdict, the placeholder, a number without a button) records nothing.
void TestPracticeCommand::answers_recordedAsJudged_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("verdict");  // "-": no verdict element
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("recorded");  // "tree:number:letters:right:source", empty for nothing
    QTest::addColumn<QString>("steps");
    // Chapter practice records tree 100, the stat number as LEVEL_CODE and source 0, since no
    // PracticeSet is given.
    QTest::newRow("right") << "http://stat3_33/"
                           << "right"
                           << "B"
                           << "100:3:B:1:0"
                           << "colour:Dy_panel3=g count:已完成：1题/未完成：9题";
    QTest::newRow("wrong, several letters") << "http://stat2_22/"
                                            << "error"
                                            << "AC"
                                            << "100:2:AC:0:0"
                                            << "colour:Dy_panel2=r count:已完成：1题/未完成：9题";
    // An empty answer is stored as an empty USER_ANSWER, hence the two colons in a row.
    QTest::newRow("every box unticked is judged wrong") << "http://stat2_22/"
                                                        << "error"
                                                        << ""
                                                        << "100:2::0:0"
                                                        << "colour:Dy_panel2=r count:已完成：1题/未完成：9题";
    // Without a verdict nothing is stored and the counters are recounted from the sheet as it
    // stands: 0 of 10 done.
    QTest::newRow("no verdict element") << "http://stat3_33/"
                                        << "-"
                                        << "B"
                                        << ""
                                        << "count:已完成：0题/未完成：10题";
    QTest::newRow("number without a button") << "http://stat11_99/"
                                             << "right"
                                             << "B"
                                             << ""
                                             << "";
    // bsel commands are recorded under chapter 102 with the sub-question's number (82 is number 2
    // in init), but they give no sheet steps.
    QTest::newRow("matching pick: recorded, sheet untouched") << "http://bsel82/"
                                                              << "right"
                                                              << "A"
                                                              << "102:2:A:1:0"
                                                              << "";
    // The letters daan are treated as the placeholder named in the row, so nothing is stored even
    // though a verdict is present.
    QTest::newRow("matching placeholder") << "http://bsel81/"
                                          << "error"
                                          << "daan"
                                          << ""
                                          << "";
    QTest::newRow("matching without a verdict") << "http://bsel81/"
                                                << "-"
                                                << "C"
                                                << ""
                                                << "";
}

void TestPracticeCommand::answers_recordedAsJudged() {
    QFETCH(QString, url);
    QFETCH(QString, verdict);
    QFETCH(QString, given);
    RecordStore store(m_db);
    AnswerStore answers(m_db);
    // Matching rows run in chapter 102; all other rows run in m_single.
    const bool matching = url.contains(QLatin1String("bsel"));
    PracticeCommands commands(store, &answers,
                              matching ? PracticeChapter{102, 8, 2, QStringLiteral("配伍")} : m_single);
    // A fixed clock makes ANSWERED_AT 1234, so the query below sees only the rows this handle
    // wrote.
    commands.setClock([] { return std::int64_t(1234); });
    const PracticeCommand c = *parsePracticeCommand(url);
    // Stat and bsel commands both count as answers that take letters.
    QVERIFY(PracticeCommands::readsAnswer(c));
    const PracticeReaction r =
        commands.handle(c, verdict == u'-' ? std::nullopt : std::optional<QString>(verdict), given);
    QVERIFY(r.cancel);
    QTEST(describe(r.steps), "steps");
    // group_concat joins every row written at 1234 with spaces. When no row was written, the
    // result is the empty string that the rows use for "nothing recorded".
    const QString recorded = m_db.scalar(QStringLiteral("select group_concat(TREE_ID || ':' || LEVEL_CODE || ':' || "
                                                        "USER_ANSWER || ':' || IF_RIGHT || ':' || SOURCE, ' ') from "
                                                        "tbl_practice_answer where ANSWERED_AT=1234"))
                                 .toString();
    QTEST(recorded, "recorded");
    // One history entry for a recorded answer, none otherwise.
    QCOMPARE(answers.historySize(), recorded.isEmpty() ? 0 : 1);
}

void TestPracticeCommand::resume_restoresSheetCountersAndPage_data() {
    QTest::addColumn<bool>("matching");
    QTest::addColumn<QString>("steps");
    // Question 33 was number 3 when answered; the bank shipped since numbers it 5.
    QTest::newRow("choice chapter") << false
                                    << "colour:Dy_panel1=r colour:Dy_panel5=g count:已完成：2题/未完成：8题 script";
    // Matching picks never colour the sheet; resuming does not either, but the page gets the letters back.
    QTest::newRow("matching chapter") << true << "script";
}

// A first PracticeCommands answers and is then destroyed, the bank is changed, and a second one
// resumes from the stored answers.
void TestPracticeCommand::resume_restoresSheetCountersAndPage() {
    QFETCH(bool, matching);
    RecordStore store(m_db);
    AnswerStore answers(m_db);
    const PracticeChapter chapter = matching ? PracticeChapter{102, 8, 2, QStringLiteral("配伍")} : m_single;
    // Questions 11, 22, 33 and 44 of chapter 100 get numbers 1 to 4, so resume can look their
    // numbers up in the bank.
    m_db.exec(
        QStringLiteral("insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE) values (11, 100, 1), "
                       "(22, 100, 2), (33, 100, 3), (44, 100, 4)"));
    {
        PracticeCommands first(store, &answers, chapter);
        QVERIFY(!first.hasProgress());
        if (matching) {
            first.handle(*parsePracticeCommand(QStringLiteral("http://bsel81/")), QStringLiteral("error"),
                         QStringLiteral("B"));
        } else {
            // Question 33 is judged twice, wrong and then right. The later B, right, is what
            // resume gives back.
            first.handle(*parsePracticeCommand(QStringLiteral("http://stat3_33/")), QStringLiteral("error"),
                         QStringLiteral("A"));
            first.handle(*parsePracticeCommand(QStringLiteral("http://stat3_33/")), QStringLiteral("right"),
                         QStringLiteral("B"));
            first.handle(*parsePracticeCommand(QStringLiteral("http://stat1_11/")), QStringLiteral("error"),
                         QStringLiteral("CD"));
            // Answered, then moved to another chapter by the new bank: no longer part of this one.
            first.handle(*parsePracticeCommand(QStringLiteral("http://stat4_44/")), QStringLiteral("right"),
                         QStringLiteral("D"));
        }
    }
    // Renumbering 33 to 5 and moving 44 to tree 200 checks that resume takes numbers and
    // membership from the current bank rather than from the stored answers.
    m_db.exec(
        QStringLiteral("update ICOM_RADIO_LEVEL_TABLE set LEVEL_CODE=5 where LEVEL_ID=33; "
                       "update ICOM_RADIO_LEVEL_TABLE set TREE_ID=200 where LEVEL_ID=44"));
    PracticeCommands reopened(store, &answers, chapter);
    QVERIFY(reopened.hasProgress());
    // resume colours each restored question, sets the counters and ends with a script step that
    // hands the page its answers back.
    const PracticeReaction r = reopened.resume();
    QTEST(describe(r.steps), "steps");
    // The script holds one entry per question: the id, the letters, then 1 for right or 0 for
    // wrong, as in ["33","B",1].
    const QString script = r.steps.last().text;
    if (matching) {
        QVERIFY(script.contains(QLatin1String("[\"81\",\"B\",0]")));
    } else {
        QVERIFY(script.contains(QLatin1String("[\"11\",\"CD\",0]")));
        QVERIFY(script.contains(QLatin1String("[\"33\",\"B\",1]")));
        QVERIFY(!script.contains(QLatin1String("\"44\"")));
        // The sheet follows the new number: 5 is right, while the old number 3 is empty.
        QCOMPARE(reopened.sheet().mark(5), PracticeSheetState::Mark::Right);
        QCOMPARE(reopened.sheet().mark(3), PracticeSheetState::Mark::NotAnswered);
        // Answering on from there counts on from there.
        QCOMPARE(describe(reopened
                              .handle(*parsePracticeCommand(QStringLiteral("http://stat2_22/")),
                                      QStringLiteral("right"), QStringLiteral("E"))
                              .steps),
                 QStringLiteral("colour:Dy_panel2=g count:已完成：3题/未完成：7题"));
    }
    // Starting afresh: nothing to offer next time, the history stays.
    reopened.startAfresh();
    // A new object over the same stores finds no progress once startAfresh has run.
    QVERIFY(!PracticeCommands(store, &answers, chapter).hasProgress());
    // Two judgments of question 33 in a row are one attempt: 33, 11, 44 and 22 after resuming.
    QCOMPARE(answers.historySize(), matching ? 1 : 4);
}

// Ticking A, C and D of a question whose answer is ACD is one attempt with the final answer and the time from the
// page coming into view; another question answered in between starts a new attempt, and a window left idle counts
// only up to the limit.
void TestPracticeCommand::attempts_oneRowPerVisit_withTimeSpent() {
    RecordStore store(m_db);
    AnswerStore answers(m_db);
    std::int64_t now = 1000;
    PracticeCommands commands(store, &answers, PracticeChapter{100, 2, 10, QStringLiteral("多选")});
    commands.setClock([&now] { return now; });
    // pageShown at 1000 starts the clock for the first attempt, so its STARTED_AT is 1000.
    commands.pageShown();
    const auto judge = [&](std::int64_t at, const char* url, const char* verdict, const char* letters) {
        now = at;
        return describe(commands
                            .handle(*parsePracticeCommand(QString::fromLatin1(url)), QString::fromLatin1(verdict),
                                    QString::fromLatin1(letters))
                            .steps);
    };
    QCOMPARE(judge(4000, "http://stat1_11/", "error", "A"),
             QStringLiteral("colour:Dy_panel1=r count:已完成：1题/未完成：9题"));
    judge(6000, "http://stat1_11/", "error", "AC");
    // Three judgments of question 11 with nothing in between make one row: ACD, right, 9000 - 1000
    // = 8000 ms.
    QCOMPARE(judge(9000, "http://stat1_11/", "right", "ACD"),
             QStringLiteral("colour:Dy_panel1=g count:已完成：1题/未完成：9题"));
    // A different question starts a new attempt from the previous answer time: 10000 - 9000 = 1000
    // ms.
    judge(10000, "http://stat2_22/", "right", "B");
    const std::int64_t idle = 10000 + 60 * 60 * 1000;
    // Question 11 again, an hour later: a new row starting at 10000, whose time spent is cut to
    // kStretchCapMs instead of the full hour.
    judge(idle, "http://stat1_11/", "error", "AC");

    Statement st =
        m_db.prepare(QStringLiteral("select LEVEL_ID, USER_ANSWER, IF_RIGHT, STARTED_AT, ANSWERED_AT, "
                                    "MS_SPENT from tbl_practice_answer order by ANSWER_ID"));
    QStringList rows;
    while (st.next())
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(st.int64(0))
                    .arg(st.text(1))
                    .arg(st.int64(2))
                    .arg(st.int64(3))
                    .arg(st.int64(4))
                    .arg(st.int64(5));
    QCOMPARE(rows, (QStringList{QStringLiteral("11 ACD 1 1000 9000 8000"), QStringLiteral("22 B 1 9000 10000 1000"),
                                QStringLiteral("11 AC 0 10000 %1 %2").arg(idle).arg(AttemptRecorder::kStretchCapMs)}));
    // The latest answer is that of the last attempt.
    QCOMPARE(m_db.scalar(QStringLiteral("select USER_ANSWER || IF_RIGHT from tbl_practice_latest where LEVEL_ID=11"))
                 .toString(),
             QStringLiteral("AC0"));
}

// A bank that cannot be written does not hold the sheet back: the verdict shows, the failure is handed to the
// window, nothing half-written is left, and the same question is recorded once the bank can be written again.
void TestPracticeCommand::answer_failingRecord_stillShownAndReported() {
    RecordStore store(m_db);
    AnswerStore answers(m_db);
    PracticeCommands commands(store, &answers, m_single);
    // Dropping tbl_practice_latest makes every answer write fail.
    m_db.exec(QStringLiteral("drop table tbl_practice_latest"));
    const PracticeCommand c = *parsePracticeCommand(QStringLiteral("http://stat3_33/"));
    PracticeReaction r = commands.handle(c, QStringLiteral("right"), QStringLiteral("B"));
    QCOMPARE(describe(r.steps), QStringLiteral("colour:Dy_panel3=g count:已完成：1题/未完成：9题"));
    // The failure is flagged on the reaction instead of thrown, and recorded stays false.
    QVERIFY(r.recordFailure);
    QVERIFY(!r.recorded);
    // No history row survives, so nothing was half written.
    QCOMPARE(answers.historySize(), 0);

    // ensurePracticeTables recreates the dropped table, and the same command then records as
    // usual.
    ensurePracticeTables(m_db);
    r = commands.handle(c, QStringLiteral("error"), QStringLiteral("C"));
    QVERIFY(!r.recordFailure);
    QVERIFY(r.recorded);
    // Only the later answer, C and wrong, is in the latest table.
    QCOMPARE(m_db.scalar(QStringLiteral("select USER_ANSWER || IF_RIGHT from tbl_practice_latest")).toString(),
             QStringLiteral("C0"));
    QCOMPARE(answers.historySize(), 1);
}

// A practice set limits the sheet to its own questions and records answers with the set's source,
// without leaving progress in the chapter.
void TestPracticeCommand::set_sheetOfItsQuestions_answersLeaveProgress() {
    m_db.exec(
        QStringLiteral("insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE) values "
                       "(31, 100, 3), (37, 100, 7), (39, 100, 9)"));
    // Ids 39 and 31 give numbers 3 and 9, and 404 gives nothing because init never inserted it.
    QCOMPARE(setSheetNumbers(m_db, 1, {39, 31, 404}), (QVector<int>{3, 9}));
    RecordStore store(m_db);
    AnswerStore answers(m_db);
    // The set names its item ids and their sheet numbers, so the sheet has two entries, hence
    // 未完成：2题.
    PracticeSet set{AnswerSource::Mistakes, {31, 39}, {3, 9}};
    PracticeCommands commands(store, &answers, m_single, set);
    QCOMPARE(commands.sheetNumbers(), (QVector<int>{3, 9}));
    QCOMPARE(commands.sheet().initialCounters().notDone, QStringLiteral("未完成：2题"));
    QVERIFY(!commands.hasProgress());
    // Question 7 is in the chapter but not in the set: no button, nothing recorded.
    QVERIFY(commands
                .handle(*parsePracticeCommand(QStringLiteral("http://stat7_37/")), QStringLiteral("right"),
                        QStringLiteral("A"))
                .steps.isEmpty());
    QCOMPARE(describe(commands
                          .handle(*parsePracticeCommand(QStringLiteral("http://stat9_39/")), QStringLiteral("right"),
                                  QStringLiteral("A"))
                          .steps),
             QStringLiteral("colour:Dy_panel9=g count:已完成：1题/未完成：1题"));
    // Answers given in a Mistakes set carry SOURCE 1 instead of the 0 that chapter practice uses.
    QCOMPARE(m_db.scalar(QStringLiteral("select SOURCE from tbl_practice_answer")).toInt(), 1);
    // Answers in a set leave no progress to resume for the chapter.
    QVERIFY(!answers.hasProgress(1, 100));
    QCOMPARE(practiceSetTitle(AnswerSource::Mistakes, QStringLiteral("第一节")), QStringLiteral("练习错题：第一节"));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestPracticeCommand)
#include "tst_practicecommand.moc"
