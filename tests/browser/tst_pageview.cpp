// The page host with the real engine, offscreen: the frame's scripts judge answers, page commands reach the
// window, the old constructs of the page text work, and the host keeps pages apart and off the network.

#include "GuiTestMain.h"
#include "base/AppFolder.h"
#include "base/Log.h"
#include "base/LogHandler.h"
#include "browser/ui/PageLoadIndicator.h"
#include "browser/ui/PageView.h"
#include "pages/PageContract.h"
#include "pages/QuestionBlocks.h"
#include "pages/SafeHtml.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEnginePage>

#include <sys/types.h>
#include <algorithm>
#include <csignal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace examora;
using namespace examora::browser;
using namespace examora::pages;

// Lets a PageCommand sit in a QVariant, so QSignalSpy can record the pageCommand signal's argument
// and the tests can take it back out with value<PageCommand>().
Q_DECLARE_METATYPE(examora::pages::PageCommand)

namespace {

// A choice question as the practice page has it.
QString choice(OptionInput input, const QString& id, const QString& code, const QString& options,
               const QString& letters, bool practice = true) {
    // The practice box and the record box come from different builders. The option inputs further
    // down must come from the matching variant, so one flag picks both.
    QString body = practice ? practiceQuestionBox(id, code, QStringLiteral("题干") + id)
                            : recordQuestionBox(id, code, QStringLiteral("题干") + id);
    // Option ids are the question id followed by the option's 1-based position. Question "77" with
    // options "ABCD" gets inputs "771" to "774". checkbox_sortedLetters works out the same index
    // from a letter, so the two must stay in step.
    int n = 0;
    for (QChar l : options) {
        const QString optionId = id + QString::number(++n);
        body += practice ? practiceOptionInput(input, id, code, optionId, l, QStringLiteral("项"))
                         : recordOptionInput(input, id, optionId, l, QStringLiteral("项"));
    }
    body += QStringLiteral("<div style=\" width:100%; margin:0px auto; text-align:right;\">");
    body +=
        QStringLiteral("<input onfocus=\"this.blur()\" class=\"button\"  id=\"display_answer_") + id +
        QStringLiteral("\" name=\"\" type=\"button\" value=\"显示答案\" onclick='showAnswer(this,\"answer_result_") +
        id + QStringLiteral("\")'; />");
    // The href is called as a function, as the old page texts do. commands_byWindowPrefixes
    // expects it to arrive as a command with prefix "ctfk" and the question id.
    body += QStringLiteral("<input onfocus=\"this.blur()\" class=\"button\"  name=\"\" id =\"scbt_") + id +
            QStringLiteral("\" onclick=\"window.location.href('http://ctfk") + id +
            QStringLiteral("')\" type=\"button\" value=\"收藏本题\" /> </div>");
    // The answer block holds the right letters the page scripts judge against, and the closing
    // ends the question box.
    body += choiceAnswerBlock(id, letters, QStringLiteral("解析")) + questionBoxClosing();
    return body;
}

// Builds a script that clicks an element by id, so the page's own onclick handlers run as they
// would for a real click.
QString click(const QString& id) { return QStringLiteral("document.getElementById('%1').click();").arg(id); }

// When a widget was shown, in milliseconds from the watcher's start.
class ShowWatch final : public QObject {
public:
    // Starts timing when the watcher is made. It should therefore be made just before the load
    // whose indicator is being timed.
    explicit ShowWatch(QWidget* w) {
        // The filter sees the widget's events before the widget does.
        w->installEventFilter(this);
        clock.start();
    }
    // One entry per Show event, so a second entry means the indicator was shown twice for one
    // load.
    QList<qint64> shownAt;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // Returning false never swallows the event: the widget still shows normally.
        if (e->type() == QEvent::Show) shownAt << clock.elapsed();
        return false;
    }
};

// What the user meets at a point of the view: the widget under it and its cursor.
Qt::CursorShape cursorAt(QWidget* view, QPoint p) {
    // childAt gives the topmost child at that point, or null where only the view itself is. That
    // is the widget whose cursor a user would see there.
    QWidget* w = view->childAt(p);
    return (w ? w : view)->cursor().shape();
}

}  // namespace

class TestPageView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<PageCommand>(); }
    void init();
    void cleanup();

    void radio_lastClickDecides_sendsStat();
    void checkbox_sortedLetters_data();
    void checkbox_sortedLetters();
    void matching_judgedOnlyWithHandler();
    void showAnswer_toggles_showAll_showsEvery();
    void commands_byWindowPrefixes();
    void examFrame_keepsChoice();
    void text_outsideGbk_survives();
    void picture_relative_loadsFromProgramFolder();
    void anchorJump_staysOnPage();
    void remoteRequests_blocked();
    void chapterOf2000_loads();
    void longPage_parsedOutOfSight_thenShownLaidOut_data();
    void longPage_parsedOutOfSight_thenShownLaidOut();
    void slowLoad_showsLineAndBusyCursor_untilAnswerable();
    void fastLoad_showsNoIndicator();
    void loads_overlapping_neverMix();
    void slowPictures_commandsTakenAtOnce_noReload();
    void closedView_notCalledBack();
    void renderProcessKilled_pageShownAgain_logged();
    void pageScriptErrors_logged();
    void importedText_runsNothing_hidesNothing_data();
    void importedText_runsNothing_hidesNothing();
    void navigation_onlyTheProgramsOwn_data();
    void navigation_onlyTheProgramsOwn();
    void picture_folderWithUrlSigns_data();
    void picture_folderWithUrlSigns();

