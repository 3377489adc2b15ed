// The shell's windows driven headless: the program's own message box, the main window's panels, switches,
// window buttons, hover pictures, dragging and the suppressed right click.

#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "app/AppLogging.h"
#include "app/ui/MainWindow.h"
#include "app/ui/Startup.h"
#include "app/ui/UpdateCheck.h"
#include "base/AppValues.h"
#include "base/Log.h"
#include "base/LogHandler.h"
#include "base/ShellConfig.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/Launcher.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PictureButton.h"
#include "base/ui/WindowChrome.h"
#include "maint/Countdown.h"
#include "store/BankLookups.h"
#include "store/DataModule.h"
#include "store/DbError.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEngineView>
#include <QtTest>

#include <sqlite3.h>

using namespace examora;
using namespace examora::ui;

namespace {

// Counts what reaches it: mouse presses and context menu requests.
struct Probe final : QWidget {
    using QWidget::QWidget;
    // Counts presses that reach the widget. The right-click test expects 0 after right clicks and
    // 1 after a single left click, which shows the program's filter stops only the right button
    // before it reaches any widget.
    int presses = 0;
    int menus = 0;
    // Neither override calls the base class, so the probe only counts events and never passes them
    // on.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
};

// Both helpers convert to RGB32 so that QImage equality compares pixels. Without this, a pixmap's
// format and a freshly loaded file's format could differ even when the pictures match.
QImage pictureOf(QLabel* label) { return label->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }
QImage fileImage(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }

}  // namespace

// Each slot works on the fixture's application folder, data module and hooks (m_folder, m_data,
// m_hooks), which the base class provides. The hooks record message boxes, error reports and
// launched URLs instead of showing or opening them.
class TestShell : public test::GuiTestCase {
    Q_OBJECT
private slots:
    void cleanup();

    void messageBox_enterAnswersOk_closeAnswersCancel();
    void messageBox_layoutByKind();
    void messageBox_failure_loggedAndCancel();
    void guarded_exception_loggedThenReported();
    void windowDrag_anyButton_data();
    void windowDrag_anyButton();

    void main_firstShow_titleTotalCountdown();
    void main_switches_panelAndFunctionType_data();
    void main_switches_panelAndFunctionType();
    void main_maximise_rules();
    void main_quit_cancelThenOk();
    void main_rightClick_reachesNoWindow();
    void main_hoverPictures_byControlName();
    void main_titleBar_dragsWindow_data();
    void main_titleBar_dragsWindow();
    void main_links_openInBrowser();

private:
    std::unique_ptr<MainWindow> makeMain();
};

// Undoes what single tests set globally: the installed log handler and both fixed clocks. Without
// this, a timestamp or handler from one test would leak into the next.
void TestShell::cleanup() {
    base::removeLogHandler();
    base::Log::setClock({});
    base::setAppClock({});
    endWindowTest();
}

// Stops the update timer only after show(), because the first show is what arms it (see
// main_firstShow_titleTotalCountdown); stopping it earlier would leave it running.
std::unique_ptr<MainWindow> TestShell::makeMain() {
    auto w = std::make_unique<MainWindow>(m_folder, *m_data);
    w->show();
    w->updateCheck()->timer()->stop();  // no network in these tests
    return w;
}

// ---- message box ------------------------------------------------------------------------------------------

