// "未能对应的学习记录" through its window, on a bank an update left records aside in (RecordsAsideFixture.h): a search
// of the current bank, an attachment whose records then show on the chosen question, a discard the candidate confirms
// first, an attachment on a full disk, and the question at start whose Yes opens the window over the main window.

#include "FaultVfs.h"
#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "RecordsAsideFixture.h"
#include "app/ui/MainWindow.h"
#include "app/ui/Startup.h"
#include "app/ui/UpdateCheck.h"
#include "base/ui/MessageBox.h"
#include "pages/ActionBar.h"
#include "pages/PageContract.h"
#include "records/ui/RecordsAsideWindow.h"
#include "store/BankCarry.h"
#include "store/DataModule.h"
#include "store/RecordStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>

using namespace examora;
using namespace examora::ui;
using test::FaultVfs;

class TestRecordsAsideWindow : public test::GuiTestCase {
    Q_OBJECT
public:
    // The lambda hands the fixture a bank built by makeBankWithRecordsAside in the folder it is
    // given. The tests below rely on each one starting from that bank. For example, the discard
    // test expects both questions aside again after the attach test took one away.
    TestRecordsAsideWindow()
        : GuiTestCase(test::Opens::Bank, test::Pictures::Program, test::Lifetime::EachTest,
                      [](const QString& dir) { return test::makeBankWithRecordsAside(dir); }) {
        // Below the engine for every bank opened from now on; it passes everything through until armed.
        FaultVfs::install();
    }

private slots:
    // Disarms the fault before anything else, so a test that failed between arm and disarm does
    // not leave writes failing while the window is freed and the fixture is torn down.
    void cleanup();
    void searchAndAttach_recordsShowOnTheChosenQuestion();
    void discard_asksFirst_thenRemovesThatQuestionOnly();
    void attachOnFullDisk_toldInChinese_recordsStayAside();
    void toldAtStart_yesOpensWindowOverTheMainWindow_data();
    void toldAtStart_yesOpensWindowOverTheMainWindow();
    void correctedQuestions_listedWithKeysAndVerdicts();

private:
    // The window with the old question 1003 selected and question 1001 found and selected.
    void openAndPickTarget();
    QTreeWidgetItem* rowTexted(QTreeWidget* list, const QString& start);

    // Owned by the test and freed in cleanup. Tests that never open the window leave it empty.
    std::unique_ptr<RecordsAsideWindow> m_window;
};

void TestRecordsAsideWindow::cleanup() {
    FaultVfs::disarm();
    m_window.reset();
    endWindowTest();
}

// A linear scan of the top-level rows that returns the first whose column 0 starts with `start`,
// or nullptr. Callers use it both to find a row and, through nullptr, to show that a row is gone.
QTreeWidgetItem* TestRecordsAsideWindow::rowTexted(QTreeWidget* list, const QString& start) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).startsWith(start)) return list->topLevelItem(i);
    return nullptr;
}

void TestRecordsAsideWindow::openAndPickTarget() {
    m_window = std::make_unique<RecordsAsideWindow>(*m_data);
    m_window->present();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto* aside = m_window->findChild<QTreeWidget*>(QStringLiteral("tvAsideQuestions"));
    QVERIFY(aside);
    // The bank holds two questions set aside: the old 1003 chosen here and the one keyed
    // kAside1101 that the discard test expects to remain.
    QCOMPARE(aside->topLevelItemCount(), 2);
    QTreeWidgetItem* old = rowTexted(aside, QStringLiteral("胰岛素的作用"));
    QVERIFY(old);
    // Column 1 lists the kinds of records kept for the old question. The detail pane gives their
    // total of 9, the same number the discard confirmation quotes.
    QCOMPARE(old->text(1), QStringLiteral("收藏、笔记“旧笔记：胰岛素”、做题记录 1 次、反馈（未发送）、复习记录 2 次"));
    aside->setCurrentItem(old);
    const QString detail = m_window->findChild<QPlainTextEdit*>(QStringLiteral("txtAsideDetail"))->toPlainText();
    QVERIFY2(detail.contains(QStringLiteral("胰岛素的作用")) && detail.contains(QStringLiteral("共 9 条")),
             qPrintable(detail));

    auto* field = m_window->findChild<QLineEdit*>(QStringLiteral("edtAsideSearch"));
    field->setText(QStringLiteral("阿司匹林"));
    // The target list fills only when the search button is clicked. Typing in the field alone is
    // not enough.
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnAsideSearch")), Qt::LeftButton);
    auto* targets = m_window->findChild<QTreeWidget*>(QStringLiteral("tvAsideTargets"));
    QCOMPARE(targets->topLevelItemCount(), 1);
    QCOMPARE(targets->topLevelItem(0)->text(0), QStringLiteral("阿司匹林的作用"));
    // Column 1 of a target row is its chapter.
    QCOMPARE(targets->topLevelItem(0)->text(1), QStringLiteral("第一节"));
    auto* attach = m_window->findChild<QPushButton*>(QStringLiteral("btnAsideAttach"));
    // Attach stays disabled until both an aside question and a target are current. Only the target
    // is still missing at this point.
    QVERIFY(!attach->isEnabled());
    targets->setCurrentItem(targets->topLevelItem(0));
    QVERIFY(attach->isEnabled());
    // Keeps a picture of the window in this state, with a question and a target chosen.
    test::saveShot(m_window.get(), "records-aside");
}