private:
    // The view's lines in a daily log of its own, from now until the end of the test.
    void logToTemporaryFolder();
    // Reads the current day's log file and keeps only the lines of the browser category. It
    // returns an empty list while the file does not exist yet, so QTRY polls simply keep waiting.
    QStringList browserLogLines() const;

    // Exam and question pages load into different frames. Either way the call waits until the view
    // reports the page loaded, and passes on whether it did.
    bool show(const QString& body, bool exam = false);
    QString value(const QString& id) { return m_view->elementValue(id).value_or(QStringLiteral("<none>")); }

    PageView* m_view = nullptr;
    // Created only by tests that log. cleanup resets it, which removes the folder.
    std::unique_ptr<QTemporaryDir> m_logDir;
};

void TestPageView::logToTemporaryFolder() {
    // The folder lives as long as m_logDir, so the log file survives until cleanup.
    m_logDir = std::make_unique<QTemporaryDir>();
    base::Log::setFolder(m_logDir->path());
    // A fixed clock makes every line carry the same stamp and keeps the day's file name constant.
    // browserLogLines relies on this to find the file, and the crash test relies on it to match
    // the start of each line.
    base::Log::setClock([] { return QDateTime(QDate(2022, 4, 1), QTime(8, 0)); });
    // Installed last, after the folder and clock are set, so the first message already goes to the
    // temporary file.
    base::installLogHandler();
}

QStringList TestPageView::browserLogLines() const {
    // With the fixed clock, now() names the same file the handler writes to.
    QFile log(base::Log::pathFor(base::Log::now()));
    if (!log.open(QIODevice::ReadOnly)) return {};
    // Lines end in CRLF in the log file. Skipping empty parts drops the piece after the last line
    // break.
    return QString::fromLocal8Bit(log.readAll())
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
        .filter(QStringLiteral(" examora.browser: "));
}

void TestPageView::init() {
    // Each test gets a fresh view, so no page, prefix, load count or crash count carries over from
    // the test before.
    m_view = new PageView;
    // Practice prefixes by default. Tests of other windows switch them before or after loading.
    m_view->setCommandPrefixes(practiceCommandPrefixes());
    m_view->resize(800, 600);
    // Shown, because visibility, layout, cursors and grabs are part of what several tests check.
    m_view->show();
}

void TestPageView::cleanup() {
    delete m_view;
    m_view = nullptr;
    // The handler is removed before the log folder goes, so no late message is written into a
    // deleted folder. The clock is set back to the real one.
    base::removeLogHandler();
    base::Log::setClock({});
    m_logDir.reset();
}

bool TestPageView::show(const QString& body, bool exam) {
    exam ? m_view->loadExamPage(base::appFolder(), body) : m_view->loadQuestionPage(base::appFolder(), body);
    return m_view->waitForLoaded();
}

void TestPageView::radio_lastClickDecides_sendsStat() {
    // Checked before any page is loaded: the policy belongs to the view itself.
    QVERIFY(m_view->contextMenuPolicy() == Qt::PreventContextMenu);
    QVERIFY(show(choice(OptionInput::Radio, QStringLiteral("1234"), QStringLiteral("3"), QStringLiteral("AB"),
                        QStringLiteral("B"))));
    QSignalSpy commands(m_view, &PageView::pageCommand);
    // Before any click the verdict field already reads "error", so a missing answer counts as
    // wrong.
    QCOMPARE(value(QStringLiteral("result_1234")), QStringLiteral("error"));

    // Every click of a practice option sends one stat command. Waiting for each command in turn
    // makes sure that click's handler has run before the verdict is read.
    m_view->runPageScript(click(QStringLiteral("answer_select_12341")));
    QTRY_COMPARE(commands.count(), 1);
    QCOMPARE(value(QStringLiteral("result_1234")), QStringLiteral("error"));
    m_view->runPageScript(click(QStringLiteral("answer_select_12342")));
    QTRY_COMPARE(commands.count(), 2);
    QCOMPARE(value(QStringLiteral("result_1234")), QStringLiteral("right"));
    // Going back to the wrong option turns the verdict back to "error": only the last click
    // counts, not any earlier right one.
    m_view->runPageScript(click(QStringLiteral("answer_select_12341")));
    QTRY_COMPARE(commands.count(), 3);
    QCOMPARE(value(QStringLiteral("result_1234")), QStringLiteral("error"));

    // The second command came from clicking the right option B. Its item number is the question's
    // code "3" and its item id is the question id "1234".
    const auto cmd = commands.at(1).at(0).value<PageCommand>();
    QCOMPARE(cmd.prefix, QStringLiteral("stat"));
    QCOMPARE(cmd.itemNumber, QStringLiteral("3"));
    QCOMPARE(cmd.itemId, QStringLiteral("1234"));
    // The page stayed: the command navigation was cancelled.
    QCOMPARE(m_view->page()->url(), m_view->pageUrl());
}

void TestPageView::checkbox_sortedLetters_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("verdict");
    // The verdict is "right" only when the ticked letters, sorted, equal "AC". C then A sorts to
    // "AC", which is right. A, C and D gives "ACD". Ticking A and C twice unticks both, leaving
    // nothing.
    QTest::newRow("C then A") << QStringList{"C", "A"} << "right";
    QTest::newRow("A, C and D") << QStringList{"A", "C", "D"} << "error";
    QTest::newRow("checked then all unchecked") << QStringList{"A", "C", "A", "C"} << "error";
    QTest::newRow("only A") << QStringList{"A"} << "error";
}

void TestPageView::checkbox_sortedLetters() {
    QFETCH(QStringList, clicks);
    QVERIFY(show(choice(OptionInput::CheckBox, QStringLiteral("77"), QStringLiteral("1"), QStringLiteral("ABCD"),
                        QStringLiteral("AC"))));
    QSignalSpy commands(m_view, &PageView::pageCommand);
    for (const QString& letter : clicks) {
        // 'C' gives 3, so the click goes to "773", the third option of question 77.
        const int option = letter.at(0).unicode() - u'A' + 1;
        m_view->runPageScript(click(QStringLiteral("answer_select_77%1").arg(option)));
    }
    // One command per click, whether it ticks or unticks. Waiting for all of them means the
    // verdict is read after the last handler ran.
    QTRY_COMPARE(commands.count(), clicks.size());
    QTEST(value(QStringLiteral("result_77")), "verdict");
}

