// Failures met in the real windows: a full disk (the failing-disk layer), a bank the engine will only read, a
// bank replaced by random bytes, a bank without a table. The candidate reads a Chinese text by cause in the
// program's own box, owned by the window in use and so in front of it; no half-done window stays behind; the
// daily log keeps the engine's message, the statement and where it happened.

#include "FaultVfs.h"
#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "app/ui/MainWindow.h"
#include "app/ui/Startup.h"
#include "base/Log.h"
#include "base/LogHandler.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "browser/ui/PageView.h"
#include "exam/ui/CandidateCard.h"
#include "practice/ChapterList.h"
#include "practice/ui/PracticeWindow.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

using namespace examora;
using namespace examora::ui;
using test::FaultVfs;

namespace {

// A program box seen on screen: what it said and whose it was.
struct SeenBox {
    QString text;
    QPointer<QWidget> owner;
    bool transientForOwner = false;
    bool seen = false;
};

// Closes the next program box as soon as it is shown (from inside its own event loop), keeping what it showed.
void catchNextBox(QObject* context, SeenBox* seen) {
    auto* timer = new QTimer(context);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, context, [timer, seen] {
        auto* box = qobject_cast<MessageBoxWindow*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        seen->seen = true;
        seen->text = box->findChild<QLabel*>(QStringLiteral("lblText"))->text();
        seen->owner = box->parentWidget();
        seen->transientForOwner = box->parentWidget() && box->windowHandle() &&
                                  box->windowHandle()->transientParent() == box->parentWidget()->windowHandle();
        box->done(kAnswerOk);
    });
    timer->start();
}

// Nothing the candidate reads holds a Latin letter besides the bank's own path: no engine message, no statement.
bool onlyChineseBesides(QString text, const QString& bank) {
    text.remove(QDir::toNativeSeparators(bank));
    text.remove(QDir::toNativeSeparators(QFileInfo(bank).absolutePath()));
    return !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

void overwriteWithRandomBytes(const QString& path) {
    QFile f(path);
    const qint64 size = f.size();
    QVERIFY(f.open(QIODevice::ReadWrite));  // in place: the open connection keeps reading this very file
    QByteArray bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(QRandomGenerator::global()->generate());
    QCOMPARE(f.write(bytes), size);
    f.close();
}

QString todaysLog() {
    QFile log(base::Log::pathFor(base::Log::now()));
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(log.readAll());
}

}  // namespace

// A fresh bank and fresh windows for each row: a broken bank never reaches the next one.
class TestFailures : public test::GuiTestCase {
    Q_OBJECT
public:
    TestFailures() : GuiTestCase(test::Opens::Program, test::Pictures::All) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void examStart_failure_staysOnCard_data();
    void examStart_failure_staysOnCard();
    void practicePage_failure_windowCloses_data();
    void practicePage_failure_windowCloses();
    void practiceCollect_failure_windowKeepsItsPage_data();
    void practiceCollect_failure_windowKeepsItsPage();
    void practiceAnswer_failure_judgedAndSaidOnce_data() { practiceCollect_failure_windowKeepsItsPage_data(); }
    void practiceAnswer_failure_judgedAndSaidOnce();

private:
    // Makes the bank fail as the row says: a full disk from the next write on, writes refused by the engine,
    // random bytes in place of the bank, or a table the pages read dropped.
    void breakBank(const QString& cause);
    // The chapter's row of the chapter list, as a double click on the grid opens it.
    ChapterRow chapterRow(std::int64_t treeId);
    PracticeWindow* openChapter(const ChapterRow& row);

    QString m_bank;
};

void TestFailures::initTestCase() {
    // Below the encryption of every connection opened from here on.
    FaultVfs::install();
    // Failures reach the daily log as warnings of their category, as in the program.
    base::installLogHandler();
    startWindowSuite();
}

void TestFailures::cleanupTestCase() {
    endWindowSuite();
    base::removeLogHandler();
}

