// The program installed for everyone: `cmake --install` to a prefix only root may write, then used by an ordinary
// user (a user of its own when the test runs as root, else this user with the program folder made read-only).
// The user practises, collects and takes notes, starts again and finds them; a newer shipped bank keeps them.

#include "TestSupport.h"
#include "base/DataFolder.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/ItemFingerprint.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

using namespace examora;

namespace {
const char* const kUser = "examora-user";
}

class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void installed_ordinaryUser_findsRecordsAfterRestart();
    void newShippedBank_userRecordsCarriedOver();
    void writableInstall_nextReleaseInstalledOver_keepsRecords();

private:
    // Installs into a new prefix (or again into the same one); returns the program folder.
    QString install();
    // The next release's shipped bank, as an installer lays it down: question A removed, question B corrected.
    void shipNextRelease(const QString& removed, const QString& corrected);
    // What the user finds after the next release: B's records on B, C's on C, A's set aside.
    void expectCarried(const QByteArray& out, const QStringList& items, const QString& chapter);
    // Runs a program as the user, with the home of this test; returns its exit code and fills stdout.
    int runAsUser(const QString& program, const QStringList& args, QByteArray* out);
    // The lines of a user session's output that start with `key`, without the key.
    static QStringList lines(const QByteArray& out, const char* key);
    // Every file below the folder with its size and time, for a before-and-after comparison.
    static QStringList listing(const QString& folder);
    void setProgramWritable(bool writable);

    bool m_root = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_program;
    QString m_home;
    QString m_session;
};

void TestInstall::initTestCase() {
    m_root = ::geteuid() == 0;
    if (m_root) {
        if (!::getpwnam(kUser)) {
            QCOMPARE(QProcess::execute(
                         QStringLiteral("useradd"),
                         {QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                          QStringLiteral("/usr/sbin/nologin"), QString::fromLatin1(kUser)}),
                     0);
        }
        const passwd* pw = ::getpwnam(kUser);
        QVERIFY(pw);
        m_uid = pw->pw_uid;
        m_gid = pw->pw_gid;
        QVERIFY(m_uid != 0);
    } else {
        m_uid = ::getuid();
        m_gid = ::getgid();
    }
}

void TestInstall::init() {
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    // The user reaches the prefix and the session program through this folder, and writes only their home.
    QFile::setPermissions(m_tmp->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup);
    m_home = m_tmp->path() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(m_home));
    QVERIFY(::chown(QFile::encodeName(m_home).constData(), m_uid, m_gid) == 0);
    m_session = m_tmp->path() + QStringLiteral("/user_session");
    QVERIFY(QFile::copy(QStringLiteral(EXAMORA_USER_SESSION), m_session));
    QFile::setPermissions(m_session, QFile::permissions(m_session) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    m_program = install();
}

void TestInstall::cleanup() {
    if (!m_program.isEmpty()) setProgramWritable(true);
    m_tmp.reset();
    m_program.clear();
}

void TestInstall::setProgramWritable(bool writable) {
    if (m_root) return;  // the program folder belongs to root; the user cannot write it in any case
    QDirIterator it(m_program, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paths{m_program};
    while (it.hasNext()) paths << it.next();
    for (const QString& p : paths) {
        const auto perms = QFile::permissions(p);
        QFile::setPermissions(
            p, writable ? perms | QFileDevice::WriteOwner : perms & ~QFileDevice::WriteOwner & ~QFileDevice::WriteUser);
    }
}

QString TestInstall::install() {
    const QString prefix = m_tmp->path() + QStringLiteral("/prefix");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(EXAMORA_CMAKE),
            {QStringLiteral("--install"), QStringLiteral(EXAMORA_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning() << p.readAll();
        return {};
    }
    m_program = prefix + QStringLiteral("/examora/");
    setProgramWritable(false);
    return m_program;
}

int TestInstall::runAsUser(const QString& program, const QStringList& args, QByteArray* out) {
    QProcess p;
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), m_home);
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), m_home);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_home);
    if (m_root) {
        p.start(QStringLiteral("setpriv"),
                QStringList{QStringLiteral("--reuid=%1").arg(m_uid), QStringLiteral("--regid=%1").arg(m_gid),
                            QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                    args);
    } else {
        p.start(program, args);
    }
    if (!p.waitForFinished(60000)) return -1;
    if (out) *out = p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty()) qWarning() << err;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