void TestPageView::matching_judgedOnlyWithHandler() {
    // The same letter list serves both sub-questions.
    const QString letters = matchingAnswerLetters(5);
    const QString body =
        matchingSubQuestion(QStringLiteral("801"), QStringLiteral("1"), QStringLiteral("配一"), letters) +
        matchingAnswerBlock(QStringLiteral("801"), QStringLiteral("B"), QStringLiteral("释")) +
        matchingSubQuestion(QStringLiteral("802"), QStringLiteral("2"), QStringLiteral("配二"), letters, false) +
        matchingAnswerBlock(QStringLiteral("802"), QStringLiteral("B"), QStringLiteral("释"));
    QVERIFY(show(body));
    // Setting a select's value from a script fires no change event, so the helper dispatches one
    // itself. That event is what the page's handler listens for.
    const QString pick = QStringLiteral(
        "(function(id,v){var s=document.getElementById(id);s.value=v;s.dispatchEvent(new Event('change'));})");
    m_view->runPageScript(pick + QStringLiteral("('problem_801','B')"));
    QCOMPARE(value(QStringLiteral("result_801")), QStringLiteral("right"));
    // Choosing a value that is not an answer letter moves the verdict back to "error".
    m_view->runPageScript(pick + QStringLiteral("('problem_801','daan')"));
    QCOMPARE(value(QStringLiteral("result_801")), QStringLiteral("error"));
    // The exercise page's matching question has no handler: a right pick changes nothing.
    m_view->runPageScript(pick + QStringLiteral("('problem_802','B')"));
    // Question 802 keeps its initial "error" although B is its right answer: nothing judged the
    // pick.
    QCOMPARE(value(QStringLiteral("result_802")), QStringLiteral("error"));
}

void TestPageView::showAnswer_toggles_showAll_showsEvery() {
    QVERIFY(show(choice(OptionInput::Radio, "1", "1", "AB", "A") + choice(OptionInput::Radio, "2", "2", "AB", "B") +
                 choice(OptionInput::Radio, "3", "3", "AB", "A")));
    // Reads the inline display style of a question's answer block. It gives "?" when the
    // evaluation returns nothing, so an unanswered read cannot pass as "none" or empty.
    auto display = [this](const QString& id) {
        return m_view->evaluate(QStringLiteral("document.getElementById('answer_result_%1').style.display").arg(id))
            .value_or(QStringLiteral("?"))
            .toString();
    };
    QCOMPARE(display("1"), QStringLiteral("none"));
    m_view->runPageScript(click("display_answer_1"));
    // Showing clears the inline style to an empty string instead of setting a display value. The
    // button's caption switches to its hide wording.
    QCOMPARE(display("1"), QString());
    QCOMPARE(m_view->evaluate("document.getElementById('display_answer_1').value")->toString(),
             QStringLiteral("隐藏答案"));
    m_view->runPageScript(click("display_answer_1"));
    QCOMPARE(display("1"), QStringLiteral("none"));
    QCOMPARE(m_view->evaluate("document.getElementById('display_answer_1').value")->toString(),
             QStringLiteral("显示答案"));

    // Show all: hidden blocks are shown, a block already shown stays shown.
    m_view->runPageScript(click("display_answer_2"));
    // After show-all, every block has an empty display and every button has the hide caption,
    // including question 2.
    m_view->runPageScript(showAllAnswersScript());
    for (const char* id : {"1", "2", "3"}) {
        QCOMPARE(display(QString::fromLatin1(id)), QString());
        QCOMPARE(
            m_view->evaluate(QStringLiteral("document.getElementById('display_answer_%1').value").arg(id))->toString(),
            QStringLiteral("隐藏答案"));
    }
}

void TestPageView::commands_byWindowPrefixes() {
    // The last argument builds the record variant of the question box and options.
    QVERIFY(show(choice(OptionInput::Radio, "55", "9", "AB", "A", false)));
    QSignalSpy commands(m_view, &PageView::pageCommand);
    // Switched after the load: the prefixes the view holds when the click happens decide what
    // counts as a command.
    m_view->setCommandPrefixes(recordCommandPrefixes());
    m_view->runPageScript(click("scbt_55"));
    QTRY_COMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).value<PageCommand>(),
             (PageCommand{QStringLiteral("ctfk"), QStringLiteral("55"), QString(), QStringLiteral("55")}));
    // Record options only judge: no command, and the page stays.
    m_view->runPageScript(click("answer_select_551"));
    QCOMPARE(value("result_55"), QStringLiteral("right"));
    // A pause gives any stray command time to arrive before the count is checked again.
    QTest::qWait(200);
    QCOMPARE(commands.count(), 1);

    // The value protocol: the window rewrites a caption and reads it back.
    m_view->setElementValue(QStringLiteral("scbt_55"), QStringLiteral("取消收藏"));
    QCOMPARE(value("scbt_55"), QStringLiteral("取消收藏"));
    QVERIFY(!m_view->elementValue(QStringLiteral("no_such_element")).has_value());
}

