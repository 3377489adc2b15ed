// The notes and error-feedback windows as either opener uses them (question id, ItemKind, chapter), with the real
// page engine and, for the remote report, the tests' own database server on loopback.

#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "base/AppValues.h"
#include "base/Log.h"
#include "base/NetworkState.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PictureButton.h"
#include "browser/ui/PageView.h"
#include "records/FeedbackOutbox.h"
#include "records/ui/FeedbackWindow.h"
#include "records/ui/NotesWindow.h"
#include "store/DataModule.h"
#include "store/RecordStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTcpServer>

using namespace examora;
using namespace examora::ui;

namespace {

// Waits for the page to load, then returns its visible text. The result is empty if the evaluation
// gives nothing.
QString bodyText(browser::PageView* view) {
    view->waitForLoaded();
    return view->evaluate(QStringLiteral("document.body.innerText")).value_or(QString()).toString();
}

}  // namespace

class TestRecordWindows : public test::GuiTestCase {
    Q_OBJECT
public:
    TestRecordWindows() : GuiTestCase(test::Opens::Bank, test::Pictures::All) {}

private slots:
    void init();
    void cleanup();

    void notes_eachKind_pageAndSavedUnderChapter_data();
    void notes_eachKind_pageAndSavedUnderChapter();
    void feedback_serverUp_insertThenUpdate_restoredNextTime();
    void feedback_serverDown_failsKeepsLocalRow_busyMeanwhile();
    void feedback_serverDown_pendingShown_sentInBackground();
    void feedback_cancel_storesNothing();
    void feedback_subjectiveAndMatching_questionWithoutOptions_data();
    void feedback_subjectiveAndMatching_questionWithoutOptions();

private:
    // The first question of a chapter, a group's stem left out; `filter` narrows further.
    std::int64_t firstItem(const QString& table, std::int64_t treeId, const QString& filter = QString());
    // Shows the window modally as an opener does; `act` runs once it is up.
    template <typename W, typename F>
    void runModal(W* window, F act);
};

// The product and chapter titles set here reappear in the rows the feedback tests read back from
// the server.
void TestRecordWindows::init() {
    startWindowTest();
    FeedbackWindow::setServer(test::feedbackTestServer());
    base::appValues().productTitle = QStringLiteral("主管药师（中级）考试宝典");
    base::appValues().currentChapterTitle = QStringLiteral("第一节 药物的结构、性质与稳定性");
}

void TestRecordWindows::cleanup() {
    // Drops the server set in init or by a test, so the next test starts from init's setting.
    FeedbackWindow::setServer(std::nullopt);
    endWindowTest();
}

std::int64_t TestRecordWindows::firstItem(const QString& table, std::int64_t treeId, const QString& filter) {
    // Only the single and multiple choice tables hold no groups. In the others, rows with
    // UPPER_LEVEL_ID -1 are left out, while NULL is taken as 0 and kept. `filter` is inserted
    // verbatim, and the lowest LEVEL_CODE, then LEVEL_ID, wins.
    const bool grouped =
        table != QLatin1String("ICOM_RADIO_LEVEL_TABLE") && table != QLatin1String("ICOM_CHECK_LEVEL_TABLE");
    return m_data->db()
        .scalar(QStringLiteral("select LEVEL_ID from %1 where TREE_ID=? %2 %3 order by LEVEL_CODE, LEVEL_ID limit 1")
                    .arg(table, grouped ? QStringLiteral("and coalesce(UPPER_LEVEL_ID, 0)<>-1") : QString(), filter),
                treeId)
        .toLongLong();
}

template <typename W, typename F>
void TestRecordWindows::runModal(W* window, F act) {
    // The QPointer turns null once the window is deleted, which the final check waits for.
    QPointer<W> guard(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A zero-delay timer runs `act` only once exec has started its event loop. With the window as
    // context, the timer is dropped if the window goes first.
    QTimer::singleShot(0, window, [window, act] { act(window); });
    window->exec();
    // WA_DeleteOnClose deletes the window after exec returns, through a deferred deletion, so the
    // check waits for it.
    QTRY_VERIFY(!guard);  // freed once closed
}

void TestRecordWindows::notes_eachKind_pageAndSavedUnderChapter_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<std::int64_t>("treeId");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("options");
    // Each row pairs a table with a chapter and the ItemKind the window is opened with. `options`
    // says whether the page must show lettered choices.
    QTest::newRow("single choice") << "ICOM_RADIO_LEVEL_TABLE" << std::int64_t(111) << 1 << "" << true;
    QTest::newRow("multiple choice") << "ICOM_CHECK_LEVEL_TABLE" << std::int64_t(121) << 2 << "" << true;
    QTest::newRow("group member") << "ICOM_ALL_LEVEL_TABLE" << std::int64_t(323) << 3 << "" << true;
    QTest::newRow("exercise, choice") << "ICOM_EXERCISE_LEVEL_TABLE" << std::int64_t(422) << 4
                                      << "and level_type in (1, 2)" << true;
    QTest::newRow("exercise, group member") << "ICOM_EXERCISE_LEVEL_TABLE" << std::int64_t(422) << 4
                                            << "and level_type in (3, 7) and UPPER_LEVEL_ID>0" << true;
    QTest::newRow("matching: no statement, empty page")
        << "ICOM_B_RADIO_LEVEL_TABLE" << std::int64_t(312) << 8 << "" << false;
}