void TestFailures::init() {
    startWindowTest();
    m_bank = DataModule::bankPathFor(m_folder);
    // The boxes are real here: the test looks at who owns them. The message hook stays off for the same reason.
    setErrorReportHandler({});
    setMessageHook({});
}

void TestFailures::cleanup() {
    FaultVfs::disarm();
    if (m_startup) {
        for (const char* name : {"TFrm_PeopleMachineType", "TFrm_PeopleMachineLogin"})
            if (QWidget* w = m_startup->window(QString::fromLatin1(name))) w->hide();
        m_startup->mainWindow()->hide();
    }
    endWindowTest();
}

void TestFailures::breakBank(const QString& cause) {
    Database& db = m_startup->data().db();
    if (cause == QLatin1String("full")) {
        FaultVfs::arm(1, FaultVfs::Mode::FromThenOn);
    } else if (cause == QLatin1String("readonly")) {
        db.exec(QStringLiteral("pragma query_only=1"));
    } else if (cause == QLatin1String("random")) {
        overwriteWithRandomBytes(m_bank);
    } else if (cause == QLatin1String("table")) {
        db.exec(QStringLiteral("drop table ICOM_RADIO_QUESTION_TABLE"));
    } else {
        QFAIL("unknown cause");
    }
}

ChapterRow TestFailures::chapterRow(std::int64_t treeId) {
    DataModule& data = m_startup->data();
    const std::int64_t group =
        data.db()
            .scalar(QStringLiteral("select ICO_TREE_ID from ICOM_QUESTION_TREE_TABLE where TREE_ID=?"), treeId)
            .toLongLong();
    for (const ChapterRow& row : practice::ChapterList(data.db()).rebuild(group))
        if (row.treeId == treeId) return row;
    return {};
}

PracticeWindow* TestFailures::openChapter(const ChapterRow& row) {
    return PracticeWindow::open(m_startup->data(), {row, row.title, row.title}, QString(), m_startup->mainWindow());
}

// ---- exam start -------------------------------------------------------------------------------------------

void TestFailures::examStart_failure_staysOnCard_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("text");    // what the candidate reads begins so
    QTest::addColumn<QString>("logged");  // the log line holds this
    QTest::addRow("disk full") << "full"
                               << "磁盘空间不足"
                               << "disk full (sqlite 13 ";
    QTest::addRow("read-only bank") << "readonly"
                                    << "没有写入题库的权限"
                                    << "attempt to write a readonly database";
    QTest::addRow("random bytes") << "random"
                                  << "题库文件 "
                                  << "damaged bank";
}

void TestFailures::examStart_failure_staysOnCard() {
    QFETCH(QString, cause);
    QFETCH(QString, text);
    QFETCH(QString, logged);
    auto* card = qobject_cast<CandidateCard*>(m_startup->window(QStringLiteral("TFrm_PeopleMachineType")));
    QVERIFY(card);
    const int papersBefore =
        m_startup->data().db().scalar(QStringLiteral("select count(*) from ICOM_Person_Machine")).toInt();
    card->showCard();
    QVERIFY(QTest::qWaitForWindowExposed(card));

    breakBank(cause);
    QObject scope;
    SeenBox box;
    catchNextBox(&scope, &box);
    card->startExam();  // returns once the box is closed

    QVERIFY2(box.seen, "no message was shown");
    QVERIFY2(box.text.startsWith(text), qPrintable(box.text));
    QVERIFY2(onlyChineseBesides(box.text, m_bank), qPrintable(box.text));
    // In front of the card the candidate is on, which stays; no exam window, no countdown behind it.
    QCOMPARE(box.owner.data(), static_cast<QWidget*>(card));
    QVERIFY(box.transientForOwner);
    QVERIFY(card->isVisible());
    QVERIFY(!card->examWindow());
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(w->objectName() != QLatin1String("TFrm_PeopleMachineMain"), "an exam window was left behind");

    const QString log = todaysLog();
    QVERIFY2(log.contains(QStringLiteral("drawing the exam paper: [examora::DbError] ")), qPrintable(log));
    QVERIFY2(log.contains(logged), qPrintable(log));
    if (cause != QLatin1String("random")) {
        QVERIFY2(log.contains(QStringLiteral("语句：")), qPrintable(log));
        // The paper's writes were rolled back: the exam table is as it was.
        FaultVfs::disarm();
        QCOMPARE(m_startup->data().db().scalar(QStringLiteral("select count(*) from ICOM_Person_Machine")).toInt(),
                 papersBefore);
    }
}