void TestShell::messageBox_enterAnswersOk_closeAnswersCancel() {
    // Clearing the hook makes askOkCancel and showInfo build the real MessageBoxWindow instead of
    // the recording hook, so this test exercises the box itself.
    setMessageHook({});
    QElapsedTimer clock;
    // The single shot fires inside the box's modal event loop, which is why activeModalWidget
    // finds it. A failed QVERIFY here only returns from the lambda, and the comparison after
    // askOkCancel then catches the wrong answer.
    QTimer::singleShot(100, [] {
        auto* box = qobject_cast<MessageBoxWindow*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    clock.start();
    QCOMPARE(askOkCancel(QStringLiteral("确定退出系统？")), kAnswerOk);
    // Shown, answered after 100 ms, then faded out over about 300 ms.
    QVERIFY2(clock.elapsed() >= 350 && clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));

    // The close picture at the top of the box answers Cancel, just like the Cancel button below.
    QTimer::singleShot(100, [] {
        auto* box = QApplication::activeModalWidget();
        QVERIFY(box);
        QTest::mouseClick(box->findChild<PictureButton*>(QStringLiteral("imgClose")), Qt::LeftButton);
    });
    QCOMPARE(askOkCancel(QStringLiteral("确定退出系统？")), kAnswerCancel);

    QTimer::singleShot(100, [] {
        auto* box = QApplication::activeModalWidget();
        QVERIFY(box);
        QTest::mouseClick(box->findChild<PictureButton*>(QStringLiteral("imgCancel")), Qt::LeftButton);
    });
    QCOMPARE(askOkCancel(QStringLiteral("确定退出系统？")), kAnswerCancel);

    // Captured by reference and set while showInfo is still blocked in its modal loop, so it is
    // checked only after showInfo returns.
    bool seen = false;
    QTimer::singleShot(100, [&] {
        auto* box = QApplication::activeModalWidget();
        QVERIFY(box);
        seen = box->findChild<QLabel*>(QStringLiteral("lblText"))->text() == QStringLiteral("备份成功！");
        QTest::mouseClick(box->findChild<PictureButton*>(QStringLiteral("imgYes")), Qt::LeftButton);
    });
    showInfo(QStringLiteral("备份成功！"));
    QVERIFY(seen);

    // Answered long after the fade-in has ended (a person reading the text first).
    QTimer::singleShot(800, [] {
        // The 800 ms delay lands well after the fade-in, so the Yes click is handled by a fully
        // shown box rather than one still animating.
        auto* box = QApplication::activeModalWidget();
        QVERIFY(box);
        QTest::mouseClick(box->findChild<PictureButton*>(QStringLiteral("imgYes")), Qt::LeftButton);
    });
    QCOMPARE(askOkCancel(QStringLiteral("确定交卷吗？")), kAnswerOk);
}

// Fixes the Info layout: a 477x292 box with tag 0 and the caption text. The Yes button sits at
// (330, 222), where OkCancel places Cancel, and Yes returns 1.
void TestShell::messageBox_layoutByKind() {
    MessageBoxWindow info(MessageKind::Info, QStringLiteral("请选择备份路径！"));
    QCOMPARE(info.size(), QSize(477, 292));
    QCOMPARE(info.property("tag").toInt(), 0);
    QCOMPARE(info.findChild<QLabel*>(QStringLiteral("lblCaption"))->text(), QStringLiteral("提示"));
    QCOMPARE(info.findChild<QLabel*>(QStringLiteral("lblText"))->text(), QStringLiteral("请选择备份路径！"));
    QCOMPARE(info.findChild<QWidget*>(QStringLiteral("imgYes"))->pos(), QPoint(330, 222));
    QVERIFY(info.findChild<QWidget*>(QStringLiteral("imgCancel"))->isHidden());
    QVERIFY(!info.findChild<QLabel*>(QStringLiteral("imgWorkCap"))->pixmap().isNull());
    QCOMPARE(info.yesReturn(), 1);

    // A 300-character text is too long for one line. It checks word wrap, vertical centring and
    // the fixed text rectangle of 375x204 at (97, 33). The OkCancel box has tag 3, with Yes moved
    // left to x 200.
    MessageBoxWindow ask(MessageKind::OkCancel, QString(300, QChar(0x5b57)));
    QCOMPARE(ask.property("tag").toInt(), 3);
    QCOMPARE(ask.findChild<QLabel*>(QStringLiteral("lblCaption"))->text(), QStringLiteral("确认"));
    QCOMPARE(ask.findChild<QWidget*>(QStringLiteral("imgYes"))->pos(), QPoint(200, 222));
    QCOMPARE(ask.findChild<QWidget*>(QStringLiteral("imgCancel"))->pos(), QPoint(330, 222));
    auto* text = ask.findChild<QLabel*>(QStringLiteral("lblText"));
    QVERIFY(text->wordWrap());
    QCOMPARE(text->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
    QCOMPARE(text->geometry(), QRect(97, 33, 375, 204));

    // Without the icon files the box still has its caption, text and buttons.
    QTemporaryDir bare;
    // The global application folder is pointed at an empty directory only while the box is built.
    // It is restored before any check, so a failing check cannot leave it pointing at a directory
    // that is deleted when the test ends.
    base::appValues().appFolder = bare.path() + QLatin1Char('/');
    MessageBoxWindow noIcons(MessageKind::Info, QStringLiteral("x"));
    base::appValues().appFolder = m_folder;
    QVERIFY(noIcons.findChild<QLabel*>(QStringLiteral("imgWorkCap"))->pixmap().isNull());
    QCOMPARE(noIcons.findChild<QLabel*>(QStringLiteral("lblCaption"))->text(), QStringLiteral("提示"));
    QVERIFY(!noIcons.findChild<QWidget*>(QStringLiteral("imgYes"))->isHidden());
}

void TestShell::messageBox_failure_loggedAndCancel() {
    // A fixed clock makes the log file's name and every line's timestamp predictable. Removing the
    // file first keeps lines from an earlier run out of the comparison.
    QDateTime when(QDate(2015, 3, 1), QTime(21, 5, 7));
    base::Log::setClock([&] { return when; });
    QFile::remove(base::Log::pathFor(when));
    // The hook throws for every box. Each call must catch the exception and write one log line
    // naming the dialog kind. askOkCancel then answers Cancel instead of propagating the
    // exception.
    setMessageHook([](MessageKind, const QString&) -> int { throw std::runtime_error("no desktop"); });
    showInfo(QStringLiteral("a"));
    QCOMPARE(askOkCancel(QStringLiteral("b")), kAnswerCancel);
    base::Log::setClock({});
    QFile log(base::Log::pathFor(when));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Log lines end in CRLF. SkipEmptyParts drops the empty piece after the last terminator, so
    // only the two real lines remain.
    const QStringList lines = QString::fromLocal8Bit(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines,
             (QStringList{
                 QStringLiteral("2015-03-01 21:05:07    ---->  [no desktop] \"InfoDlg调用错误\" ----> 错误单元： "
                                "[std::runtime_error]"),
                 QStringLiteral("2015-03-01 21:05:07    ---->  [no desktop] \"OKCancelDlg调用错误\" ----> 错误单元： "
                                "[std::runtime_error]"),
             }));
}

// guarded returns true when the callable finishes and false when it throws. A thrown DbError is
// both logged as a warning and handed to the error report.
void TestShell::guarded_exception_loggedThenReported() {
    const QDateTime when(QDate(2016, 4, 4), QTime(4, 4, 4));
    base::Log::setClock([&] { return when; });
    QFile::remove(base::Log::pathFor(when));
    base::installLogHandler();
    QVERIFY(guarded(lcApp(), [] {}));
    // The log line must carry this source file, a line number and the enclosing function, matched
    // as a regular expression because the line number and the full signature vary.
    const QString where = QStringLiteral("tst_shell\\.cpp:\\d+ \\(.*guarded_exception_loggedThenReported.*\\)");
    // The engine's words and the statement are for the log; the candidate reads the cause in Chinese.
    const QString message = QStringLiteral("题库操作失败：database or disk is full\n语句：insert into tbl_collect");
    const QString logged = QStringLiteral(
        ": \\[examora::DbError\\] disk full \\(sqlite 13 [^)]*\\) "
        "题库操作失败：database or disk is full / 语句：insert into tbl_collect$");
    // The expected warning is also suppressed from the test output. It is still written to the
    // dated log file, because the handler installed above is active until removeLogHandler.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^") + where + logged));
    QVERIFY(!guarded(lcApp(), [&] { throw DbError(message, SQLITE_FULL); }));
    base::removeLogHandler();

    // Exactly one report reaches the candidate. It must start with the plain Chinese cause for a
    // full disk, while the SQL statement stays in the log only.
    QCOMPARE(m_hooks.errors.size(), 1);
    QVERIFY2(m_hooks.errors[0].startsWith(QStringLiteral("磁盘空间不足")), qPrintable(m_hooks.errors[0]));
    QVERIFY2(!m_hooks.errors[0].contains(QStringLiteral("tbl_collect")), qPrintable(m_hooks.errors[0]));
    m_hooks.errors.clear();  // read
    QFile log(base::Log::pathFor(when));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The file holds one line: the timestamp, the level, the examora.app category, and then the
    // same text the warning matched.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^2016-04-04 04:04:04  warning examora\\.app: ") + where + logged)
                 .match(lines[0])
                 .hasMatch(),
             qPrintable(lines[0]));
}

// One row per mouse button; the drag must work the same for each.
void TestShell::windowDrag_anyButton_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left, as a title bar") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

// A bar drags its window with whichever mouse button is pressed on it.
void TestShell::windowDrag_anyButton() {
    QFETCH(Qt::MouseButton, button);
    // The window is frameless, so dragging is the only way to move it here. WindowDrag is parented
    // to the window and so is destroyed with it.
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(300, 200);
    auto* bar = new QWidget(&window);
    bar->setGeometry(0, 0, 300, 30);
    (new WindowDrag(&window))->addBar(bar);
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    const QPoint at(50, 10);
    // Pressing at (50, 10) and moving to (90, 35) gives a (40, 25) offset, which the window's
    // position must gain.
    const QPoint to = at + QPoint(40, 25);
    QTest::mousePress(bar, button, {}, at);
    // Built by hand so the buttons field carries the held button, which tells the drag handler a
    // press is in progress. The global position is mapped from the bar, since window movement
    // follows global coordinates.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(bar->mapToGlobal(to)), Qt::NoButton, button,
                     Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, button, {}, to);
    // QTRY allows the window manager to apply the move after the event returns.
    QTRY_COMPARE(window.pos(), start + QPoint(40, 25));
}