void TestRecordWindows::notes_eachKind_pageAndSavedUnderChapter() {
    QFETCH(QString, table);
    QFETCH(std::int64_t, treeId);
    QFETCH(int, kind);
    QFETCH(QString, filter);
    QFETCH(bool, options);
    const std::int64_t id = firstItem(table, treeId, filter);
    QVERIFY(id > 0);
    // Opened from the record browser: the chapter is the one selected in its tree (here a different one).
    const std::int64_t browserChapter = 311;
    auto* window = new NotesWindow(*m_data, id, kind, browserChapter);
    QCOMPARE(window->size(), QSize(997, 514));
    QCOMPARE(window->windowTitle(), QStringLiteral("笔记"));
    QString page;
    runModal(window, [&](NotesWindow* w) {
        page = bodyText(w->pageView());
        // Quotes and tags are used to show that the note is saved and read back exactly as typed.
        w->memo()->setPlainText(QStringLiteral("'单引号' \"双引号\" <i>标签</i>"));
        w->saveNote();
        w->close();
    });
    // "A、" marks the first lettered option. A matching question, having no statement, shows an
    // empty page.
    QCOMPARE(page.contains(QStringLiteral("A、")), options);
    if (!options) QCOMPARE(page.trimmed(), QString());
    QCOMPARE(m_hooks.messages,
             (QList<QPair<MessageKind, QString>>{{MessageKind::Info, QStringLiteral("笔记保存成功！")}}));
    RecordStore store(m_data->db());
    QCOMPARE(store.loadNote(id), QStringLiteral("'单引号' \"双引号\" <i>标签</i>"));
    QCOMPARE(m_data->db()
                 .scalar(QStringLiteral("select TREE_ID from tbl_collect where FUNCTION_TYPE=2 and LEVEL_ID=?"), id)
                 .toLongLong(),
             browserChapter);
}

void TestRecordWindows::feedback_serverUp_insertThenUpdate_restoredNextTime() {
    const records::FeedbackServer server = test::feedbackTestServer();
    // This test needs the loopback database server. Without its port it fails at once rather than
    // timing out.
    QVERIFY2(server.port > 0, "no test server: EXAMORA_PG_STATE not set or unreadable");
    const std::int64_t id = firstItem(QStringLiteral("ICOM_RADIO_LEVEL_TABLE"), 111);
    const QString text = QStringLiteral("选项 'B' 的\"剂量\"写错了; <b>0.5 g</b>");

    auto* window = new FeedbackWindow(*m_data, id, 1);
    QCOMPARE(window->size(), QSize(997, 514));
    QCOMPARE(window->windowTitle(), QStringLiteral("错题反馈"));
    QString page;
    bool allClear = true;
    runModal(window, [&](FeedbackWindow* w) {
        page = bodyText(w->pageView());
        // A question with no earlier report opens with every category clear and an empty memo.
        for (int i = 0; i < records::FeedbackReport::kCategories; ++i)
            allClear = allClear && !w->category(i)->isChecked();
        allClear = allClear && w->memo()->toPlainText().isEmpty();
        // The flags are one character per category, in index order. Categories 1 and 7 of the 10
        // give 0100000100, the string that appears in the remote row below.
        w->category(1)->setChecked(true);
        w->category(7)->setChecked(true);
        w->memo()->setPlainText(text);
        test::saveShot(w, "feedback_window");
        w->submitReport();
    });
    QVERIFY(allClear);
    QVERIFY(page.contains(QStringLiteral("A、")));
    QVERIFY(!page.contains(QStringLiteral("答案")));  // the question without its answer
    QCOMPARE(m_hooks.messages,
             (QList<QPair<MessageKind, QString>>{{MessageKind::Info, QStringLiteral("错题反馈成功！")}}));
    // The remote row joins a fixed prefix, the product title, the chapter title, the flags and the
    // memo with "|".
    QCOMPARE(
        test::feedbackRemoteRows(server, id, 1),
        QStringList{QStringLiteral("医药高级|主管药师（中级）考试宝典|第一节 药物的结构、性质与稳定性|0100000100|") +
                    text});

    // The next report on the question starts from the saved one and replaces it, locally and remotely.
    bool restored = false;
    runModal(new FeedbackWindow(*m_data, id, 1), [&](FeedbackWindow* w) {
        restored = w->category(1)->isChecked() && w->category(7)->isChecked() && !w->category(0)->isChecked() &&
                   w->memo()->toPlainText() == text;
        w->category(1)->setChecked(false);
        // Clearing 1 and setting 9 leaves 7 and 9, which gives 0000000101 in place of the earlier
        // row.
        w->category(9)->setChecked(true);
        w->memo()->setPlainText(QStringLiteral("重复"));
        w->submitReport();
    });
    QVERIFY(restored);
    QCOMPARE(m_hooks.messages.size(), 2);
    QCOMPARE(m_hooks.messages[1].second, QStringLiteral("错题反馈成功！"));
    QCOMPARE(test::feedbackRemoteRows(server, id, 1),
             QStringList{
                 QStringLiteral("医药高级|主管药师（中级）考试宝典|第一节 药物的结构、性质与稳定性|0000000101|重复")});
    // The second report replaced the local row rather than adding one.
    QCOMPARE(
        m_data->db().scalar(QStringLiteral("select count(*) from TBL_ERROR_FEEDBACK where LEVEL_ID=?"), id).toInt(), 1);
}

