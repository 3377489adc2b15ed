// The real program as a process: one copy at a time, a lock that dies with its process, and every file found
// in the application folder whatever the working directory.

#include "TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>

class TestProcess : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondCopy_endsSilently_lockDiesWithProcess();
    void otherWorkingDirectory_usesAppFolder();

private:
    // Starts the program from `folder`; waits until it has opened its bank (and so holds its lock).
    QProcess* start(const QString& workDir);
    static bool waitForText(QProcess* p, const QByteArray& text, int ms = 20000);

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_app;
    QList<QProcess*> m_procs;
};

void TestProcess::init() {
    m_tmp = std::make_unique<QTemporaryDir>();
    m_app = examora::test::makeAppFolder(*m_tmp, examora::test::sampleBank());
    QVERIFY(QFile::copy(QStringLiteral(EXAMORA_APP_EXE), m_app + QStringLiteral("examora")));
    QFile(m_app + QStringLiteral("examora")).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    QDir().mkpath(m_tmp->path() + QStringLiteral("/locks"));
}

void TestProcess::cleanup() {
    for (QProcess* p : m_procs) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_procs.clear();
}

bool TestProcess::waitForText(QProcess* p, const QByteArray& text, int ms) {
    QElapsedTimer t;
    t.start();
    QByteArray seen;
    while (t.elapsed() < ms) {
        p->waitForReadyRead(200);
        seen += p->readAllStandardError();
        if (seen.contains(text)) return true;
        if (p->state() == QProcess::NotRunning) break;
    }
    qWarning() << "did not see" << text << "in" << seen;
    return false;
}

QProcess* TestProcess::start(const QString& workDir) {
    auto* p = new QProcess;
    m_procs << p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), m_tmp->path() + QStringLiteral("/locks"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("examora.*.info=true"));
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(workDir);
    p->start(m_app + QStringLiteral("examora"), {});
    return p->waitForStarted() ? p : nullptr;
}

void TestProcess::secondCopy_endsSilently_lockDiesWithProcess() {
    QProcess* first = start(m_app);
    QVERIFY(first);
    QVERIFY(waitForText(first, "opened bank"));
    const QStringList logsBefore = QDir(m_app + QStringLiteral("log")).entryList(QDir::Files);

    QProcess* second = start(m_app);
    QVERIFY(second);
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(second->readAllStandardError(), QByteArray());  // it did not even open the bank
    QCOMPARE(QDir(m_app + QStringLiteral("log")).entryList(QDir::Files), logsBefore);
    QCOMPARE(first->state(), QProcess::Running);

    // A crash of the first copy must not leave the next start locked out.
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(5000));
    QProcess* third = start(m_app);
    QVERIFY(third);
    QVERIFY(waitForText(third, "opened bank"));
    QCOMPARE(third->state(), QProcess::Running);
}

void TestProcess::otherWorkingDirectory_usesAppFolder() {
    // No splash picture in this application folder: the failure is logged there, not in the working directory.
    const QString elsewhere = m_tmp->path() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere + QStringLiteral("/data"));
    QDir().mkpath(elsewhere + QStringLiteral("/Images"));
    QFile decoy(elsewhere + QStringLiteral("/data/Ql_Data.db3"));
    QVERIFY(decoy.open(QIODevice::WriteOnly));
    decoy.write("decoy");
    decoy.close();
    QVERIFY(!QFile::exists(m_app + QStringLiteral("Images/Splash.jpg")));

    QProcess* p = start(elsewhere);
    QVERIFY(p);
    QVERIFY(waitForText(p, QDir::toNativeSeparators(m_app + QStringLiteral("data/Ql_Data.db3")).toUtf8()));
    const QString log = m_app + QStringLiteral("log/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                        QStringLiteral("Log.txt");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 10000);
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().endsWith("  Load Image\\Splash.png failed!\r\n"));
    QVERIFY(!QDir(elsewhere + QStringLiteral("/log")).exists());
}

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