// ---- main window ------------------------------------------------------------------------------------------

void TestShell::main_firstShow_titleTotalCountdown() {
    {
        // The automatic update check is armed by the first show, not before.
        MainWindow shown(m_folder, *m_data);
        // Before the first show the update timer must be idle.
        QVERIFY(!shown.updateCheck()->timer()->isActive());
        shown.show();
        QVERIFY(shown.updateCheck()->timer()->isActive());
        shown.updateCheck()->timer()->stop();
    }
    // With today fixed at 1 March 2015 and the saved exam date 3 March, the countdown label reads
    // "1".
    base::setAppClock([] { return QDateTime(QDate(2015, 3, 1), QTime(10, 0)); });
    maint::saveExamDate(m_data->db(), QDate(2015, 3, 3));
    auto w = makeMain();
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lbl_showDate"))->text(), QStringLiteral("1"));
    // Removing the saved date means the second window, made below, has none to show.
    m_data->db().exec(QStringLiteral("delete from TBL_SETDATE"));

    // Status field 0 is the formatted question total. The title label, productTitle and the global
    // product title all equal kemu.ID.
    QCOMPARE(w->statusText(0), MainWindow::questionTotalText(countBankQuestions(m_data->db())));
    const QString title = m_data->db().scalar(QStringLiteral("select ID from kemu")).toString();
    QVERIFY(!title.isEmpty());
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label1"))->text(), title);
    QCOMPARE(w->productTitle(), title);
    QCOMPARE(base::appValues().productTitle, title);
    const QString mz = m_data->db().scalar(QStringLiteral("select mz from kemu")).toString();
    // The update URL is the base update address, then the bank's mz value, then /Predate.ini.
    QCOMPARE(w->updateCheck()->updateUrl(), base::updateBaseUrl() + mz + QStringLiteral("/Predate.ini"));
    QCOMPARE(w->mainFunctionType(), QStringLiteral("99"));
    QCOMPARE(w->visibleFunctionPanel()->objectName(), QStringLiteral("rzpnlMain_Home"));
    // A new main window starts on the home panel with function type "99", at a fixed 1033x706.
    QCOMPARE(w->size(), QSize(1033, 706));
    QCOMPARE(m_hooks.errors, QStringList());

    // Without a saved date the label shows 0.
    auto again = makeMain();
    QCOMPARE(again->findChild<QLabel*>(QStringLiteral("lbl_showDate"))->text(), QStringLiteral("0"));
}