void TestPageView::examFrame_keepsChoice() {
    // Exam prefixes are set before the load, so the scbt_ navigations of the exam inputs count as
    // commands from the start.
    m_view->setCommandPrefixes(examCommandPrefixes());
    const QString body = QStringLiteral(
        "<input  onclick=selectCheckboxAnswer(this);window.location.href('http://scbt_901') "
        "name=\"answer_901\" id=\"a1\" type=\"checkbox\" value=\"B\" />"
        "<input  onclick=selectCheckboxAnswer(this);window.location.href('http://scbt_901') "
        "name=\"answer_901\" id=\"a2\" type=\"checkbox\" value=\"A\" />"
        "<div style=\"DISPLAY: none\" value=\"none\" id=\"result_901\"></div>"
        "<div style=\"DISPLAY: none\" value=\"none\" id=\"useranswer_901\"></div>"
        "<DIV style=\"DISPLAY: none\" id=answer_result_901 class=Answer value=\"AB\"></DIV>");
    // Loaded into the exam frame, whose selectCheckboxAnswer keeps what was ticked.
    QVERIFY(show(body, true));
    QSignalSpy commands(m_view, &PageView::pageCommand);
    QCOMPARE(value("result_901"), QStringLiteral("none"));
    m_view->runPageScript(click("a1"));
    // Ticking B and then A leaves "AB" in useranswer_901. It is sorted, not in click order, so it
    // matches the "AB" held by answer_result_901 and the verdict becomes "right".
    m_view->runPageScript(click("a2"));
    QTRY_COMPARE(commands.count(), 2);
    // Both clicks send a command for question 901.
    QCOMPARE(commands.at(1).at(0).value<PageCommand>().itemId, QStringLiteral("901"));
    QCOMPARE(value("useranswer_901"), QStringLiteral("AB"));
    QCOMPARE(value("result_901"), QStringLiteral("right"));
}

void TestPageView::text_outsideGbk_survives() {
    // Characters beyond GBK, one of them beyond the basic plane, put in place of the question
    // stem.
    const QString text = QStringLiteral("苯二氮䓬类与𠀀字");
    QVERIFY(show(choice(OptionInput::Radio, "5", "1", "A", "A").replace(QStringLiteral("题干5"), text)));
    const QString shown = m_view->evaluate(QStringLiteral("document.getElementById('problem_5').textContent"))
                              .value_or(QString())
                              .toString();
    // Read back through the DOM: the text survived only if it arrived unmangled.
    QVERIFY2(shown.contains(text), qPrintable(shown));
    // The legacy label stays in the page text; the served charset decides.
    QVERIFY(m_view->pageBytes().contains("charset=gb2312"));
}

void TestPageView::picture_relative_loadsFromProgramFolder() {
    // A picture under the test program's own folder, referenced relatively as the bank's texts do.
    const QString sub = QStringLiteral("pagetest-%1").arg(QCoreApplication::applicationPid());
    const QString dir = QCoreApplication::applicationDirPath() + QLatin1Char('/') + sub;
    QVERIFY(QDir().mkpath(dir));
    QImage img(7, 5, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(dir + QStringLiteral("/pic.png")));
    // Referenced relatively, so it resolves against the folder the page was loaded for.
    QVERIFY(show(QStringLiteral("<p>图<img id=\"pic\" src=\"%1/pic.png\"></p>").arg(sub)));
    // naturalWidth is 0 until the picture has been decoded, so the poll waits for it to reach 7.
    QTRY_COMPARE(m_view->evaluate(QStringLiteral("document.getElementById('pic').naturalWidth")).value_or(0).toInt(),
                 7);
    QDir(dir).removeRecursively();
}

void TestPageView::anchorJump_staysOnPage() {
    QString body;
    // Forty questions, ids 101 to 140 with codes 1 to 40, make the page long enough that a jump
    // has to scroll.
    for (int i = 1; i <= 40; ++i)
        body += choice(OptionInput::Radio, QString::number(100 + i), QString::number(i), "AB", "A");
    QVERIFY(show(body));
    // Jumps by code: code 30 belongs to question 130.
    m_view->runPageScript(jumpToQuestionScript(QStringLiteral("30")));
    QTRY_COMPARE(m_view->evaluate(QStringLiteral("location.hash")).value_or(QString()).toString(),
                 QStringLiteral("#point_30"));
    // The hash alone would not prove the jump, so the scroll offset must have moved too.
    QVERIFY(m_view->evaluate(QStringLiteral("window.scrollY")).value_or(0).toInt() > 0);
    // An untouched verdict shows the document was not reloaded by the jump.
    QCOMPARE(value("result_130"), QStringLiteral("error"));  // still the same document
    QVERIFY(m_view->page()->url().toString().startsWith(QLatin1String(kPageScheme)));
}

void TestPageView::remoteRequests_blocked() {
    // A local server stands in for any remote host: a request from the page would show up as a
    // connection.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    // A picture, a script, a frame and, below, a fetch each try to reach it.
    QVERIFY(show(QStringLiteral("<img src=\"%1a.png\"><script src=\"%1b.js\"></script>"
                                "<iframe src=\"%1c.html\"></iframe>")
                     .arg(url)));
    // The catch keeps the refused fetch from showing up as a page script error.
    m_view->runPageScript(QStringLiteral("fetch('%1d').catch(function(){});").arg(url));
    QTest::qWait(500);
    // Half a second for requests to arrive, then one more short wait.
    QVERIFY(!server.hasPendingConnections());
    QVERIFY(!server.waitForNewConnection(200));
}

void TestPageView::chapterOf2000_loads() {
    QString body;
    // Two thousand questions, ids 10001 to 12000, with five options each.
    for (int i = 1; i <= 2000; ++i)
        body += choice(OptionInput::Radio, QString::number(10000 + i), QString::number(i), "ABCDE", "C");
    QVERIFY(body.size() > 2'000'000);  // well past what a data URL can carry
    QVERIFY(show(body));
    // The last question is there and judged as unanswered, so the whole page was parsed.
    QCOMPARE(value("result_12000"), QStringLiteral("error"));
    // One element of class wk per question.
    QCOMPARE(m_view->evaluate(QStringLiteral("document.getElementsByClassName('wk').length"))->toInt(), 2000);
}