// ---- practice ---------------------------------------------------------------------------------------------

void TestFailures::practicePage_failure_windowCloses_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");
    QTest::addRow("random bytes") << "random"
                                  << "题库文件 "
                                  << "damaged bank";
    QTest::addRow("table missing") << "table"
                                   << "操作失败"
                                   << "no such table: ICOM_RADIO_QUESTION_TABLE";
}

void TestFailures::practicePage_failure_windowCloses() {
    QFETCH(QString, cause);
    QFETCH(QString, text);
    QFETCH(QString, logged);
    MainWindow* main = m_startup->mainWindow();
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));

    const ChapterRow row = chapterRow(111);
    QCOMPARE(row.treeId, 111);

    breakBank(cause);
    QObject scope;
    SeenBox box;
    catchNextBox(&scope, &box);
    QPointer<PracticeWindow> w = openChapter(row);
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(box.seen, 10000);

    QVERIFY2(box.text.startsWith(text), qPrintable(box.text));
    QVERIFY2(onlyChineseBesides(box.text, m_bank), qPrintable(box.text));
    // The window without its page has closed; the message stood in front of the window that opened it.
    QTRY_VERIFY(!w);
    QVERIFY(!PracticeWindow::current());
    QCOMPARE(box.owner.data(), static_cast<QWidget*>(main));
    QVERIFY(box.transientForOwner);
    const QString log = todaysLog();
    QVERIFY2(log.contains(QStringLiteral("building the practice page of chapter 111: [examora::DbError] ")),
             qPrintable(log));
    QVERIFY2(log.contains(logged), qPrintable(log));
}

void TestFailures::practiceCollect_failure_windowKeepsItsPage_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");
    QTest::addRow("disk full") << "full"
                               << "磁盘空间不足"
                               << "database or disk is full";
    QTest::addRow("read-only bank") << "readonly"
                                    << "没有写入题库的权限"
                                    << "attempt to write a readonly database";
}

void TestFailures::practiceCollect_failure_windowKeepsItsPage() {
    QFETCH(QString, cause);
    QFETCH(QString, text);
    QFETCH(QString, logged);
    MainWindow* main = m_startup->mainWindow();
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QPointer<PracticeWindow> w = openChapter(chapterRow(111));
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->pageView()->waitForLoaded());
    Database& db = m_startup->data().db();
    const std::int64_t item =
        db.scalar(QStringLiteral("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID=111 order by LEVEL_CODE"))
            .toLongLong();
    const QString button = QStringLiteral("scbt_%1").arg(item);
    QCOMPARE(w->pageView()->elementValue(button), QStringLiteral("收藏本题"));

    breakBank(cause);
    QObject scope;
    SeenBox box;
    catchNextBox(&scope, &box);
    w->pageView()->runPageScript(QStringLiteral("document.getElementById('%1').click();").arg(button));
    QTRY_VERIFY_WITH_TIMEOUT(box.seen, 10000);

    QVERIFY2(box.text.startsWith(text), qPrintable(box.text));
    QVERIFY2(onlyChineseBesides(box.text, m_bank), qPrintable(box.text));
    // In front of the practice window, which keeps its page: nothing was collected, and the page says so.
    QCOMPARE(box.owner.data(), static_cast<QWidget*>(w.data()));
    QVERIFY(box.transientForOwner);
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->pageView()->elementValue(button), QStringLiteral("收藏本题"));
    FaultVfs::disarm();
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_collect where LEVEL_ID=?"), item).toInt(), 0);
    const QString log = todaysLog();
    QVERIFY2(log.contains(QStringLiteral(": [examora::DbError] ")), qPrintable(log));
    QVERIFY2(log.contains(logged), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("tbl_collect")), qPrintable(log));
    w->close();
}