// Each row lists buttons clicked in order, the one panel expected visible afterwards, and the
// resulting function type.
void TestShell::main_switches_panelAndFunctionType_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("type");
    QTest::newRow("practice") << QStringList{"Img_KaoSTK"} << "rzpnlKaoSProblem"
                              << "9";
    QTest::newRow("practice card") << QStringList{"Img_Mnks"} << "rzpnlKaoSProblem"
                                   << "9";
    QTest::newRow("outline from home") << QStringList{"Img_KaoSTG"} << "rzpnlKaoSDG"
                                       << "99";
    QTest::newRow("collections") << QStringList{"Img_MySC"} << "rzpnlCommon"
                                 << "1";
    QTest::newRow("notes") << QStringList{"img_study_notes"} << "rzpnlCommon"
                           << "2";
    QTest::newRow("error book") << QStringList{"Img_ErrorProblem"} << "rzpnlCommon"
                                << "3";
    QTest::newRow("search hits") << QStringList{"Img_ProblemSearch"} << "rzpnlCommon"
                                 << "4";
    // Outline changes the panel but keeps the earlier type: "99" after home, "1" after
    // collections.
    QTest::newRow("outline after collections") << QStringList{"Img_MySC", "Img_KaoSTG"} << "rzpnlKaoSDG"
                                               << "1";
    // Starting the exam after practice emits examLoginRequested but leaves the practice panel and
    // type "9" in place.
    QTest::newRow("exam keeps the panel") << QStringList{"Img_KaoSTK", "ImgPeopleMachine"} << "rzpnlKaoSProblem"
                                          << "9";
    QTest::newRow("home") << QStringList{"Img_ErrorProblem", "Img_HomePage"} << "rzpnlMain_Home"
                          << "99";
}

