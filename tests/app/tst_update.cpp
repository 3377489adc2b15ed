// The release check against a real HTTP server on loopback: the automatic check after the window shows, the
// manual check, the network state and the updater start.

#include "GuiFixture.h"
#include "GuiTestMain.h"
#include "app/ReleaseCheck.h"
#include "app/ui/UpdateCheck.h"
#include "base/NetworkState.h"
#include "base/ShellConfig.h"
#include "base/ui/Launcher.h"
#include "base/ui/MessageBox.h"

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

using namespace examora;
using namespace examora::ui;

namespace {

// A small HTTP server: every request gets the one configured answer, after an optional delay.
class MarkerServer final : public QObject {
public:
    // The status line sent after "HTTP/1.1 ", for example "404 Not Found"; each line of
    // extraHeaders must end in "\r\n" because it is placed just before the blank line that ends
    // the header.
    QByteArray status = "200 OK";
    QByteArray extraHeaders;
    QByteArray body;
    // Milliseconds between a complete request and its answer; the slow-server test sets 5000 so
    // the client's own time limit ends the fetch first.
    int delayMs = 0;
    // Each request's bytes as received up to the end of its header, in arrival order; the
    // automatic test expects exactly one and checks its request line and Accept header.
    QList<QByteArray> requests;

    MarkerServer() {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Loops until no connection is pending, because one newConnection signal can stand for
            // several accepted sockets.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    m_buffers[s] += s->readAll();
                    // Bytes can arrive in several reads, so the request counts as complete only
                    // once the blank line after the headers is buffered; a request body is not
                    // waited for.
                    if (!m_buffers[s].contains("\r\n\r\n")) return;
                    requests << m_buffers[s];
                    // The socket is the timer's context object, so if the socket is destroyed
                    // before the delay ends, the answer never runs.
                    QTimer::singleShot(delayMs, s, [this, s] { answer(s); });
                });
            }
        });
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    // Content-Length is taken from body, and "Connection: close" together with disconnectFromHost
    // ends the exchange after this single answer.
    void answer(QTcpSocket* s) {
        s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body);
        s->disconnectFromHost();
    }
    QTcpServer m_server;
    // Per-socket receive buffers; entries are never removed during the server's lifetime.
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// Truncate makes a rewrite replace the old contents; a failed open makes QVERIFY return from this
// helper only, so the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// marker("2015-02-26") gives "[File1]\r\nDate=2015-02-26\r\n", the layout readReleaseDate looks
// up.
QByteArray marker(const char* date) { return QByteArray("[File1]\r\nDate=") + date + "\r\n"; }

}  // namespace

class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newerRelease_ordinal_data();
    void newerRelease_ordinal();
    void readReleaseDate_missingFileOrKey();
    void automatic_data();
    void automatic();
    void automatic_slowServer_timeLimit_windowResponsive();
    void automatic_startsOneSecondAfterShow();
    void manual_data();
    void manual();
    void networkState_realProbeAnswers();

private:
    // One temporary directory for the whole test object; init gives each test function and data
    // row its own subfolder inside it.
    QTemporaryDir m_dir;
    QString m_folder;
    test::WindowHooks m_hooks;
};

// Builds the folder from the data tag, spaces made underscores, followed by the function name: tag
// "later day" in "newerRelease_ordinal" gives "<tmp>/later_daynewerRelease_ordinal/", so files
// written by one row are never seen by another.
void TestUpdate::init() {
    m_folder = m_dir.path() + QStringLiteral("/") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') +
               QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral("/");
    QDir().mkpath(m_folder);
    m_hooks.install();
}

// Clears the probe that manual installs, so a faked network answer never carries into the next
// test.
void TestUpdate::cleanup() {
    m_hooks.uninstall();
    base::setNetworkProbe({});
}

void TestUpdate::newerRelease_ordinal_data() {
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("newer");
    // These rows expect a plain ordinal string comparison: "2015-3-01" beats "2015-12-01" because
    // '3' > '1' at index 5, a string extended past a shared prefix is greater, and 'a' (0x61)
    // beats 'B' (0x42).
    QTest::newRow("later day") << "2015-03-10"
                               << "2015-02-26" << true;
    QTest::newRow("earlier") << "2015-02-26"
                             << "2015-03-10" << false;
    QTest::newRow("equal") << "2015-02-26"
                           << "2015-02-26" << false;
    QTest::newRow("prefix is smaller") << "2015-02-26x"
                                       << "2015-02-26" << true;
    QTest::newRow("longer but smaller") << "2015-02-2"
                                        << "2015-02-26" << false;
    QTest::newRow("case matters") << "a"
                                  << "B" << true;
    QTest::newRow("unpadded month, ordinal") << "2015-3-01"
                                             << "2015-12-01" << true;
    QTest::newRow("empty remote") << ""
                                  << "2015-02-26" << false;
}