void TestRecordsAsideWindow::searchAndAttach_recordsShowOnTheChosenQuestion() {
    openAndPickTarget();
    // A failed QVERIFY or QCOMPARE inside openAndPickTarget returns only from that helper, so the
    // test checks the failure itself before touching the window.
    if (QTest::currentTestFailed()) return;
    QSignalSpy changed(m_window.get(), &RecordsAsideWindow::recordsChanged);
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnAsideAttach")), Qt::LeftButton);
    // One attachment emits recordsChanged exactly once, and the list of questions aside drops from
    // 2 to 1.
    QCOMPARE(changed.size(), 1);
    auto* aside = m_window->findChild<QTreeWidget*>(QStringLiteral("tvAsideQuestions"));
    QCOMPARE(aside->topLevelItemCount(), 1);
    QVERIFY(!rowTexted(aside, QStringLiteral("胰岛素的作用")));
    const QString said = m_window->findChild<QLabel*>(QStringLiteral("lblAsideStatus"))->text();
    QVERIFY2(said.startsWith(QStringLiteral("已对应到“阿司匹林的作用”")), qPrintable(said));
    // The first tab's caption carries the count of questions still aside, now 1.
    QCOMPARE(m_window->tabs()->tabText(0), QStringLiteral("未能对应的记录（1 题）"));

    // The question's page shows it collected and noted; the note is the old one; its answer is there.
    RecordStore store(m_data->db());
    // 1001 is the target chosen in openAndPickTarget, with ItemKind 1. The captions are computed
    // from the store, as the question's page would show them.
    const pages::ActionBarCaption captions = pages::actionBarCaptions(store, 1001, 1);
    QCOMPARE(captions.collect, pages::collectCaption(true));
    QCOMPARE(captions.notes, pages::notesCaption(true));
    QCOMPARE(store.loadNote(1001), QStringLiteral("旧笔记：胰岛素"));
    // The latest practice row joins USER_ANSWER and IF_RIGHT into one string. "A1" is the answer A
    // with IF_RIGHT 1, carried over from the old question.
    QCOMPARE(m_data->db()
                 .scalar(QStringLiteral("select USER_ANSWER || IF_RIGHT from tbl_practice_latest where LEVEL_TYPE = 1 "
                                        "and LEVEL_ID = 1001"))
                 .toString(),
             QStringLiteral("A1"));
}

void TestRecordsAsideWindow::discard_asksFirst_thenRemovesThatQuestionOnly() {
    openAndPickTarget();
    if (QTest::currentTestFailed()) return;
    auto* discard = m_window->findChild<QPushButton*>(QStringLiteral("btnAsideDiscard"));
    auto* aside = m_window->findChild<QTreeWidget*>(QStringLiteral("tvAsideQuestions"));
    // The message list is cleared so that index 0 is the discard confirmation. The answers are
    // taken in the order the questions are asked, so the first one gets Cancel.
    m_hooks.messages.clear();
    m_hooks.answers = {kAnswerCancel};
    QTest::mouseClick(discard, Qt::LeftButton);
    QCOMPARE(m_hooks.messages.size(), 1);
    QCOMPARE(m_hooks.messages[0].first, MessageKind::OkCancel);
    QVERIFY2(m_hooks.messages[0].second.startsWith(QStringLiteral("确定删除这道原题目的 9 条学习记录")),
             qPrintable(m_hooks.messages[0].second));
    // After Cancel, neither the window's list nor the stored records change.
    QCOMPARE(aside->topLevelItemCount(), 2);
    QCOMPARE(RecordsAside(m_data->db()).questionCount(), 2);

    m_hooks.answers = {kAnswerOk};
    QTest::mouseClick(discard, Qt::LeftButton);
    QCOMPARE(aside->topLevelItemCount(), 1);
    // The one question left aside is kAside1101, so only the selected question's records were
    // removed.
    QVERIFY(RecordsAside(m_data->db()).questions().front().key == test::kAside1101);
    // Discarding removes records and attaches none, so question 1001 gets no collection row.
    QCOMPARE(RecordStore(m_data->db()).countRecords(Collection, 1001, 1), 0);
}