void TestShell::main_switches_panelAndFunctionType() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, panel);
    QFETCH(QString, type);
    auto w = makeMain();
    // The spies count signals so the emissions can be matched to how many times the triggering
    // buttons were clicked.
    QSignalSpy practice(w.get(), &MainWindow::chapterPracticeShown);
    QSignalSpy exam(w.get(), &MainWindow::examLoginRequested);
    for (const QString& name : clicks) {
        auto* button = w->findChild<PictureButton*>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QCOMPARE(w->visibleFunctionPanel()->objectName(), panel);
    QCOMPARE(w->mainFunctionType(), type);
    // Sums the four function panels' visibility. Exactly one of them must be shown after any
    // switch.
    int visible = 0;
    for (const char* p : {"rzpnlMain_Home", "rzpnlKaoSDG", "rzpnlKaoSProblem", "rzpnlCommon"})
        visible += w->findChild<QWidget*>(QString::fromLatin1(p))->isVisible();
    QCOMPARE(visible, 1);
    // chapterPracticeShown fires once per click on either practice button, whichever panel
    // results.
    QCOMPARE(practice.size(), static_cast<int>(clicks.count("Img_KaoSTK") + clicks.count("Img_Mnks")));
    QCOMPARE(exam.size(), static_cast<int>(clicks.count("ImgPeopleMachine")));
    QCOMPARE(m_hooks.errors, QStringList());
}