void TestPageView::longPage_parsedOutOfSight_thenShownLaidOut_data() {
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("seenWhileParsing");
    // The two rows lie on either side of kParseOutOfSightFromBytes. The comparison below checks
    // that the page size picked the branch each row expects.
    QTest::newRow("short page: parsed in sight") << 3 << QStringLiteral("visible");
    QTest::newRow("long page: parsed out of sight") << 600 << QStringLiteral("hidden");
}

void TestPageView::longPage_parsedOutOfSight_thenShownLaidOut() {
    QFETCH(int, questions);
    QFETCH(QString, seenWhileParsing);
    QString body;
    for (int i = 1; i <= questions; ++i)
        body += choice(OptionInput::Radio, QString::number(i), QString::number(i), "ABCDE", "C");
    // What the page's own script sees at its end, while the parser is still at work.
    body += QStringLiteral(
        "<div id=\"seen\"></div><script>document.getElementById('seen').textContent = "
        "document.visibilityState;</script>");
    // The script at the end of the body runs during parsing and records the visibility it saw
    // then.
    QVERIFY(show(body));
    // Makes sure each row's page really falls on the intended side of the threshold, or the row
    // would test nothing.
    QCOMPARE(m_view->pageBytes().size() >= PageView::kParseOutOfSightFromBytes, seenWhileParsing == "hidden");
    const auto js = [this](const char* script) { return m_view->evaluate(QLatin1String(script)).value_or(QVariant()); };
    QCOMPARE(js("document.getElementById('seen').textContent").toString(), seenWhileParsing);
    // Loaded means in sight and laid out, whichever way it was parsed.
    QVERIFY(m_view->page()->isVisible());
    QCOMPARE(js("document.visibilityState").toString(), QStringLiteral("visible"));
    // A positive top means the marker was laid out below the questions once the page was shown.
    QVERIFY(js("document.getElementById('seen').getBoundingClientRect().top").toDouble() > 0);
    // A loaded view is no longer loading, whichever parse path it took.
    QVERIFY(!m_view->isLoadingPage());
}

void TestPageView::slowLoad_showsLineAndBusyCursor_untilAnswerable() {
    // A first load also starts the engine, so it is done here and kept out of the timing.
    QVERIFY(show(choice(OptionInput::Radio, "1", "1", "AB", "A")));  // the engine is warm
    auto* indicator = m_view->findChild<PageLoadIndicator*>();
    QVERIFY(indicator);
    const QPoint middle = m_view->rect().center();
    QVERIFY(cursorAt(m_view, middle) != Qt::BusyCursor);

    // Once loaded, the page's own script is held up for two seconds: the load lasts that long.
    const QString slow = choice(OptionInput::Radio, "2", "1", "AB", "B") +
                         QStringLiteral("<script>var t0 = Date.now(); while (Date.now() - t0 < 2000) {}</script>");
    // The starting values would fail both checks, so they can only pass if pageLoaded fires and
    // records a free page.
    bool shownWhenAnswerable = true;
    Qt::CursorShape cursorWhenAnswerable = Qt::BusyCursor;
    // Takes the indicator's state at the moment the page is declared loaded, not after the event
    // loop has moved on.
    connect(m_view, &PageView::pageLoaded, this, [&] {
        shownWhenAnswerable = indicator->isVisible();
        cursorWhenAnswerable = cursorAt(m_view, middle);
    });
    // Made just before the load, so shownAt is measured from the load's start.
    ShowWatch watch(indicator);
    m_view->loadQuestionPage(base::appFolder(), slow);
    QTRY_VERIFY_WITH_TIMEOUT(indicator->isVisible(), 1500);
    QVERIFY(m_view->isLoadingPage());
    QCOMPARE(watch.shownAt.size(), 1);
    // Allows ten percent for timer slack. A delay of 500 ms accepts a show from 450 ms on.
    QVERIFY2(watch.shownAt.first() >= PageView::kLoadIndicatorDelayMs * 9 / 10,
             qPrintable(QString::number(watch.shownAt.first())));
    // The line along the top of the page, over the page, and the busy cursor everywhere on it.
    QCOMPARE(indicator->geometry(), m_view->rect());
    QCOMPARE(m_view->childAt(middle), indicator);
    QCOMPARE(cursorAt(m_view, middle), Qt::BusyCursor);
    QCOMPARE(cursorAt(m_view, QPoint(5, m_view->height() - 5)), Qt::BusyCursor);
    const QImage shot = m_view->grab().toImage();
    // The top rows of a grab carry the line colour, and the row just below the line's height does
    // not.
    QCOMPARE(QColor(shot.pixel(2, 1)), PageLoadIndicator::lineColour());
    QVERIFY(QColor(shot.pixel(2, PageLoadIndicator::kLineHeight + 2)) != PageLoadIndicator::lineColour());

    QVERIFY(m_view->waitForLoaded());
    // By the time pageLoaded fired, the line was hidden and the cursor was no longer busy.
    QVERIFY(!shownWhenAnswerable);
    QVERIFY(cursorWhenAnswerable != Qt::BusyCursor);
    QCOMPARE(value("result_2"), QStringLiteral("error"));
    QVERIFY(m_view->childAt(middle) != indicator);
    // Still one show: the indicator did not come back at the end of the load.
    QCOMPARE(watch.shownAt.size(), 1);
}