void TestRecordsAsideWindow::attachOnFullDisk_toldInChinese_recordsStayAside() {
    openAndPickTarget();
    if (QTest::currentTestFailed()) return;
    // From here on the fault layer makes writes fail. fired() then confirms that the attachment
    // actually reached it.
    FaultVfs::arm(1, FaultVfs::Mode::FromThenOn);
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnAsideAttach")), Qt::LeftButton);
    QVERIFY(FaultVfs::fired());
    // Disarmed before any checks, so the reads and the retry below run on a working disk.
    FaultVfs::disarm();
    // Exactly one error is shown for the failed attachment, and it opens with the message about
    // insufficient disk space.
    QCOMPARE(m_hooks.errors.size(), 1);
    QVERIFY2(m_hooks.errors[0].startsWith(QStringLiteral("磁盘空间不足")), qPrintable(m_hooks.errors[0]));
    m_hooks.errors.clear();  // read
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("lblAsideStatus"))->text(),
             QStringLiteral("没有对应成功，这些记录仍保存在这里。"));

    // Nothing was lost and nothing reached the question; the attachment goes through once the disk has room.
    Database& db = m_data->db();
    // All kAsideRowsOf1003 rows of the old question are still aside. The failed attachment moved
    // none of them and removed none.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_records_aside where OLD_LEVEL_ID = 1003")).toInt(),
             test::kAsideRowsOf1003);
    QCOMPARE(RecordStore(db).countRecords(Collection, 1001, 1), 0);
    // SQLite's integrity_check answers "ok" only when the file is undamaged, so the failed write
    // left the database consistent.
    QCOMPARE(db.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    auto* aside = m_window->findChild<QTreeWidget*>(QStringLiteral("tvAsideQuestions"));
    QCOMPARE(aside->topLevelItemCount(), 2);
    // Selects the old question again and repeats the search and the choice of target before
    // Attach. With the disk back, 1001 gets one collection row and one question is left aside.
    aside->setCurrentItem(rowTexted(aside, QStringLiteral("胰岛素的作用")));
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnAsideSearch")), Qt::LeftButton);
    auto* targets = m_window->findChild<QTreeWidget*>(QStringLiteral("tvAsideTargets"));
    targets->setCurrentItem(targets->topLevelItem(0));
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnAsideAttach")), Qt::LeftButton);
    QCOMPARE(RecordStore(db).countRecords(Collection, 1001, 1), 1);
    QCOMPARE(aside->topLevelItemCount(), 1);
}

void TestRecordsAsideWindow::toldAtStart_yesOpensWindowOverTheMainWindow_data() {
    // Each row gives the Ok or Cancel answers to the two startup questions, in the order they are
    // asked.
    QTest::addColumn<int>("corrections");  // the answer to the question about the corrected questions, asked first
    QTest::addColumn<int>("aside");        // the answer to the question about the records set aside
    QTest::addColumn<int>("tab");          // the tab the window opens on (-1: it stays closed)
    QTest::newRow("yes to the records aside") << int(kAnswerCancel) << int(kAnswerOk) << 0;
    QTest::newRow("yes to the corrected questions") << int(kAnswerOk) << int(kAnswerCancel) << 1;
    QTest::newRow("no to both") << int(kAnswerCancel) << int(kAnswerCancel) << -1;
}

