// Error feedback: the local report row, the report on a real database server through ODBC (insert, update,
// quotes, server down, a server that never answers) and the question as the feedback window shows it.

#include "TestSupport.h"
#include "base/NetworkState.h"
#include "records/ErrorFeedback.h"
#include "records/FeedbackOutbox.h"
#include "store/BankSchema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTextStream>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace examora;

namespace {

records::FeedbackServer testServer() { return test::feedbackTestServer(); }

QStringList remoteRows(const records::FeedbackServer& server, qint64 id, int kind) {
    return test::feedbackRemoteRows(server, id, kind);
}

records::FeedbackReport report(qint64 id, int kind, QString text, std::initializer_list<int> checked) {
    records::FeedbackReport r;
    r.levelId = id;
    r.levelType = kind;
    r.content = std::move(text);
    for (int i : checked) r.flags[i] = true;
    return r;
}

}  // namespace

// Holds the server's feedback table locked, so that a send blocks on its first statement until release().
class TableLock {
public:
    explicit TableLock(const records::FeedbackServer& server) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("lock"));
        db.setDatabaseName(server.connectionString());
        m_locked = db.open() && db.transaction() &&
                   QSqlQuery(db).exec(QStringLiteral("lock table TBL_ERROR_FEEDBACK in access exclusive mode"));
    }
    ~TableLock() {
        release();
        QSqlDatabase::removeDatabase(QStringLiteral("lock"));
    }
    bool locked() const { return m_locked; }
    void release() {
        if (!m_locked) return;
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("lock"));
        db.rollback();
        db.close();
        m_locked = false;
    }

private:
    bool m_locked = false;
};

// The child process of remote_programEndsDuringSend_exitsCleanly: a send that passes its time limit, then the
// program ends at once.
int sendThenEnd() {
    records::FeedbackServer server = test::feedbackTestServer();
    server.timeoutSeconds = 1;
    const bool sent = records::sendRemoteFeedbackWithin(server, report(4302, 1, QStringLiteral("退出前"), {}), {});
    QTextStream(stdout) << (sent ? "sent" : "failed") << Qt::endl;
    return 0;
}

// The child process of outbox_programEndsDuringSend_reportKept: a background round starts on the bank given, and
// the program ends while the send is held up by the server.
int outboxThenEnd(const QString& bankPath) {
    Database db;
    openBank(db, bankPath);
    records::FeedbackOutbox outbox(db, [] { return test::feedbackTestServer(); });
    outbox.setNetworkProbe([] { return true; });
    outbox.sendPending();
    QTest::qWait(500);
    QTextStream(stdout) << (outbox.sending() ? "sending" : "idle") << Qt::endl;
    return 0;
}

class TestFeedback : public QObject {
    Q_OBJECT
private slots:
    void local_savedAndRestored();
    void remote_insertThenUpdate_textIntact();
    void remote_serverDown_failsClearly();
    void remote_serverNeverAnswers_timeLimitHolds();
    void remote_lateSend_cancelled();
    void remote_programEndsDuringSend_exitsCleanly();
    void outbox_serverDownThenUp_sentOnce();
    void outbox_oneSendPerReport_newerVersionKept();
    void outbox_slowServer_windowKeepsRunning();
    void outbox_serverRestartedDuringSend_sentLater();
    void outbox_programEndsDuringSend_reportKept();
    void questionBody_data();
    void questionBody();
};

void TestFeedback::local_savedAndRestored() {
    QTemporaryDir tmp;
    Database db;
    openBank(db, test::makeEmptyBank(tmp.path()));
    QVERIFY(!records::loadLocalFeedback(db, 7, 1));
    const QString text = QStringLiteral("选项 C 的\"剂量\"写错了 it's '0.5 g' <b>不是</b> 5 g");
    records::saveLocalFeedback(db, report(7, 1, text, {0, 9}));
    auto back = records::loadLocalFeedback(db, 7, 1);
    QVERIFY(back);
    QCOMPARE(back->content, text);
    QCOMPARE(back->flags, report(7, 1, {}, {0, 9}).flags);
    QVERIFY(!records::loadLocalFeedback(db, 7, 3));  // another ItemKind is another report

    records::saveLocalFeedback(db, report(7, 1, QStringLiteral("second"), {4}));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from TBL_ERROR_FEEDBACK")).toInt(), 1);
    QCOMPARE(records::loadLocalFeedback(db, 7, 1)->content, QStringLiteral("second"));
    QCOMPARE(records::loadLocalFeedback(db, 7, 1)->flags, report(7, 1, {}, {4}).flags);
}