void TestPageView::fastLoad_showsNoIndicator() {
    QVERIFY(show(choice(OptionInput::Radio, "1", "1", "AB", "A")));
    auto* indicator = m_view->findChild<PageLoadIndicator*>();
    QVERIFY(indicator);
    // What a small page's load takes is measured on this machine, now: the delay stays the program's own where
    // such a load is quick, and grows with the slowest of these loads where the machine is slow or busy.
    QElapsedTimer clock;
    qint64 slowest = 0;
    // Alternating ids make each load a new page. The slowest of the three sets the scale.
    for (const char* id : {"2", "1", "2"}) {
        clock.start();
        QVERIFY(show(choice(OptionInput::Radio, id, "1", "AB", "B")));
        slowest = std::max(slowest, clock.elapsed());
    }
    // Four times the slowest load, never less than the program's delay. A slowest load of 150 ms
    // gives at least 600 ms.
    const int delay = int(std::max<qint64>(PageView::kLoadIndicatorDelayMs, slowest * 4));
    m_view->setLoadIndicatorDelay(delay);
    ShowWatch watch(indicator);
    clock.start();
    QVERIFY(show(choice(OptionInput::Radio, "1", "1", "AB", "A")));
    const qint64 took = clock.elapsed();
    // If the load itself outlasted the delay, the absence of the indicator would prove nothing.
    QVERIFY2(took < delay, qPrintable(QStringLiteral("a load of %1 ms against a delay of %2 ms").arg(took).arg(delay)));
    // Past the delay: the line that was waiting for this load does not turn up late.
    QTest::qWait(delay + 300);
    QVERIFY(watch.shownAt.isEmpty());
    QVERIFY(!indicator->isVisible());
    QVERIFY(cursorAt(m_view, m_view->rect().center()) != Qt::BusyCursor);
}

void TestPageView::loads_overlapping_neverMix() {
    const QString first = choice(OptionInput::Radio, "1", "1", "AB", "A");
    const QString second = choice(OptionInput::Radio, "2", "1", "AB", "B");
    // Two loads back to back without waiting: the first is replaced while it loads.
    m_view->loadQuestionPage(base::appFolder(), first);
    m_view->loadQuestionPage(base::appFolder(), second);
    // Asked while the page loads: answered by the latest page.
    m_view->setElementValue(QStringLiteral("scbt_2"), QStringLiteral("取消收藏"));
    QCOMPARE(value("scbt_2"), QStringLiteral("取消收藏"));
    QVERIFY(!m_view->elementValue(QStringLiteral("scbt_1")).has_value());
    QVERIFY(m_view->waitForLoaded());

    // A command of a page that is being replaced is dropped, and the new page still arrives.
    QSignalSpy commands(m_view, &PageView::pageCommand);
    // The click's command is still on its way when a new load starts. It must be dropped, not
    // delivered as a command of the new page.
    m_view->runPageScript(click("scbt_2"));
    m_view->loadQuestionPage(base::appFolder(), first);
    QVERIFY(m_view->waitForLoaded());
    // The new page arrived despite the pending command.
    QCOMPARE(value("result_1"), QStringLiteral("error"));
    QTest::qWait(200);
    QCOMPARE(commands.count(), 0);
    // A command of the page now shown gets through as usual.
    m_view->runPageScript(click("scbt_1"));
    QTRY_COMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).value<PageCommand>().itemId, QStringLiteral("1"));
}

void TestPageView::slowPictures_commandsTakenAtOnce_noReload() {
#ifndef Q_OS_UNIX
    QSKIP("a picture that never arrives is made from a named pipe");
#else
    // A picture read from a pipe nobody writes to: the engine's load of the page cannot end.
    const QString sub = QStringLiteral("pagetest-slow-%1").arg(QCoreApplication::applicationPid());
    const QString dir = QCoreApplication::applicationDirPath() + QLatin1Char('/') + sub;
    QVERIFY(QDir().mkpath(dir));
    const QByteArray pipe = QFile::encodeName(dir + QStringLiteral("/slow.png"));
    // Reading a FIFO blocks until a writer opens it, so the picture never finishes and the page's
    // load never ends.
    QVERIFY(::mkfifo(pipe.constData(), 0600) == 0);
    // The guard runs whatever way the test leaves, so a failed check cannot leave the engine
    // blocked on the pipe.
    auto release = qScopeGuard([&] {
        // Ends the engine's read; fails harmlessly when it never opened the pipe.
        const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        QDir(dir).removeRecursively();
    });

    QSignalSpy commands(m_view, &PageView::pageCommand);
    QVERIFY(
        show(QStringLiteral("<img src=\"%1/slow.png\">").arg(sub) + choice(OptionInput::Radio, "7", "1", "AB", "A")));
    // "interactive" means the document is parsed but its load has not finished, since the picture
    // is still pending.
    QCOMPARE(m_view->evaluate(QStringLiteral("document.readyState"))->toString(), QStringLiteral("interactive"));
    m_view->runPageScript(click("scbt_7"));
    QTRY_COMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).value<PageCommand>().itemId, QStringLiteral("7"));

    // Past the time after which a stuck load is started over: this one makes no progress, yet its document is
    // there, so it stays, and with it what the candidate did on it.
    const QUrl url = m_view->pageUrl();
    // An answer given before the wait. A reload would reset it to "error".
    m_view->runPageScript(click("answer_select_71"));
    QTRY_COMPARE(commands.count(), 2);
    // 3.5 seconds of waiting.
    QTest::qWait(3500);
    // Both the view's own record of the page and the engine's address are unchanged.
    QCOMPARE(m_view->pageUrl(), url);
    QCOMPARE(m_view->page()->url(), url);
    QCOMPARE(value("result_7"), QStringLiteral("right"));
#endif
}