void TestUpdate::newerRelease_ordinal() {
    QFETCH(QString, remote);
    QFETCH(QString, local);
    QFETCH(bool, newer);
    QCOMPARE(app::isNewerRelease(remote, local), newer);
}

// A missing file, a missing [File1] section or a missing Date key all fall back to the given day
// written as yyyy-MM-dd, here "2015-03-01".
void TestUpdate::readReleaseDate_missingFileOrKey() {
    const QDate today(2015, 3, 1);
    writeFile(m_folder + "a.ini", marker("2015-02-26"));
    writeFile(m_folder + "b.ini", "[File1]\r\nVersion=3\r\n");
    writeFile(m_folder + "c.ini", "[Other]\r\nDate=2014-01-01\r\n");
    QCOMPARE(app::readReleaseDate(m_folder + "a.ini", today), QStringLiteral("2015-02-26"));
    QCOMPARE(app::readReleaseDate(m_folder + "b.ini", today), QStringLiteral("2015-03-01"));
    QCOMPARE(app::readReleaseDate(m_folder + "c.ini", today), QStringLiteral("2015-03-01"));
    QCOMPARE(app::readReleaseDate(m_folder + "none.ini", today), QStringLiteral("2015-03-01"));
}

void TestUpdate::automatic_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<bool>("hasPredate");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("fetched");
    const QByteArray ok = "200 OK";
    QTest::newRow("newer") << ok << QByteArray() << marker("2015-03-10") << true << true << true << true;
    QTest::newRow("equal") << ok << QByteArray() << marker("2015-02-26") << true << true << false << true;
    QTest::newRow("older") << ok << QByteArray() << marker("2015-01-01") << true << true << false << true;
    // With no Date key the remote side becomes today, which is later than the local 2015-02-26, so
    // the update is offered.
    QTest::newRow("no Date key: today") << ok << QByteArray() << QByteArray("[File1]\r\n") << true << true << true
                                        << true;
    // With no predate.ini the local side becomes today, so 2015-03-10 is not newer and only a
    // far-future date like 2999-01-01 is.
    QTest::newRow("no predate.ini: today")
        << ok << QByteArray() << marker("2015-03-10") << true << false << false << true;
    QTest::newRow("no predate.ini, far future")
        << ok << QByteArray() << marker("2999-01-01") << true << false << true << true;
    QTest::newRow("server down") << ok << QByteArray() << marker("2015-03-10") << false << true << false << false;
    QTest::newRow("error status") << QByteArray("500 Internal Server Error") << QByteArray() << marker("2015-03-10")
                                  << true << true << false << false;
    QTest::newRow("not found") << QByteArray("404 Not Found") << QByteArray() << marker("2015-03-10") << true << true
                               << false << false;
    // The 302 is expected to count as a failed fetch: nothing is offered and tmp.ini keeps its old
    // contents.
    QTest::newRow("redirect") << QByteArray("302 Found") << QByteArray("Location: /elsewhere/Predate.ini\r\n")
                              << marker("2015-03-10") << true << true << false << false;
}

void TestUpdate::automatic() {
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, headers);
    QFETCH(QByteArray, body);
    QFETCH(bool, serverUp);
    QFETCH(bool, hasPredate);
    QFETCH(bool, offered);
    QFETCH(bool, fetched);

    if (hasPredate) writeFile(m_folder + "predate.ini", marker("2015-02-26"));
    // Seeds tmp.ini so the final check can tell whether a fetch overwrote it.
    writeFile(m_folder + "tmp.ini", "previous");
    auto server = std::make_unique<MarkerServer>();
    server->status = status;
    server->extraHeaders = headers;
    server->body = body;
    // The URL is captured before the server may be destroyed, so the "server down" row still
    // targets a real, now closed, port.
    const QString url = server->url(QStringLiteral("/zg/Predate.ini"));
    if (!serverUp) server.reset();  // nothing listens at the port any more

    QWidget owner;
    UpdateCheck check(m_folder, &owner);
    check.setUpdateUrl(url);
    // The spy exists before automaticCheck runs, so a finish signal is caught whether it is
    // emitted at once or later.
    QSignalSpy finished(&check, &UpdateCheck::automaticCheckFinished);
    check.automaticCheck();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.at(0).at(0).toBool(), offered);

    if (offered) {
        QCOMPARE(m_hooks.messages,
                 (QList<QPair<MessageKind, QString>>{{MessageKind::System, QStringLiteral("软件需要更新")}}));
        QCOMPARE(m_hooks.launcher.programs, QStringList{m_folder + base::updaterFileName()});
    } else {
        QCOMPARE(m_hooks.messages.size(), 0);
        QCOMPARE(m_hooks.launcher.programs.size(), 0);
    }
    QFile tmp(m_folder + "tmp.ini");
    QVERIFY(tmp.open(QIODevice::ReadOnly));
    // A failed fetch leaves the previous marker in place.
    QCOMPARE(tmp.readAll(), fetched ? body : QByteArray("previous"));
    if (serverUp) {
        QCOMPARE(server->requests.size(), 1);
        QVERIFY(server->requests[0].startsWith("GET /zg/Predate.ini HTTP/1.1\r\n"));
        QVERIFY(server->requests[0].contains("Accept: text/html, */*\r\n"));
    }
}