void TestFeedback::remote_insertThenUpdate_textIntact() {
    const records::FeedbackServer server = testServer();
    QVERIFY2(server.port > 0, "no test server: EXAMORA_PG_STATE not set or unreadable");
    const records::FeedbackOrigin origin{QStringLiteral("医药高级"), QStringLiteral("主管药师（中级）考试宝典"),
                                         QStringLiteral("第一节 药物效应动力学")};
    QString error;
    const QString quoted = QStringLiteral("题干里 'D' 选项的\"单位\"错了; drop table x; -- 𠀀");
    QVERIFY2(records::sendRemoteFeedbackWithin(server, report(4101, 1, quoted, {1, 2}), origin, &error),
             qPrintable(error));
    QCOMPARE(
        remoteRows(server, 4101, 1),
        QStringList{QStringLiteral("医药高级|主管药师（中级）考试宝典|第一节 药物效应动力学|0110000000|") + quoted});

    QVERIFY2(records::sendRemoteFeedbackWithin(server, report(4101, 1, QStringLiteral("改为：图片不显示"), {0}), origin,
                                               &error),
             qPrintable(error));
    QCOMPARE(remoteRows(server, 4101, 1),
             QStringList{QStringLiteral(
                 "医药高级|主管药师（中级）考试宝典|第一节 药物效应动力学|1000000000|改为：图片不显示")});
    QCOMPARE(remoteRows(server, 4101, 2), QStringList());
}