// Maximising is refused with an Info message while the type is "99", including on the outline,
// which keeps "99". After practice sets "9" it toggles, swapping max1 and max2 pictures, and the
// home button restores the normal size.
void TestShell::main_maximise_rules() {
    auto w = makeMain();
    auto click = [&](const char* name) { QTest::mouseClick(w->findChild<PictureButton*>(name), Qt::LeftButton); };
    const QSize normal = w->size();

    click("imgMax");
    QCOMPARE(m_hooks.messages.size(), 1);
    QCOMPARE(m_hooks.messages[0], qMakePair(MessageKind::Info, QStringLiteral("首页不允许最大化！")));
    QVERIFY(!w->isMaximized());
    QCOMPARE(w->size(), normal);

    click("Img_KaoSTG");  // the outline leaves "99": still refused
    click("imgMax");
    QCOMPARE(m_hooks.messages.size(), 2);
    QVERIFY(!w->isMaximized());

    click("Img_KaoSTK");
    click("imgMax");
    QTRY_VERIFY(w->isMaximized());
    QCOMPARE(m_hooks.messages.size(), 2);
    QCOMPARE(pictureOf(w->findChild<PictureButton*>("imgMax")),
             fileImage(m_folder + QStringLiteral("images/max2.png")));
    click("imgMax");
    QTRY_VERIFY(!w->isMaximized());
    QCOMPARE(pictureOf(w->findChild<PictureButton*>("imgMax")),
             fileImage(m_folder + QStringLiteral("images/max1.png")));

    click("imgMax");
    QTRY_VERIFY(w->isMaximized());
    click("Img_HomePage");  // the home button restores the normal size
    QTRY_VERIFY(!w->isMaximized());
    QCOMPARE(w->mainFunctionType(), QStringLiteral("99"));
}

// The hooks' answer decides the quit box: Cancel keeps the window and its type, OK hides it and
// emits closed once.
void TestShell::main_quit_cancelThenOk() {
    auto w = makeMain();
    QSignalSpy closed(w.get(), &MainWindow::closed);
    QTest::mouseClick(w->findChild<PictureButton*>(QStringLiteral("Img_KaoSTK")), Qt::LeftButton);

    m_hooks.answer = kAnswerCancel;
    QTest::mouseClick(w->findChild<PictureButton*>(QStringLiteral("imgClose")), Qt::LeftButton);
    // value(0) returns an empty pair when nothing was recorded, so the comparison fails instead of
    // indexing out of range.
    QCOMPARE(m_hooks.messages.value(0), qMakePair(MessageKind::OkCancel, QStringLiteral("确定退出系统？")));
    QVERIFY(w->isVisible());
    QCOMPARE(closed.size(), 0);
    QCOMPARE(w->mainFunctionType(), QStringLiteral("9"));

    m_hooks.answer = kAnswerOk;
    QTest::mouseClick(w->findChild<PictureButton*>(QStringLiteral("imgClose")), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QCOMPARE(closed.size(), 1);
}

void TestShell::main_rightClick_reachesNoWindow() {
    auto w = makeMain();
    // The probe is a child of the main window placed below the top strip, so events reach it
    // through the program's filter.
    auto* probe = new Probe(w.get());
    probe->setGeometry(0, 40, 50, 50);
    probe->show();
    QTest::mouseClick(probe, Qt::RightButton);
    QTest::mouseDClick(probe, Qt::RightButton);
    // A context menu request sent directly must be swallowed just like the right button press.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, {5, 5});
    QApplication::sendEvent(probe, &menu);
    QCOMPARE(probe->presses, 0);
    QCOMPARE(probe->menus, 0);
    QTest::mouseClick(probe, Qt::LeftButton);
    QCOMPARE(probe->presses, 1);

    // The HTML views never offer their own menu either.
    attachMainPanels(*w, *m_data);
    for (const char* name : {"WebBrowser1", "wb2"}) {
        auto* view = w->findChild<QWebEngineView*>(QString::fromLatin1(name));
        QVERIFY(view);
        QCOMPARE(view->contextMenuPolicy(), Qt::PreventContextMenu);
    }
}

// Each button shows _2.jpg on enter and _3.jpg on press. On leave, names starting with lower-case
// "img" use _1.png and others _1.jpg; startsWith is case-sensitive, so "Img_" names get .jpg.
void TestShell::main_hoverPictures_byControlName() {
    auto w = makeMain();
    const QString images = m_folder + QStringLiteral("images/");
    for (const char* name : {"Img_KaoSTK", "Img_SoftUpdate", "imgClose"}) {
        auto* b = w->findChild<PictureButton*>(QString::fromLatin1(name));
        const QString stem = images + QString::fromLatin1(name);
        const QString leave = QString::fromLatin1(name).startsWith(QLatin1String("img")) ? "_1.png" : "_1.jpg";
        QEnterEvent enter({5, 5}, {5, 5}, {5, 5});
        QApplication::sendEvent(b, &enter);
        QCOMPARE(pictureOf(b), fileImage(stem + "_2.jpg"));
        QTest::mousePress(b, Qt::LeftButton);
        QCOMPARE(pictureOf(b), fileImage(stem + "_3.jpg"));
        QEvent leaveEvent(QEvent::Leave);
        QApplication::sendEvent(b, &leaveEvent);
        QCOMPARE(pictureOf(b), fileImage(stem + leave));
        // Guards against a pass where both the picture and the file image are null.
        QVERIFY(!pictureOf(b).isNull());
    }
    QCOMPARE(m_hooks.errors, QStringList());

    // A hover picture that cannot be loaded is reported and the control keeps its picture.
    QVERIFY(QFile::rename(images + "Img_MySC_2.jpg", images + "Img_MySC_2.bak"));
    auto* b = w->findChild<PictureButton*>(QStringLiteral("Img_MySC"));
    const QImage before = pictureOf(b);
    QEnterEvent enter({5, 5}, {5, 5}, {5, 5});
    QApplication::sendEvent(b, &enter);
    QFile::rename(images + "Img_MySC_2.bak", images + "Img_MySC_2.jpg");
    QCOMPARE(m_hooks.errors.size(), 1);
    QVERIFY(m_hooks.errors[0].contains(QStringLiteral("Img_MySC_2.jpg")));
    m_hooks.errors.clear();  // read
    QCOMPARE(pictureOf(b), before);
}

// Only buttons that reach the bars are tested; right clicks never do.
void TestShell::main_titleBar_dragsWindow_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left button") << Qt::LeftButton;
    QTest::newRow("middle button") << Qt::MiddleButton;
}