QStringList TestInstall::lines(const QByteArray& out, const char* key) {
    QStringList found;
    const QString prefix = QString::fromLatin1(key) + QLatin1Char(' ');
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n')))
        if (line.startsWith(prefix)) found << line.mid(prefix.size());
    return found;
}

QStringList TestInstall::listing(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        out << QStringLiteral("%1 %2 %3").arg(f.filePath()).arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
    }
    out.sort();
    return out;
}

void TestInstall::installed_ordinaryUser_findsRecordsAfterRestart() {
    QVERIFY(!m_program.isEmpty());
    const QStringList before = listing(m_program);
    // One folder per edition: the sample bank is the "zgys" edition.
    const QString data =
        m_home + QStringLiteral("/.local/share/Examora/") + base::editionFolderName(m_program) + QLatin1Char('/');
    QCOMPARE(base::editionFolderName(m_program), QStringLiteral("zgys"));

    QByteArray out;
    QCOMPARE(runAsUser(m_session, {m_program, QStringLiteral("practise")}, &out), 0);
    QCOMPARE(lines(out, "data"), QStringList{data});
    QCOMPARE(lines(out, "action"), QStringList{QString::number(2)});  // the first start copies the shipped bank
    const QStringList items = lines(out, "items").value(0).split(QLatin1Char(' '));
    const QString chapter = lines(out, "chapter").value(0);
    QCOMPARE(items.size(), 3);

    // The user's copy and the log are the user's files, in the user's folder.
    const QFileInfo bank(DataModule::bankPathFor(data));
    QVERIFY(bank.isFile());
    QCOMPARE(bank.ownerId(), m_uid);
    QVERIFY(!QDir(data + QStringLiteral("log")).entryList(QDir::Files).isEmpty());

    // The program itself, started as the user from the installed folder, opens the same copy.
    {
        QProcess app;
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), m_home);
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("examora.*.info=true"));
        env.insert(QStringLiteral("TMPDIR"), m_home);
        app.setProcessEnvironment(env);
        app.setWorkingDirectory(m_home);
        const QString exe = m_program + QStringLiteral("examora");
        if (m_root) {
            app.start(QStringLiteral("setpriv"),
                      {QStringLiteral("--reuid=%1").arg(m_uid), QStringLiteral("--regid=%1").arg(m_gid),
                       QStringLiteral("--clear-groups"), QStringLiteral("--"), exe});
        } else {
            app.start(exe, {});
        }
        QVERIFY(app.waitForStarted());
        QByteArray seen;
        const QByteArray expected = "opened bank " + QDir::toNativeSeparators(bank.filePath()).toUtf8();
        QElapsedTimer t;
        t.start();
        while (!seen.contains(expected) && app.state() != QProcess::NotRunning && t.elapsed() < 30000) {
            app.waitForReadyRead(200);
            seen += app.readAllStandardError();
        }
        app.kill();
        app.waitForFinished(5000);
        QVERIFY2(seen.contains(expected), seen.constData());
    }

    // Started again, the user finds the chapter list, the collections and the notes.
    QCOMPARE(runAsUser(m_session, {m_program, QStringLiteral("report")}, &out), 0);
    QCOMPARE(lines(out, "action"), QStringList{QString::number(1)});
    QVERIFY(lines(out, "chapters").value(0).toInt() > 0);
    const QStringList records = lines(out, "record");
    for (const QString& id : {items[0], items[1]})
        QVERIFY2(records.contains(QStringLiteral("1 %1 %2 ").arg(id, chapter)), qPrintable(records.join(u'|')));
    for (const QString& id : items)
        QVERIFY2(records.contains(QStringLiteral("2 %1 %2 笔记%1").arg(id, chapter)), qPrintable(records.join(u'|')));
    QCOMPARE(records.size(), 5);
    QVERIFY(lines(out, "path").contains(QStringLiteral("1 ") + chapter));

    // Backup and restore work on the user's copy: the records lost after the backup come back from it.
    QCOMPARE(runAsUser(m_session, {m_program, QStringLiteral("maintain")}, &out), 0);
    QCOMPARE(lines(out, "records"), QStringList{QStringLiteral("5")});
    QVERIFY(QFileInfo(lines(out, "backup").value(0)).isFile());

    // Nothing was written to the program folder.
    QCOMPARE(listing(m_program), before);
}