void TestRecordsAsideWindow::toldAtStart_yesOpensWindowOverTheMainWindow() {
    QFETCH(int, corrections);
    QFETCH(int, aside);
    QFETCH(int, tab);
    // A correction of question 1002 is added so that both startup questions, on corrections and on
    // records aside, are asked.
    m_data->db().exec(
        QStringLiteral("insert into tbl_question_corrections (LEVEL_TYPE, LEVEL_ID, OLD_TEXT, OLD_KEY, NEW_KEY, "
                       "VERDICTS_CHANGED, CORRECTED_AT) values (1, 1002, '青霉素的作用', 'B', 'A', 1, 1)"));
    // The expected texts are built while the untold counts are still nonzero, before the program
    // is started and tells them.
    const QStringList expected{correctionsQuestion(untoldCorrections(m_data->db())),
                               recordsAsideQuestion(untoldRecordsAside(m_data->db()))};
    // Closes the fixture's data so that Startup opens the bank in m_folder itself, as the program
    // does.
    m_data.reset();
    m_hooks.messages.clear();
    m_hooks.answers = {corrections, aside};
    Startup program(m_folder);
    program.createAll();
    program.showSplash();
    MainWindow* main = program.mainWindow();
    QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), 6000);
    // Stops the update check's timer so that it cannot fire during the rest of the test.
    main->updateCheck()->timer()->stop();
    // The window already exists as a child of the main window even when it is never shown, as in
    // the no-to-both row.
    auto* window = main->findChild<RecordsAsideWindow*>();
    QVERIFY(window);
    // Both questions are asked whatever the answers are. Afterwards both untold counts are 0, so
    // nothing is asked again at the next start.
    QTRY_COMPARE(m_hooks.messages.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(m_hooks.messages[i].first, MessageKind::OkCancel);
        QCOMPARE(m_hooks.messages[i].second, expected[i]);
        QVERIFY(expected[i].endsWith(QStringLiteral("吗？")));
    }
    QCOMPARE(untoldRecordsAside(program.data().db()), 0);
    QCOMPARE(untoldCorrections(program.data().db()), 0);
    if (tab < 0) {
        // In the no-to-both row, a short wait gives a late show the chance to happen before the
        // window is checked as hidden.
        QTest::qWait(100);
        QVERIFY(!window->isVisible());
    } else {
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->tabs()->currentIndex(), tab);
        // Over the main window, whole on the screen, and within a 1366 × 768 screen with its task bar.
        const QRect frame = window->frameGeometry();
        QVERIFY(frame.width() <= 1366 && frame.height() <= 728);
        QVERIFY2(
            window->screen()->availableGeometry().contains(frame),
            qPrintable(
                QStringLiteral("%1,%2 %3×%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        // Centred on the main window where the screen lets it be.
        const QRect over = main->frameGeometry();
        const QRect area = window->screen()->availableGeometry();
        QVERIFY(over.intersects(frame));
        // Centring is checked only on an axis where the frame does not touch the edges of the
        // available area, because a window pushed against an edge cannot be centred. The 1-pixel
        // tolerance allows for rounding when the sizes differ by an odd number.
        if (frame.left() > area.left() && frame.right() < area.right())
            QVERIFY2(std::abs(frame.center().x() - over.center().x()) <= 1, qPrintable(QString::number(frame.x())));
        if (frame.top() > area.top() && frame.bottom() < area.bottom())
            QVERIFY2(std::abs(frame.center().y() - over.center().y()) <= 1, qPrintable(QString::number(frame.y())));

        window->close();
    }

    // The key of the main window opens it whatever was answered.
    QVERIFY(!window->isVisible());
    // The main window must be active for Ctrl+Shift+R to reach it.
    QApplication::setActiveWindow(main);
    QTRY_VERIFY(main->isActiveWindow());
    QTest::keyClick(main, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(window->isVisible());
    window->close();
    main->close();
}

void TestRecordsAsideWindow::correctedQuestions_listedWithKeysAndVerdicts() {
    // The old text carries HTML tags, the keys change from B to A, and 3 verdicts changed.
    m_data->db().exec(
        QStringLiteral("insert into tbl_question_corrections (LEVEL_TYPE, LEVEL_ID, OLD_TEXT, OLD_KEY, NEW_KEY, "
                       "VERDICTS_CHANGED, CORRECTED_AT) values (1, 1001, '<p>阿司匹林的<b>主要</b>作用</p>', 'B', 'A', "
                       "3, 1700000000000)"));
    m_window = std::make_unique<RecordsAsideWindow>(*m_data);
    m_window->present();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->tabs()->tabText(1), QStringLiteral("已更正的题目（1 题）"));
    auto* list = m_window->findChild<QTreeWidget*>(QStringLiteral("tvCorrectedQuestions"));
    QCOMPARE(list->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = list->topLevelItem(0);
    // Tags in the old text turn into spaces between words, while the outer tags leave nothing. The
    // columns then give the old key, the new key and the number of verdicts changed.
    QCOMPARE((QStringList{row->text(0), row->text(1), row->text(2), row->text(3)}),
             (QStringList{QStringLiteral("阿司匹林的 主要 作用"), QStringLiteral("B"), QStringLiteral("A"),
                          QStringLiteral("3")}));
    // The tooltip shows the question's current text, which differs from the corrected old text in
    // column 0.
    QVERIFY2(row->toolTip(0).contains(QStringLiteral("阿司匹林的作用")), qPrintable(row->toolTip(0)));
}

EXAMORA_GUI_TEST_MAIN(TestRecordsAsideWindow)
#include "tst_recordsasidewindow.moc"