void TestFeedback::remote_serverDown_failsClearly() {
    records::FeedbackServer server = testServer();
    QTcpServer probe;  // a port that nothing listens on
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    server.port = probe.serverPort();
    probe.close();
    QString error;
    QElapsedTimer t;
    t.start();
    QVERIFY(!records::sendRemoteFeedbackWithin(server, report(1, 1, QStringLiteral("x"), {}), {}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(t.elapsed() < 10000);
}

void TestFeedback::remote_serverNeverAnswers_timeLimitHolds() {
    records::FeedbackServer server = testServer();
    // A socket that listens and never accepts: the system completes the connection, nobody ever answers.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 8) == 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    server.port = ntohs(addr.sin_port);
    auto closeSocket = qScopeGuard([fd] { ::close(fd); });
    server.timeoutSeconds = 2;
    QString error;
    QElapsedTimer t;
    t.start();
    QVERIFY(!records::sendRemoteFeedbackWithin(server, report(1, 1, QStringLiteral("x"), {}), {}, &error));
    QVERIFY2(t.elapsed() < 4000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(!error.isEmpty());
}

void TestFeedback::remote_lateSend_cancelled() {
    records::FeedbackServer server = testServer();
    QVERIFY2(server.port > 0, "no test server");
    TableLock lock(server);
    QVERIFY(lock.locked());
    server.timeoutSeconds = 1;
    QString error;
    QVERIFY(!records::sendRemoteFeedbackWithin(server, report(4301, 1, QStringLiteral("迟到"), {}), {}, &error));
    QVERIFY(!error.isEmpty());
    // The server answers only now: the failure already shown stays true.
    lock.release();
    QTest::qWait(1500);
    QCOMPARE(remoteRows(server, 4301, 1), QStringList());
    // The next send goes through as usual.
    server.timeoutSeconds = 10;
    QVERIFY2(records::sendRemoteFeedbackWithin(server, report(4301, 1, QStringLiteral("准时"), {}), {}, &error),
             qPrintable(error));
    QCOMPARE(remoteRows(server, 4301, 1).size(), 1);
}

void TestFeedback::remote_programEndsDuringSend_exitsCleanly() {
    const records::FeedbackServer server = testServer();
    QVERIFY2(server.port > 0, "no test server");
    TableLock lock(server);
    QVERIFY(lock.locked());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("EXAMORA_FEEDBACK_SEND_THEN_END"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(15000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("failed"));
    QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
    lock.release();
    QTest::qWait(500);
    QCOMPARE(remoteRows(server, 4302, 1), QStringList());
}

namespace {

// A bank with the report of question `id` kept locally and waiting to be sent, as a failed send of the window
// an hour ago leaves it (one attempt, due again).
void pendingReport(Database& db, qint64 id, const QString& text) {
    const records::FeedbackReport r = report(id, 1, text, {3});
    records::saveLocalFeedback(db, r);
    records::queueFeedback(db, r, {QStringLiteral("医药高级"), QStringLiteral("宝典"), QStringLiteral("第一章")},
                           QStringLiteral("connection refused"), QDateTime::currentMSecsSinceEpoch() - 3600 * 1000,
                           true);
}

// One background round, waited for with the event loop running; returns {sent, failed}.
QPair<int, int> round(records::FeedbackOutbox& outbox) {
    QSignalSpy finished(&outbox, &records::FeedbackOutbox::roundFinished);
    outbox.sendPending();
    if (finished.isEmpty() && !finished.wait(30000)) return {-1, -1};
    return {finished.first().at(0).toInt(), finished.first().at(1).toInt()};
}

int tries(Database& db, qint64 id) {
    const std::optional<records::PendingFeedback> p = records::pendingFeedback(db, id, 1);
    return p ? p->tries : 0;
}

}  // namespace

// The schedule, on a clock the test moves: a failed attempt puts the next one off (minutes, doubling, up to hours);
// a round without the network tries nothing and costs nothing, so a report queued while offline for a day goes as
// soon as the server answers again; a report failing for days is given up, and says so.
void TestFeedback::outbox_serverDownThenUp_sentOnce() {
    QTemporaryDir tmp;
    Database db;
    openBank(db, test::makeEmptyBank(tmp.path()));
    records::FeedbackServer current = testServer();
    QVERIFY2(current.port > 0, "no test server");
    const records::FeedbackServer up = current;
    QTcpServer probe;  // a port that nothing listens on: the server is down
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    records::FeedbackServer down = current;
    down.port = probe.serverPort();
    probe.close();
    current = down;
    std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    bool network = true;
    records::FeedbackOutbox outbox(db, [&current] { return current; });
    outbox.setClock([&now] { return now; });
    outbox.setNetworkProbe([&network] { return network; });

    pendingReport(db, 4401, QStringLiteral("火车上写的"));
    QCOMPARE(tries(db, 4401), 1);
    QCOMPARE(round(outbox), qMakePair(0, 1));
    QCOMPARE(tries(db, 4401), 2);
    QVERIFY(!records::pendingFeedback(db, 4401, 1)->lastError.isEmpty());
    QCOMPARE(remoteRows(up, 4401, 1), QStringList());
    // Not due before its back-off: four minutes after the second failure.
    QCOMPARE(records::pendingFeedback(db, 4401, 1)->nextTryAtMs, now + 4 * 60 * 1000);
    now += 3 * 60 * 1000;
    QCOMPARE(round(outbox), qMakePair(0, 0));
    QCOMPARE(tries(db, 4401), 2);

    // A day offline: the rounds try nothing and count nothing.
    network = false;
    for (int hour = 0; hour < 24; ++hour) {
        now += 3600 * 1000;
        QCOMPARE(round(outbox), qMakePair(0, 0));
    }
    QCOMPARE(tries(db, 4401), 2);
    QVERIFY(
        records::pendingFeedbackText(*records::pendingFeedback(db, 4401, 1)).contains(QStringLiteral("后台自动重发")));

    // The network and the server are back: the report goes, with the origin of the moment it was made.
    network = true;
    current = up;
    QCOMPARE(round(outbox), qMakePair(1, 0));
    QVERIFY(!records::pendingFeedback(db, 4401, 1));
    QCOMPARE(remoteRows(up, 4401, 1), QStringList{QStringLiteral("医药高级|宝典|第一章|0001000000|火车上写的")});
    QCOMPARE(round(outbox), qMakePair(0, 0));

    // Sent again (an attempt that reached the server unnoticed): still one row on the server.
    pendingReport(db, 4401, QStringLiteral("火车上写的"));
    QCOMPARE(round(outbox), qMakePair(1, 0));
    QCOMPARE(remoteRows(up, 4401, 1).size(), 1);

    // Failing for days with the network up: tried less and less often, then given up, never in silence.
    current = down;
    const records::FeedbackReport failing = report(4402, 1, QStringLiteral("x"), {3});
    records::saveLocalFeedback(db, failing);
    records::queueFeedback(db, failing, {}, QStringLiteral("refused"), now, true);
    QSignalSpy gaveUp(&outbox, &records::FeedbackOutbox::gaveUp);
    const std::int64_t failingFrom = now;
    int rounds = 0;
    while (gaveUp.isEmpty() && rounds < 100) {
        const std::optional<records::PendingFeedback> p = records::pendingFeedback(db, 4402, 1);
        QVERIFY(p && !p->gaveUp);
        QVERIFY(p->nextTryAtMs - now <= 4LL * 3600 * 1000);
        now = std::max(now, p->nextTryAtMs);
        QCOMPARE(round(outbox), qMakePair(0, 1));
        ++rounds;
    }
    QCOMPARE(gaveUp.size(), 1);
    QVERIFY2(now - failingFrom >= records::kFeedbackGiveUpAfterMs - 3600 * 1000,
             qPrintable(QString::number(now - failingFrom)));
    QVERIFY2(rounds > 15 && rounds < 40, qPrintable(QString::number(rounds)));
    const records::PendingFeedback given = *records::pendingFeedback(db, 4402, 1);
    QVERIFY(given.gaveUp);
    QVERIFY(records::pendingFeedbackText(given).contains(QStringLiteral("不再自动重发")));
    now += 24 * 3600 * 1000;
    QCOMPARE(round(outbox), qMakePair(0, 0));
    // Made again in the window, it is sent again.
    current = up;
    const records::FeedbackReport again = report(4402, 1, QStringLiteral("x"), {3});
    records::queueFeedback(db, again, {}, QStringLiteral("refused"), now, true);
    const records::PendingFeedback afresh = *records::pendingFeedback(db, 4402, 1);
    QVERIFY(!afresh.gaveUp);
    QCOMPARE(afresh.tries, 1);
    QCOMPARE(round(outbox), qMakePair(0, 0));  // its first back-off
    now += records::feedbackRetryDelayMs(1);
    QCOMPARE(round(outbox), qMakePair(1, 0));
}

// One send per report at a time, and a newer version made while one is on its way is kept.
void TestFeedback::outbox_oneSendPerReport_newerVersionKept() {
    QTemporaryDir tmp;
    Database db;
    openBank(db, test::makeEmptyBank(tmp.path()));
    const records::FeedbackServer server = testServer();
    QVERIFY2(server.port > 0, "no test server");
    records::FeedbackOutbox outbox(db, [&server] { return server; });
    pendingReport(db, 4406, QStringLiteral("第一版"));

    // The window is sending it: the round leaves it alone and counts nothing.
    QVERIFY(records::claimFeedbackSend(4406, 1));
    QVERIFY(!records::claimFeedbackSend(4406, 1));
    QCOMPARE(round(outbox), qMakePair(0, 0));
    QCOMPARE(tries(db, 4406), 1);
    records::releaseFeedbackSend(4406, 1);

    // The round sends the first version; meanwhile the candidate makes a second one, which fails in the window.
    QSignalSpy finished(&outbox, &records::FeedbackOutbox::roundFinished);
    outbox.sendPending();
    QVERIFY(outbox.sending());
    QVERIFY(records::feedbackSendUnderWay(4406, 1));
    const records::FeedbackReport second = report(4406, 1, QStringLiteral("第二版"), {5});
    records::saveLocalFeedback(db, second);
    records::queueFeedback(db, second, {}, QStringLiteral("refused"), QDateTime::currentMSecsSinceEpoch() - 3600 * 1000,
                           true);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().at(0).toInt(), 1);
    QVERIFY(!records::feedbackSendUnderWay(4406, 1));
    // The second version is still pending and goes with the next round.
    const std::optional<records::PendingFeedback> kept = records::pendingFeedback(db, 4406, 1);
    QVERIFY(kept);
    QCOMPARE(kept->revision, 2);
    QCOMPARE(round(outbox), qMakePair(1, 0));
    QVERIFY(!records::pendingFeedback(db, 4406, 1));
    QCOMPARE(remoteRows(server, 4406, 1).size(), 1);
    QVERIFY(remoteRows(server, 4406, 1).first().endsWith(QStringLiteral("第二版")));
}

void TestFeedback::outbox_slowServer_windowKeepsRunning() {
    QTemporaryDir tmp;
    Database db;
    openBank(db, test::makeEmptyBank(tmp.path()));
    records::FeedbackServer server = testServer();
    QVERIFY2(server.port > 0, "no test server");
    server.timeoutSeconds = 2;
    records::FeedbackOutbox outbox(db, [&server] { return server; });
    pendingReport(db, 4403, QStringLiteral("慢"));
    {
        TableLock lock(server);
        QVERIFY(lock.locked());
        // The send waits on the server; the program's own timers keep running meanwhile.
        int ticks = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&ticks] { ++ticks; });
        beat.start(20);
        QElapsedTimer t;
        t.start();
        outbox.sendPending();
        QVERIFY(outbox.sending());
        QSignalSpy finished(&outbox, &records::FeedbackOutbox::roundFinished);
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.first().at(1).toInt(), 1);
        QVERIFY2(ticks > t.elapsed() / 20 / 3,
                 qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(t.elapsed())));
        QCOMPARE(tries(db, 4403), 2);
    }
    // The attempt that ran out of time was rolled back; the next one, once due, sends the report once.
    QTest::qWait(500);
    QCOMPARE(remoteRows(server, 4403, 1), QStringList());
    outbox.setClock([] { return QDateTime::currentMSecsSinceEpoch() + 3600 * 1000; });
    QCOMPARE(round(outbox), qMakePair(1, 0));
    QCOMPARE(remoteRows(server, 4403, 1).size(), 1);
}