void TestRecordWindows::feedback_serverDown_failsKeepsLocalRow_busyMeanwhile() {
    records::FeedbackServer down = test::feedbackTestServer();
    // The port is taken from a listener that is closed at once, so connections to it are refused
    // rather than left hanging.
    QTcpServer probe;  // a port nothing listens on
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    down.port = probe.serverPort();
    probe.close();
    FeedbackWindow::setServer(down);
    const std::int64_t id = firstItem(QStringLiteral("ICOM_CHECK_LEVEL_TABLE"), 121);

    // The window's state at the moment it turns busy. Each field starts at the opposite of the
    // expected value, so a busyChanged that never fires fails the checks.
    struct Seen {
        bool busyCursor = false;
        bool okEnabled = true;
        bool cancelEnabled = true;
        bool closeRefused = false;
    } seen;
    runModal(new FeedbackWindow(*m_data, id, 2), [&](FeedbackWindow* w) {
        connect(w, &FeedbackWindow::busyChanged, w, [&seen, w](bool busy) {
            if (!busy) return;
            seen.busyCursor =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            seen.okEnabled = w->findChild<PictureButton*>(QStringLiteral("SpeedButton1"))->isEnabled();
            seen.cancelEnabled = w->findChild<PictureButton*>(QStringLiteral("SpeedButton2"))->isEnabled();
            // A close asked for while the report is under way is refused.
            QTimer::singleShot(0, w, [&seen, w] {
                if (!w->isBusy()) return;
                w->close();
                seen.closeRefused = w->isVisible();
            });
        });
        w->category(4)->setChecked(true);
        w->memo()->setPlainText(QStringLiteral("错别字"));
        w->submitReport();
    });
    QVERIFY(seen.busyCursor);
    QVERIFY(!seen.okEnabled);
    QVERIFY(!seen.cancelEnabled);
    // The wait cursor is removed once the failed send ends.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(m_hooks.messages,
             (QList<QPair<MessageKind, QString>>{{MessageKind::Info, QStringLiteral("错题反馈失败！")}}));
    // A failed send keeps the report locally with its flag 4 and memo.
    const std::optional<records::FeedbackReport> kept = records::loadLocalFeedback(m_data->db(), id, 2);
    QVERIFY(kept);
    QVERIFY(kept->flags[4]);
    QCOMPARE(kept->content, QStringLiteral("错别字"));
}