void TestPageView::closedView_notCalledBack() {
    QVERIFY(show(choice(OptionInput::Radio, "1", "1", "AB", "A")));
    bool called = false;
    // The callback captures a local. Calling it after the view is gone would be the failure being
    // looked for.
    m_view->runPageScript(QStringLiteral("1+1"), [&called](const QVariant&) { called = true; });
    delete m_view;
    m_view = nullptr;
    QTest::qWait(300);
    QVERIFY(!called);

    // A view closed while a synchronous read waits: the read gives nothing and nothing crashes.
    m_view = new PageView;
    m_view->loadQuestionPage(base::appFolder(), choice(OptionInput::Radio, "1", "1", "AB", "A"));
    // The deletion is queued, so it runs inside the event loop that the blocking elementValue
    // keeps turning while it waits.
    QTimer::singleShot(0, m_view, [this] { m_view->deleteLater(); });
    PageView* view = m_view;
    // Tracks whether the view was deleted during the read, since view itself would dangle.
    QPointer<PageView> guard(view);
    // The timeout of 3000 ms is long enough for the queued deletion to happen first.
    const std::optional<QString> v = view->elementValue(QStringLiteral("result_1"), 3000);
    QVERIFY(!guard);
    QVERIFY(!v.has_value());
    // Cleared so cleanup does not delete the view a second time.
    m_view = nullptr;
}

void TestPageView::renderProcessKilled_pageShownAgain_logged() {
    logToTemporaryFolder();
    // The object name appears in each logged line, so the messages can be matched.
    m_view->setObjectName(QStringLiteral("wb1"));
    QVERIFY(show(choice(OptionInput::Radio, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("AB"),
                        QStringLiteral("A"))));
    QSignalSpy restarted(m_view, &PageView::pageRestarted);
    QSignalSpy commands(m_view, &PageView::pageCommand);
    // One round per allowed reload plus one past the limit. With a limit of 2, rounds 1 and 2
    // reload and round 3 does not.
    for (int round = 1; round <= PageView::kCrashReloads + 1; ++round) {
        const qint64 pid = m_view->page()->renderProcessPid();
        QVERIFY(pid > 0);
        const bool reloads = round <= PageView::kCrashReloads;
        // Reload rounds end in "(round of limit)", and the last round ends in "not loading its
        // page again".
        const QString outcome =
            reloads ? QStringLiteral("; loading its page again \\(%1 of %2\\)$").arg(round).arg(PageView::kCrashReloads)
                    : QStringLiteral("; not loading its page again$");
        // QtTest fails the test if an announced message never comes. This both silences the
        // warning and requires it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^render process of wb1 .*") + outcome));
        QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        // Each kill adds one line to the log.
        QTRY_COMPARE(browserLogLines().size(), round);
        QVERIFY2(browserLogLines().last().startsWith(QStringLiteral("2022-04-01 08:00:00  warning examora.browser: "
                                                                    "render process of wb1 ")),
                 qPrintable(browserLogLines().last()));
        if (!reloads) break;
        // The restart signal is counted separately from the log, one per reload.
        QTRY_COMPARE(restarted.count(), round);
        // The same page again, in a new process, judging answers and sending commands as before.
        QVERIFY(m_view->waitForLoaded());
        QVERIFY(m_view->page()->renderProcessPid() != pid);
        QCOMPARE(value(QStringLiteral("result_5")), QStringLiteral("error"));
        m_view->runPageScript(click(QStringLiteral("answer_select_51")));
        // One click per round, so the command count equals the round number.
        QTRY_COMPARE(commands.count(), round);
        QCOMPARE(value(QStringLiteral("result_5")), QStringLiteral("right"));
    }
    // Past the limit the page is left as it is; a page loaded afterwards starts its own count.
    QTest::qWait(500);
    // Half a second after the last kill, no further restart came.
    QCOMPARE(restarted.count(), PageView::kCrashReloads);
    QVERIFY(show(choice(OptionInput::Radio, QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("AB"),
                        QStringLiteral("B"))));
    QCOMPARE(value(QStringLiteral("result_6")), QStringLiteral("error"));
    const qint64 pid = m_view->page()->renderProcessPid();
    // The count starts again at 1 for the newly loaded page, although the old page used up the
    // limit.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("loading its page again \\(1 of ")));
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    // One restart above the old total, made for the new page.
    QTRY_COMPARE(restarted.count(), PageView::kCrashReloads + 1);
    QVERIFY(m_view->waitForLoaded());
    QCOMPARE(value(QStringLiteral("result_6")), QStringLiteral("error"));
}

void TestPageView::pageScriptErrors_logged() {
    logToTemporaryFolder();
    m_view->setObjectName(QStringLiteral("wb1"));
    QVERIFY(show(choice(OptionInput::Radio, QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("AB"),
                        QStringLiteral("A"))));
    // console.error is announced as a warning and console.log as a debug message. Both must
    // appear.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^page script error in wb1: 出错了 \\(line 1 of ")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^page script in wb1: 提示 \\(line 1 of ")));
    m_view->runPageScript(QStringLiteral("console.log('提示'); console.error('出错了');"));
    // Only the error reaches the log; the rest is for a developer's console.
    QTRY_COMPARE(browserLogLines().size(), 1);
    QVERIFY2(browserLogLines()[0].contains(QStringLiteral("warning examora.browser: page script error in wb1: 出错了")),
             qPrintable(browserLogLines()[0]));
    // An uncaught exception of a page handler is an error too.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^page script error in wb1: .*noSuchFunction")));
    // Thrown from a timer callback, the exception is uncaught inside the page and not part of the
    // script that runPageScript ran.
    m_view->runPageScript(QStringLiteral("setTimeout(function(){ noSuchFunction(); }, 0);"));
    QTRY_COMPARE(browserLogLines().size(), 2);
}

EXAMORA_GUI_TEST_MAIN(TestPageView)
#include "tst_pageview.moc"