void TestFeedback::outbox_serverRestartedDuringSend_sentLater() {
    QTemporaryDir tmp;
    Database db;
    openBank(db, test::makeEmptyBank(tmp.path()));
    const records::FeedbackServer server = testServer();
    QVERIFY2(server.port > 0, "no test server");
    records::FeedbackOutbox outbox(db, [&server] { return server; });
    pendingReport(db, 4404, QStringLiteral("重启"));
    QSignalSpy finished(&outbox, &records::FeedbackOutbox::roundFinished);
    {
        TableLock lock(server);
        QVERIFY(lock.locked());
        outbox.sendPending();
        QTest::qWait(300);
        QVERIFY(outbox.sending());
        // The server goes down under the send and comes back.
        QCOMPARE(QProcess::execute(QStringLiteral(EXAMORA_SOURCE_DIR "/tests/records/pgserver.sh"),
                                   {QStringLiteral("restart"), qEnvironmentVariable("EXAMORA_PG_STATE")}),
                 0);
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.first().at(1).toInt(), 1);
    }
    QCOMPARE(tries(db, 4404), 2);
    outbox.setClock([] { return QDateTime::currentMSecsSinceEpoch() + 3600 * 1000; });
    QCOMPARE(round(outbox), qMakePair(1, 0));
    QCOMPARE(remoteRows(server, 4404, 1).size(), 1);
}