void TestInstall::newShippedBank_userRecordsCarriedOver() {
    QVERIFY(!m_program.isEmpty());
    QByteArray out;
    QCOMPARE(runAsUser(m_session, {m_program, QStringLiteral("practise")}, &out), 0);
    const QStringList items = lines(out, "items").value(0).split(QLatin1Char(' '));
    const QString chapter = lines(out, "chapter").value(0);
    QCOMPARE(items.size(), 3);

    shipNextRelease(items[0], items[1]);

    QCOMPARE(runAsUser(m_session, {m_program, QStringLiteral("report")}, &out), 0);
    expectCarried(out, items, chapter);
    const QString data = lines(out, "data").value(0);
    {
        Database db;
        openBank(db, DataModule::bankPathFor(data), true);
        QVERIFY(db.scalar(QStringLiteral("select LEVEL_VALUE from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = ?"),
                          static_cast<std::int64_t>(items[1].toLongLong()))
                    .toString()
                    .endsWith(QStringLiteral("（已修订）")));
    }
    // How many were set aside is in the user's log; the copy from before is gone once the new one has opened.
    QString log;
    for (const QString& name : QDir(data + QStringLiteral("log")).entryList(QDir::Files)) {
        QFile f(data + QStringLiteral("log/") + name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        log += QString::fromLocal8Bit(f.readAll());
    }
    QVERIFY2(log.contains(QStringLiteral("2 of them set aside")), qPrintable(log));
    QVERIFY(!QFileInfo::exists(data + QStringLiteral("data/Ql_Data.previous.db3")));
}

void TestInstall::shipNextRelease(const QString& removed, const QString& corrected) {
    setProgramWritable(true);
    {
        Database db;
        openBank(db, base::shippedBankPath(m_program));
        db.exec(QStringLiteral("delete from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = %1; delete from "
                               "ICOM_RADIO_QUESTION_TABLE where LEVEL_ID = %1; update ICOM_RADIO_LEVEL_TABLE set "
                               "LEVEL_VALUE = LEVEL_VALUE || '（已修订）' where LEVEL_ID = %2")
                    .arg(removed, corrected));
        // As the bank tool stamps every bank it builds.
        writeBuildId(db);
    }
    setProgramWritable(false);
}

void TestInstall::expectCarried(const QByteArray& out, const QStringList& items, const QString& chapter) {
    QCOMPARE(lines(out, "action"), QStringList{QString::number(3)});
    QCOMPARE(lines(out, "record"), (QStringList{QStringLiteral("1 %1 %2 ").arg(items[1], chapter),
                                                QStringLiteral("2 %1 %2 笔记%1").arg(items[1], chapter),
                                                QStringLiteral("2 %1 %2 笔记%1").arg(items[2], chapter)}));
    QVERIFY(lines(out, "chapters").value(0).toInt() > 0);
}

// Installed where its user may write (a folder of their own, a portable copy): the program folder is the data folder.
// Installing the next release over it lays its bank beside the candidate's, never over it, and the next start carries
// the records into it.
void TestInstall::writableInstall_nextReleaseInstalledOver_keepsRecords() {
    QVERIFY(!m_program.isEmpty());
    const auto handOver = [this] {
        if (m_root)
            QCOMPARE(
                QProcess::execute(QStringLiteral("chown"),
                                  {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(m_uid).arg(m_gid), m_program}),
                0);
        else
            setProgramWritable(true);
    };
    handOver();
    QByteArray out;
    QCOMPARE(runAsUser(m_session, {m_program, QStringLiteral("practise")}, &out), 0);
    QCOMPARE(lines(out, "data"), QStringList{m_program});
    QCOMPARE(lines(out, "action"), QStringList{QString::number(2)});  // the candidate's copy of the shipped bank
    const QStringList items = lines(out, "items").value(0).split(QLatin1Char(' '));
    const QString chapter = lines(out, "chapter").value(0);
    QCOMPARE(items.size(), 3);

    // The same release installed again over it changes nothing the candidate has.
    QCOMPARE(install(), m_program);
    handOver();
    QCOMPARE(runAsUser(m_session, {m_program, QStringLiteral("report")}, &out), 0);
    QCOMPARE(lines(out, "action"), QStringList{QString::number(1)});
    QCOMPARE(lines(out, "record").size(), 5);

    // The next release.
    QCOMPARE(install(), m_program);
    shipNextRelease(items[0], items[1]);
    handOver();
    QCOMPARE(runAsUser(m_session, {m_program, QStringLiteral("report")}, &out), 0);
    expectCarried(out, items, chapter);
    QCOMPARE(lines(out, "data"), QStringList{m_program});
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