// A 5000 ms answer delay against a 300 ms limit: the check must end unoffered well under 2000 ms
// while the event loop keeps running.
void TestUpdate::automatic_slowServer_timeLimit_windowResponsive() {
    writeFile(m_folder + "predate.ini", marker("2015-02-26"));
    MarkerServer server;
    server.body = marker("2015-03-10");
    server.delayMs = 5000;
    QWidget owner;
    UpdateCheck check(m_folder, &owner);
    check.setUpdateUrl(server.url(QStringLiteral("/zg/Predate.ini")));
    check.setTimeoutMs(300);
    QSignalSpy finished(&check, &UpdateCheck::automaticCheckFinished);

    // A 20 ms heartbeat; at least 5 ticks during the wait shows the loop was not blocked for about
    // 100 ms or more.
    int ticks = 0;
    QTimer heartbeat;
    connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    heartbeat.start(20);
    QElapsedTimer clock;
    clock.start();
    check.automaticCheck();
    QVERIFY(clock.elapsed() < 100);  // returned at once: the fetch runs in the background
    QVERIFY(finished.wait(3000));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(ticks >= 5);  // the event loop kept running meanwhile
    // No tmp.ini existed beforehand and the timed-out fetch wrote none.
    QVERIFY(!QFile::exists(m_folder + "tmp.ini"));
    QCOMPARE(m_hooks.messages.size(), 0);
}

// Constructing the check configures a one-second single-shot timer but does not start it.
void TestUpdate::automatic_startsOneSecondAfterShow() {
    QWidget owner;
    UpdateCheck check(m_folder, &owner);
    QCOMPARE(check.timer()->interval(), 1000);
    QVERIFY(check.timer()->isSingleShot());
    QVERIFY(!check.timer()->isActive());
}

void TestUpdate::manual_data() {
    QTest::addColumn<bool>("network");
    QTest::addColumn<QByteArray>("fetched");  // empty: no tmp.ini
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("updater");
    QTest::newRow("no network, marker present") << false << marker("2015-03-10") << "请检查网络连接" << false;
    QTest::newRow("no marker yet") << true << QByteArray() << "已经是最新版本" << false;
    QTest::newRow("newer") << true << marker("2015-03-10") << "软件需要更新" << true;
    QTest::newRow("equal") << true << marker("2015-02-26") << "已经是最新版本" << false;
}

// The network answer is faked, no update URL is set, and tmp.ini, when present, is the remote
// marker compared with the local 2015-02-26.
void TestUpdate::manual() {
    QFETCH(bool, network);
    QFETCH(QByteArray, fetched);
    QFETCH(QString, message);
    QFETCH(bool, updater);
    base::setNetworkProbe([network] { return network; });
    writeFile(m_folder + "predate.ini", marker("2015-02-26"));
    if (!fetched.isEmpty()) writeFile(m_folder + "tmp.ini", fetched);
    QWidget owner;
    UpdateCheck check(m_folder, &owner);
    check.manualCheck();
    // Each row expects exactly one message, of Info kind, and no other.
    QCOMPARE(m_hooks.messages, (QList<QPair<MessageKind, QString>>{{MessageKind::Info, message}}));
    QCOMPARE(m_hooks.launcher.programs.size(), updater ? 1 : 0);
}

// Uses the real system probe, so it can only require a consistent answer within 3000 ms, not a
// particular value.
void TestUpdate::networkState_realProbeAnswers() {
    // The system's answer, whichever it is, comes back at once and twice the same.
    QElapsedTimer clock;
    clock.start();
    const bool first = base::networkAvailable();
    QCOMPARE(base::networkAvailable(), first);
    QVERIFY(clock.elapsed() < 3000);
}

EXAMORA_GUI_TEST_MAIN(TestUpdate)

#include "tst_update.moc"