void TestFeedback::outbox_programEndsDuringSend_reportKept() {
    QTemporaryDir tmp;
    const QString bank = test::makeEmptyBank(tmp.path());
    const records::FeedbackServer server = testServer();
    QVERIFY2(server.port > 0, "no test server");
    {
        Database db;
        openBank(db, bank);
        pendingReport(db, 4405, QStringLiteral("关机"));
    }
    TableLock lock(server);
    QVERIFY(lock.locked());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("EXAMORA_OUTBOX_THEN_END"), bank);
    child.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(15000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("sending"));
    QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
    lock.release();
    QTest::qWait(500);
    // The cancelled send never reached the server; the report is still pending and goes in the next run.
    QCOMPARE(remoteRows(server, 4405, 1), QStringList());
    Database db;
    openBank(db, bank);
    QCOMPARE(tries(db, 4405), 1);
    records::FeedbackOutbox outbox(db, [&server] { return server; });
    QCOMPARE(round(outbox), qMakePair(1, 0));
    QCOMPARE(remoteRows(server, 4405, 1).size(), 1);
}

void TestFeedback::questionBody_data() {
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("body");
    const QString span = QStringLiteral(
        "<span id=problem_%1><p>%2、&nbsp&nbsp%3</p><div  style=\"DISPLAY: none\" value=\"error\" "
        "id=\"result_%1\"></div></span>");
    QTest::newRow("single choice") << 1LL << 1
                                   << span.arg(1).arg(1).arg(QStringLiteral("题一")) +
                                          QStringLiteral(
                                              "<input  style=\"cursor:hand;\"  name=\"answer_1\"  "
                                              "id=\"answer_select_1\" type=\"radio\" value=\"A\" />A、甲</br></br>"
                                              "<input  style=\"cursor:hand;\"  name=\"answer_1\"  "
                                              "id=\"answer_select_2\" type=\"radio\" value=\"B\" />B、乙</br></br>");
    QTest::newRow("shared stem, form 0")
        << 11LL << 3
        << QStringLiteral("<p>题干</p>") + span.arg(11).arg(1).arg(QStringLiteral("小题")) +
               QStringLiteral(
                   "<input  style=\"cursor:hand;\" name=\"answer_11\"  id=\"answer_select_3\" type=\"radio\" "
                   "value=\"A\" />A、丙</br></br>");
    QTest::newRow("case, form 1") << 21LL << 3
                                  << QStringLiteral("<p>病例</p>") + span.arg(21).arg(1).arg(QStringLiteral("问")) +
                                         QStringLiteral(
                                             "<input  style=\"cursor:hand;\" name=\"answer_21\"  "
                                             "id=\"answer_select_4\" type=\"checkbox\" value=\"A\" />A、丁</br></br>");
    QTest::newRow("exercise multiple")
        << 31LL << 4
        << span.arg(31).arg(1).arg(QStringLiteral("多选")) +
               QStringLiteral(
                   "<input  style=\"cursor:hand;\"  name=\"answer_31\"  id=\"answer_select_5\" type=\"checkbox\" "
                   "value=\"A\" />A、戊</br></br>");
    QTest::newRow("exercise subjective: empty") << 32LL << 4 << QString();
    QTest::newRow("subjective: question alone")
        << 41LL << 6 << QStringLiteral("<p>论述题干</p>") + span.arg(41).arg(1).arg(QStringLiteral("简述"));
    QTest::newRow("missing question") << 999LL << 1 << QString();
}