// The title bar and the bottom bar drag the window with any mouse button that reaches them (the program's filter
// keeps every right click from its windows).
void TestShell::main_titleBar_dragsWindow() {
    QFETCH(Qt::MouseButton, button);
    auto w = makeMain();
    for (const char* bar : {"rzpnlTop", "Pnl_Bottom"}) {
        // Both the top bar and the bottom bar drag the whole window by the same (40, 25) offset.
        QWidget* handle = w->findChild<QWidget*>(QString::fromLatin1(bar));
        const QPoint start = w->pos();
        const QPoint at(300, 10);
        QTest::mousePress(handle, button, {}, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(40, 25)),
                         QPointF(handle->mapToGlobal(at + QPoint(40, 25))), Qt::NoButton, button, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, button, {}, at + QPoint(40, 25));
        QTRY_COMPARE(w->pos(), start + QPoint(40, 25));
        // Once the button is let go, moving the mouse leaves the window where it is.
        QMouseEvent after(QEvent::MouseMove, QPointF(at + QPoint(90, 60)),
                          QPointF(handle->mapToGlobal(at + QPoint(90, 60))), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(handle, &after);
        QCOMPARE(w->pos(), start + QPoint(40, 25));
    }
}

// Four link buttons open, in click order, the main, field, online bank and mobile URLs through the
// recording launcher. The online bank URL is the field site URL plus a trailing slash.
void TestShell::main_links_openInBrowser() {
    auto w = makeMain();
    for (const char* name : {"Image14", "Image15", "on_line_problem", "Img_phone"})
        QTest::mouseClick(w->findChild<PictureButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    QCOMPARE(m_hooks.launcher.urls, (QList<QUrl>{QUrl(base::mainSiteUrl()), QUrl(base::fieldSiteUrl()),
                                                 QUrl(base::onlineBankUrl()), QUrl(base::mobileSiteUrl())}));
    QVERIFY(base::onlineBankUrl().endsWith(QLatin1Char('/')));
    QCOMPARE(base::onlineBankUrl(), base::fieldSiteUrl() + QLatin1Char('/'));
}

// Expands to the test's main function.
EXAMORA_GUI_TEST_MAIN(TestShell)

#include "tst_shell.moc"