void TestRecordWindows::feedback_serverDown_pendingShown_sentInBackground() {
    const records::FeedbackServer up = test::feedbackTestServer();
    QVERIFY2(up.port > 0, "no test server");
    records::FeedbackServer down = up;
    QTcpServer probe;  // a port nothing listens on
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    down.port = probe.serverPort();
    probe.close();
    FeedbackWindow::setServer(down);
    const std::int64_t id = firstItem(QStringLiteral("ICOM_RADIO_LEVEL_TABLE"), 111);
    // The network is up (the server is on loopback): the failed send counts as an attempt.
    base::setNetworkProbe([] { return true; });

    bool hiddenAtFirst = false;
    runModal(new FeedbackWindow(*m_data, id, 1), [&](FeedbackWindow* w) {
        // The pending state stays hidden until a report has failed to send.
        hiddenAtFirst = !w->pendingState()->isVisible();
        w->category(2)->setChecked(true);
        w->memo()->setPlainText(QStringLiteral("断网时写的"));
        w->submitReport();
    });
    QVERIFY(hiddenAtFirst);
    QCOMPARE(m_hooks.messageTexts(), QStringList{QStringLiteral("错题反馈失败！")});

    // The window shows that the report waits for the server.
    QString state;
    runModal(new FeedbackWindow(*m_data, id, 1), [&](FeedbackWindow* w) {
        state = w->pendingState()->isVisible() ? w->pendingState()->text() : QString();
        w->cancel();
    });
    QCOMPARE(state, QStringLiteral("此题的反馈尚未发送到服务器（已尝试 1 次），程序会在后台自动重发。"));

    // The program's background round, once the server is up: sent, with the origin of the moment it was made.
    FeedbackWindow::setServer(up);
    // The chapter title changes before the resend, yet the row received still names the first
    // chapter, the one current when the report was written.
    base::appValues().currentChapterTitle = QStringLiteral("另一章");
    // A round once the report's back-off has passed (two minutes after one failed attempt).
    records::FeedbackOutbox outbox(m_data->db(), [] { return FeedbackWindow::server(); });
    // The clock is moved ahead by the back-off for one failed attempt, so this round does not skip
    // the report.
    outbox.setClock([] { return QDateTime::currentMSecsSinceEpoch() + records::feedbackRetryDelayMs(1); });
    outbox.setNetworkProbe([] { return true; });
    QSignalSpy finished(&outbox, &records::FeedbackOutbox::roundFinished);
    outbox.sendPending();
    QVERIFY(finished.wait(30000));
    // The round reports 1, and the remote row carries the flags 0010000000 for category 2.
    QCOMPARE(finished.first().at(0).toInt(), 1);
    QCOMPARE(test::feedbackRemoteRows(up, id, 1),
             QStringList{QStringLiteral(
                 "医药高级|主管药师（中级）考试宝典|第一节 药物的结构、性质与稳定性|0010000000|断网时写的")});
    runModal(new FeedbackWindow(*m_data, id, 1), [&](FeedbackWindow* w) {
        state = w->pendingState()->isVisible() ? w->pendingState()->text() : QString();
        w->cancel();
    });
    // Once the report has been sent, the window shows no pending state.
    QCOMPARE(state, QString());
    // Restores the default probe for the tests that follow.
    base::setNetworkProbe({});
}

void TestRecordWindows::feedback_cancel_storesNothing() {
    const std::int64_t id = firstItem(QStringLiteral("ICOM_RADIO_LEVEL_TABLE"), 111);
    // A category is checked before Cancel, yet nothing is stored and no message is shown.
    runModal(new FeedbackWindow(*m_data, id, 1), [](FeedbackWindow* w) {
        w->category(0)->setChecked(true);
        w->cancel();
    });
    QVERIFY(m_hooks.messages.isEmpty());
    QVERIFY(!records::loadLocalFeedback(m_data->db(), id, 1));
}

void TestRecordWindows::feedback_subjectiveAndMatching_questionWithoutOptions_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<std::int64_t>("treeId");
    QTest::addColumn<int>("kind");
    QTest::newRow("subjective") << "ICOM_MAIN_LEVEL_TABLE" << std::int64_t(222) << 6;
    QTest::newRow("matching") << "ICOM_B_RADIO_LEVEL_TABLE" << std::int64_t(312) << 8;
}

void TestRecordWindows::feedback_subjectiveAndMatching_questionWithoutOptions() {
    QFETCH(QString, table);
    QFETCH(std::int64_t, treeId);
    QFETCH(int, kind);
    const std::int64_t id = firstItem(table, treeId);
    QVERIFY(id > 0);
    const QString question =
        m_data->db().scalar(QStringLiteral("select LEVEL_VALUE from %1 where LEVEL_ID=?").arg(table), id).toString();
    QString page;
    int inputs = -1;
    runModal(new FeedbackWindow(*m_data, id, kind), [&](FeedbackWindow* w) {
        page = bodyText(w->pageView());
        // No input elements means the page offers no options to pick. The page must still show the
        // question, so its visible text is not empty.
        inputs = w->pageView()->evaluate(QStringLiteral("document.getElementsByTagName('input').length"))->toInt();
        w->cancel();
    });
    QCOMPARE(inputs, 0);
    QVERIFY2(!page.trimmed().isEmpty(), qPrintable(question));
}

EXAMORA_GUI_TEST_MAIN(TestRecordWindows)
#include "tst_recordwindows.moc"