void TestFeedback::questionBody() {
    QFETCH(qint64, id);
    QFETCH(int, kind);
    QFETCH(QString, body);
    QTemporaryDir tmp;
    Database db;
    openBank(db, test::makeEmptyBank(tmp.path()));
    db.exec(QStringLiteral(R"(
        insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE) values (1, 5, 1, '题一');
        insert into ICOM_RADIO_QUESTION_TABLE values (2, 1, 'B', '乙', 0), (1, 1, 'A', '甲', 1);
        insert into ICOM_ALL_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, UPPER_LEVEL_ID, level_type) values
          (10, 6, 1, '题干', -1, 0), (11, 6, 1, '小题', 10, 0), (20, 6, 2, '病例', -1, 1), (21, 6, 1, '问', 20, 1);
        insert into ICOM_ALL_QUESTION_TABLE values (3, 11, 'A', '丙', 1), (4, 21, 'A', '丁', 1);
        insert into ICOM_EXERCISE_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, UPPER_LEVEL_ID, level_type) values
          (31, 7, 1, '多选', 0, 2), (32, 7, 2, '简答', 0, 6);
        insert into ICOM_EXERCISE_QUESTION_TABLE values (5, 31, 'A', '戊', 1);
        insert into ICOM_MAIN_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, UPPER_LEVEL_ID) values
          (40, 8, 1, '论述题干', -1), (41, 8, 1, '简述', 40);
    )"));
    QCOMPARE(records::feedbackQuestionBody(db, id, kind), body);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The machine's own network does not decide these tests: the feedback server is on loopback.
    base::setNetworkProbe([] { return true; });
    if (qEnvironmentVariableIsSet("EXAMORA_FEEDBACK_SEND_THEN_END")) return sendThenEnd();
    if (qEnvironmentVariableIsSet("EXAMORA_OUTBOX_THEN_END"))
        return outboxThenEnd(qEnvironmentVariable("EXAMORA_OUTBOX_THEN_END"));
    TestFeedback test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_feedback.moc"