// Recording never holds practice back: when the answer cannot be written the sheet and the counters show it as
// judged, the candidate is told once in front of the practice window, every failure is logged, and the history
// claims nothing that was not kept.
void TestFailures::practiceAnswer_failure_judgedAndSaidOnce() {
    QFETCH(QString, cause);
    QFETCH(QString, text);
    QFETCH(QString, logged);
    MainWindow* main = m_startup->mainWindow();
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QPointer<PracticeWindow> w = openChapter(chapterRow(111));
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->pageView()->waitForLoaded());
    Database& db = m_startup->data().db();
    const auto wrongOption = [&db](int number) {
        const std::int64_t item = db.scalar(QStringLiteral("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where "
                                                           "TREE_ID=111 and LEVEL_CODE=?"),
                                            number)
                                      .toLongLong();
        return db
            .scalar(QStringLiteral("select QUESTION_ID from ICOM_RADIO_QUESTION_TABLE where LEVEL_ID=? and IF_RIGHT=0 "
                                   "limit 1"),
                    item)
            .toLongLong();
    };
    const std::int64_t first = wrongOption(1);
    const std::int64_t second = wrongOption(2);
    auto* done = w->findChild<QLabel*>(QStringLiteral("Lbl_Result"));
    const qsizetype loggedBefore = todaysLog().count(logged);

    breakBank(cause);
    QObject scope;
    SeenBox box;
    catchNextBox(&scope, &box);
    w->pageView()->runPageScript(QStringLiteral("document.getElementById('answer_select_%1').click();").arg(first));
    QTRY_VERIFY_WITH_TIMEOUT(box.seen, 10000);
    QVERIFY2(box.text.startsWith(text), qPrintable(box.text));
    QVERIFY2(onlyChineseBesides(box.text, m_bank), qPrintable(box.text));
    QCOMPARE(box.owner.data(), static_cast<QWidget*>(w.data()));
    QVERIFY(box.transientForOwner);
    QVERIFY(w && w->isVisible());
    QTRY_COMPARE(done->text(), QStringLiteral("已完成：1题"));
    QCOMPARE(w->sheetButton(1)->mark(), practice::PracticeSheetState::Mark::Wrong);

    // The next failure in the same window: judged and logged, no second box.
    SeenBox again;
    catchNextBox(&scope, &again);
    QSignalSpy handled(w.data(), &PracticeWindow::commandHandled);
    w->pageView()->runPageScript(QStringLiteral("document.getElementById('answer_select_%1').click();").arg(second));
    QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 1, 10000);
    QTest::qWait(200);
    QVERIFY(!again.seen);
    QCOMPARE(done->text(), QStringLiteral("已完成：2题"));
    QCOMPARE(w->sheetButton(2)->mark(), practice::PracticeSheetState::Mark::Wrong);

    FaultVfs::disarm();
    if (cause == QLatin1String("readonly")) db.exec(QStringLiteral("pragma query_only=0"));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_practice_answer")).toInt(), 0);
    const QString log = todaysLog();
    QVERIFY2(log.contains(QStringLiteral(": [examora::DbError] ")), qPrintable(log));
    QVERIFY2(log.count(logged) >= loggedBefore + 2, qPrintable(log));
    w->close();
}

EXAMORA_GUI_TEST_MAIN(TestFailures)
#include "tst_failures.moc"