void TestPageView::importedText_runsNothing_hidesNothing_data() {
    QTest::addColumn<QString>("text");
    // A fragment the visible text must contain. An empty fragment checks only that nothing ran.
    QTest::addColumn<QString>("shownAs");  // what the candidate reads of it
    // Shown as text, the script's opening tag and first statement appear literally in the
    // question.
    QTest::newRow("script") << QStringLiteral("<script>window.ran = 1; document.title = 'ran';</script>")
                            << QStringLiteral("<script>window.ran = 1;");
    QTest::newRow("handler") << QStringLiteral("<img src=\"nothing.png\" onerror=\"window.ran = 1\">") << QString();
    QTest::newRow("comment") << QStringLiteral("<!--") << QStringLiteral("<!--");
    QTest::newRow("unclosed title") << QStringLiteral("<title>") << QStringLiteral("<title>");
    QTest::newRow("unclosed script") << QStringLiteral("<script>") << QStringLiteral("<script>");
    QTest::newRow("unclosed textarea") << QStringLiteral("<textarea>") << QStringLiteral("<textarea>");
    QTest::newRow("style hiding the page")
        << QStringLiteral("<style>body { display: none }</style>") << QStringLiteral("<style>body");
    // Closing tags that would end the question's box early. They must stay text, so the hidden div
    // never opens.
    QTest::newRow("closing the page's own box")
        << QStringLiteral("</div></div></table><div style=\"display:none\">") << QStringLiteral("</div></div>");
}

// A question text from a spreadsheet, as the import stores it, in a page with the questions after it: nothing of
// it runs, it shows as the text it is, and every later question is there.
void TestPageView::importedText_runsNothing_hidesNothing() {
    QFETCH(QString, text);
    QFETCH(QString, shownAs);
    QString body;
    for (int i = 1; i <= 3; ++i) {
        QString block = choice(OptionInput::Radio, QString::number(700 + i), QString::number(i), "AB", "A");
        // Only the first question gets the imported text, passed through safeQuestionHtml the way
        // the import stores it.
        if (i == 1) block.replace(QStringLiteral("题干701"), safeQuestionHtml(text + QStringLiteral("题干701")));
        body += block;
    }
    QVERIFY(show(body));
    // Every row sets window.ran if it runs. "undefined" means no script or handler did.
    QCOMPARE(m_view->evaluate(QStringLiteral("String(window.ran)")).value_or(QString()).toString(),
             QStringLiteral("undefined"));
    // Three problem_7 elements mean no fragment swallowed or cut off the questions after it.
    QCOMPARE(
        m_view->evaluate(QStringLiteral("document.querySelectorAll('[id^=problem_7]').length")).value_or(0).toInt(), 3);
    // Each question shows its own text, laid out on the page.
    for (const char* id : {"701", "702", "703"}) {
        const QString problem = QStringLiteral("document.getElementById('problem_%1')").arg(QLatin1String(id));
        const QString shown = m_view->evaluate(problem + QStringLiteral(".textContent")).value_or(QString()).toString();
        QVERIFY2(shown.contains(QStringLiteral("题干") + QLatin1String(id)), qPrintable(shown));
        // A positive height shows the question is laid out, not hidden by injected markup.
        QVERIFY(m_view->evaluate(problem + QStringLiteral(".getBoundingClientRect().height")).value_or(0).toDouble() >
                0);
    }
    const QString first = m_view->evaluate(QStringLiteral("document.getElementById('problem_701').textContent"))
                              .value_or(QString())
                              .toString();
    QVERIFY2(first.contains(shownAs), qPrintable(first));
}

void TestPageView::navigation_onlyTheProgramsOwn_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("file") << QStringLiteral("file:///etc/");
    QTest::newRow("data") << QStringLiteral("data:text/html,<p>x</p>");
    QTest::newRow("another scheme") << QStringLiteral("view-source:examora://page/1");
    QTest::newRow("remote") << QStringLiteral("https://example.com/");
}

// Whatever a page asks for, the view stays on the program's page.
void TestPageView::navigation_onlyTheProgramsOwn() {
    QFETCH(QString, target);
    QVERIFY(show(choice(OptionInput::Radio, "801", "1", "AB", "A")));
    const QUrl page = m_view->page()->url();
    // jsString quotes the target, so the whole address reaches location.href as one string.
    m_view->runPageScript(QStringLiteral("location.href = %1;").arg(jsString(target)));
    // Gives a navigation time to happen before the address is compared.
    QTest::qWait(400);
    QCOMPARE(m_view->page()->url(), page);
    // The verdict field still reads "error", so the same document is still there.
    QCOMPARE(value("result_801"), QStringLiteral("error"));
}

void TestPageView::picture_folderWithUrlSigns_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("hash") << QStringLiteral("a#b");
    QTest::newRow("escape") << QStringLiteral("a%41b");
    QTest::newRow("question mark") << QStringLiteral("a?b");
    QTest::newRow("quote") << QStringLiteral("a\"b");
    QTest::newRow("ampersand reference") << QStringLiteral("a&lt;b");
    QTest::newRow("blank and chinese") << QStringLiteral("学习 工具");
}

// A program folder whose path holds signs that mean something in an address still shows the questions' pictures.
void TestPageView::picture_folderWithUrlSigns() {
    QFETCH(QString, name);
    QTemporaryDir tmp;
    // The trailing slash ends the folder, so the relative picture path is appended below it.
    const QString folder = tmp.path() + QLatin1Char('/') + name + QLatin1Char('/');
    QVERIFY(QDir().mkpath(folder + QStringLiteral("pictures")));
    QImage img(9, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QVERIFY(img.save(folder + QStringLiteral("pictures/p.png")));
    // Loads with the folder given directly. Its name must survive being turned into the page's
    // base address.
    m_view->loadPage(FrameVariant::Practice, QStringLiteral("<p><img id=\"pic\" src=\"pictures/p.png\"></p>"), folder);
    QVERIFY(m_view->waitForLoaded());
    // Width 9 proves the blue picture from that folder loaded.
    QTRY_COMPARE(m_view->evaluate(QStringLiteral("document.getElementById('pic').naturalWidth")).value_or(0).toInt(),
                 9);
}
