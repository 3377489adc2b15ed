// The data folder and the user's copy of the shipped bank: where the program writes, the first copy, a shipped bank
// that changed (or only looks as if it had), and the copy kept from before an update until the new one has opened.

#include "TestSupport.h"
#include "base/DataFolder.h"
#include "base/Log.h"
#include "store/BankOrigin.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/ItemFingerprint.h"
#include "store/RecordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

#include <sqlite3.h>

#include <unistd.h>

using namespace examora;
using Action = base::UserBankPreparation::Action;

class TestDataFolder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void writableProgramFolder_isTheDataFolder();
    void writableProgramFolder_shippedBankBeside_recordsCarried();
    void bankSaysItsContent_staleStampNeverCarriesAgain();
    void readOnlyProgramFolder_usesUserFolder();
    void firstStart_copiesShippedBank_thenLeavesItAlone();
    void sameContentNewTime_noCarry();
    void newShippedBank_carriesRecords_keepsPreviousUntilOpened();
    void newCopyDoesNotOpen_previousTakesItsPlace();
    void carryStoppedBetweenRenames_previousIsTheBank();
    void shippedUnreadable_nothingHalfMade();
    void editions_neverShareAFolder_usedFolderStays();
    void legacyFolder_movesIntoItsEdition();
    void changedContentSameSizeAndTime_isCarried_data();
    void changedContentSameSizeAndTime_isCarried();
    void busyBankAfterCarry_previousNotPutBack();
    void laterOpenFailure_neverPutsPreviousBack();
    void halfWrittenFiles_removedAtStart();
    void bankAtChinesePath_opens();

private:
    QString userBank() const { return DataModule::bankPathFor(m_user); }
    QString logText() const;
    static QString records(const QString& bank);
    // The shipped bank replaced by one whose question 1003 is gone.
    void shipNewerBank();

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_program;
    QString m_user;
};

void TestDataFolder::init() {
    m_tmp = std::make_unique<QTemporaryDir>();
    m_program = test::makeAppFolder(*m_tmp, test::makeSmallBank(m_tmp->path()));
    m_user = m_tmp->path() + QStringLiteral("/user/");
    base::Log::setFolder(m_user);
}

QString TestDataFolder::logText() const {
    QFile f(base::Log::pathFor(base::Log::now()));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

QString TestDataFolder::records(const QString& bank) {
    Database db;
    openBank(db, bank, true);
    Statement st = db.prepare(QStringLiteral("select FUNCTION_TYPE, LEVEL_ID, notes from tbl_collect order by 1, 2"));
    QStringList out;
    while (st.next()) out << QStringLiteral("%1:%2:%3").arg(st.text(0), st.text(1), st.text(2));
    return out.join(QLatin1Char(' '));
}

void TestDataFolder::shipNewerBank() {
    const QString shipped = DataModule::bankPathFor(m_program);
    Database db;
    openBank(db, shipped);
    db.exec(
        QStringLiteral("delete from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = 1003; update ICOM_RADIO_LEVEL_TABLE "
                       "set LEVEL_VALUE = '青霉素的主要作用' where LEVEL_ID = 1002"));
}

void TestDataFolder::writableProgramFolder_isTheDataFolder() {
    QCOMPARE(base::chooseDataFolder(m_program, m_user), m_program);
    QCOMPARE(base::dataFolderFor(m_program), m_program);
    // Nothing to prepare: the bank is used where it is.
    QCOMPARE(base::prepareUserBank(m_program, m_program).action, Action::None);
    QVERIFY(!QFileInfo::exists(m_user));
}

// A release lays its bank beside the candidate's (data/Ql_Data.shipped.db3) in a program folder that is also the data
// folder: the first start makes the candidate's copy, and the next release's bank, installed over the first, is
// carried into at the next start instead of replacing the records.
void TestDataFolder::writableProgramFolder_shippedBankBeside_recordsCarried() {
    const QString shipped = m_program + QStringLiteral("data/Ql_Data.shipped.db3");
    QVERIFY(QFile::rename(DataModule::bankPathFor(m_program), shipped));
    QCOMPARE(base::shippedBankPath(m_program), shipped);
    QCOMPARE(base::prepareUserBank(m_program, m_program).action, Action::Copied);
    {
        Database db;
        openBank(db, DataModule::bankPathFor(m_program));
        RecordStore(db).saveNote(1002, 1, 100, QStringLiteral("笔记"));
    }
    QCOMPARE(base::prepareUserBank(m_program, m_program).action, Action::Unchanged);
    {
        Database db;
        openBank(db, shipped);
        db.exec(
            QStringLiteral("update ICOM_RADIO_LEVEL_TABLE set LEVEL_VALUE = '青霉素的主要作用' where LEVEL_ID = 1002"));
    }
    QCOMPARE(base::prepareUserBank(m_program, m_program).action, Action::Carried);
    DataModule data(m_program);
    base::openUserBank(data, m_program);
    QCOMPARE(records(DataModule::bankPathFor(m_program)), QStringLiteral("2:1002:笔记"));
    QCOMPARE(data.db().scalar(QStringLiteral("select LEVEL_VALUE from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = 1002")),
             QVariant(QStringLiteral("青霉素的主要作用")));
}

// The candidate's bank says which shipped bank its content is; a stamp left behind by a start stopped between its
// steps cannot make it carry again, nor keep it on old content.
void TestDataFolder::bankSaysItsContent_staleStampNeverCarriesAgain() {
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Copied);
    const QByteArray stamp = [this] {
        QFile f(base::shippedStampPath(m_user));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    shipNewerBank();
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Carried);
    // The stamp of before the carry, as if the start had stopped before writing the new one.
    {
        QFile f(base::shippedStampPath(m_user));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(stamp);
    }
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Unchanged);
    QVERIFY(QFileInfo::exists(base::previousUserBankPath(m_user)));
    DataModule data(m_user);
    base::openUserBank(data, m_user);
    QVERIFY(!QFileInfo::exists(base::previousUserBankPath(m_user)));
}

void TestDataFolder::readOnlyProgramFolder_usesUserFolder() {
    if (::geteuid() == 0) QSKIP("root writes a read-only folder; the install test runs this as an ordinary user");
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(m_program + QStringLiteral("data"), readOnly);
    QCOMPARE(base::chooseDataFolder(m_program, m_user), m_user + QStringLiteral("test/"));
    QFile::setPermissions(m_program + QStringLiteral("data"), readOnly | QFileDevice::WriteOwner);
}

void TestDataFolder::firstStart_copiesShippedBank_thenLeavesItAlone() {
    const QString shipped = DataModule::bankPathFor(m_program);
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Copied);
    // The shipped content, and the word of which shipped bank it is.
    {
        Database a, b;
        openBank(a, shipped, true);
        openBank(b, userBank(), true);
        QCOMPARE(contentDigest(b), contentDigest(a));
        QCOMPARE(readBankOrigin(b), shippedIdentityOf(shipped));
    }
    QCOMPARE(QDir(m_user + QStringLiteral("data")).entryList(QDir::Files),
             (QStringList{QStringLiteral("Ql_Data.db3"), QStringLiteral("Ql_Data.shipped.ini")}));

    // The user works in their copy; the next start keeps it as it is.
    {
        Database db;
        openBank(db, userBank());
        RecordStore(db).addCollection(1001, 1, 100);
    }
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Unchanged);
    QCOMPARE(records(userBank()), QStringLiteral("1:1001:"));
    QCOMPARE(records(shipped), QString());
}

void TestDataFolder::sameContentNewTime_noCarry() {
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Copied);
    const QString shipped = DataModule::bankPathFor(m_program);
    QFile f(shipped);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    f.close();
    {
        Database db;
        openBank(db, userBank());
        RecordStore(db).addCollection(1001, 1, 100);
    }
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Unchanged);
    QVERIFY(!QFileInfo::exists(base::previousUserBankPath(m_user)));
    QCOMPARE(records(userBank()), QStringLiteral("1:1001:"));
    // The time is recorded: the next start does not read the whole bank again.
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Unchanged);
}

void TestDataFolder::newShippedBank_carriesRecords_keepsPreviousUntilOpened() {
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Copied);
    {
        Database db;
        openBank(db, userBank());
        RecordStore store(db);
        store.addCollection(1001, 1, 100);
        store.addCollection(1003, 1, 100);
        store.saveNote(1002, 1, 100, QStringLiteral("笔记：青霉素"));
        store.saveNote(1003, 1, 100, QStringLiteral("笔记：胰岛素"));
    }
    shipNewerBank();

    const auto prepared = base::prepareUserBank(m_program, m_user);
    QCOMPARE(prepared.action, Action::Carried);
    QCOMPARE(prepared.carried.table(QStringLiteral("tbl_collect"))->dropped, qint64(2));
    QCOMPARE(records(userBank()), QStringLiteral("1:1001: 2:1002:笔记：青霉素"));
    {
        Database db;
        openBank(db, userBank(), true);
        QCOMPARE(db.scalar(QStringLiteral("select LEVEL_VALUE from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = 1002"))
                     .toString(),
                 QStringLiteral("青霉素的主要作用"));
    }
    QVERIFY2(logText().contains(QStringLiteral("2 of them set aside")), qPrintable(logText()));
    // The copy from before stays beside the new one until the new one has opened.
    QCOMPARE(records(base::previousUserBankPath(m_user)),
             QStringLiteral("1:1001: 1:1003: 2:1002:笔记：青霉素 2:1003:笔记：胰岛素"));
    DataModule data(m_user);
    base::openUserBank(data, m_user);
    QVERIFY(!QFileInfo::exists(base::previousUserBankPath(m_user)));

    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Unchanged);
}

void TestDataFolder::newCopyDoesNotOpen_previousTakesItsPlace() {
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Copied);
    {
        Database db;
        openBank(db, userBank());
        RecordStore(db).addCollection(1003, 1, 100);
    }
    shipNewerBank();
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Carried);
    QFile broken(userBank());
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write(QByteArray(4096, 'x'));
    broken.close();

    DataModule data(m_user);
    base::openUserBank(data, m_user);
    QVERIFY(data.isOpen());
    QCOMPARE(records(userBank()), QStringLiteral("1:1003:"));
    QVERIFY(!QFileInfo::exists(base::previousUserBankPath(m_user)));
    data.close();
    // The next start tries the update again.
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Carried);
}

void TestDataFolder::carryStoppedBetweenRenames_previousIsTheBank() {
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Copied);
    {
        Database db;
        openBank(db, userBank());
        RecordStore(db).addCollection(1001, 1, 100);
    }
    shipNewerBank();
    QVERIFY(QFile::rename(userBank(), base::previousUserBankPath(m_user)));

    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Carried);
    QCOMPARE(records(userBank()), QStringLiteral("1:1001:"));
}

void TestDataFolder::shippedUnreadable_nothingHalfMade() {
    // A folder where the shipped bank should be: it cannot be read as a file.
    const QString shipped = DataModule::bankPathFor(m_program);
    QVERIFY(QFile::remove(shipped));
    QVERIFY(QDir().mkpath(shipped));
    QVERIFY_THROWS_EXCEPTION(DbError, base::prepareUserBank(m_program, m_user));
    QCOMPARE(QDir(m_user + QStringLiteral("data")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestDataFolder::editions_neverShareAFolder_usedFolderStays() {
    // A second install of another subject: its bank's update folder names another edition.
    QTemporaryDir other;
    const QString otherProgram = test::makeAppFolder(other, test::makeSmallBank(other.path()));
    {
        Database db;
        openBank(db, DataModule::bankPathFor(otherProgram));
        db.exec(QStringLiteral("update kemu set mz = 'yaoshi/zhongji'"));
    }
    QCOMPARE(base::editionFolderName(m_program), QStringLiteral("test"));
    QCOMPARE(base::editionFolderName(otherProgram), QStringLiteral("yaoshi_zhongji"));

    // Both have used their user folder (their program folders were not writable then); now that anyone may write
    // them (a run as administrator), each still uses its own folder, never the other's, never the shipped bank.
    const QString first = m_user + QStringLiteral("test/"), second = m_user + QStringLiteral("yaoshi_zhongji/");
    QCOMPARE(base::prepareUserBank(m_program, first).action, Action::Copied);
    QCOMPARE(base::prepareUserBank(otherProgram, second).action, Action::Copied);
    QCOMPARE(base::chooseDataFolder(m_program, m_user), first);
    QCOMPARE(base::chooseDataFolder(otherProgram, m_user), second);
    // A portable copy of the same edition that never used the user's folder keeps its own.
    QTemporaryDir portable;
    const QString portableProgram = test::makeAppFolder(portable, test::makeSmallBank(portable.path()));
    QCOMPARE(base::chooseDataFolder(portableProgram, m_user), portableProgram);
}

void TestDataFolder::legacyFolder_movesIntoItsEdition() {
    // An earlier release kept one folder for every edition, with the bank right in it.
    QDir().mkpath(m_user + QStringLiteral("data"));
    QVERIFY(QFile::copy(DataModule::bankPathFor(m_program), m_user + QStringLiteral("data/Ql_Data.db3")));
    {
        Database db;
        openBank(db, m_user + QStringLiteral("data/Ql_Data.db3"));
        RecordStore(db).addCollection(1001, 1, 100);
    }
    QSettings old(m_user + QStringLiteral("data/Ql_Data.shipped.ini"), QSettings::IniFormat);
    old.setValue(QStringLiteral("Shipped/Sha256"), QStringLiteral("00"));
    old.sync();
    QDir().mkpath(m_user + QStringLiteral("log"));

    const QString folder = base::chooseDataFolder(m_program, m_user);
    QCOMPARE(folder, m_user + QStringLiteral("test/"));
    QVERIFY(!QFileInfo::exists(m_user + QStringLiteral("data")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("log")));
    QCOMPARE(records(DataModule::bankPathFor(folder)), QStringLiteral("1:1001:"));
}

void TestDataFolder::changedContentSameSizeAndTime_isCarried_data() {
    QTest::addColumn<bool>("buildId");
    QTest::newRow("bank with a build id") << true;
    QTest::newRow("bank without one, hashed") << false;
}

void TestDataFolder::changedContentSameSizeAndTime_isCarried() {
    QFETCH(bool, buildId);
    const QString shipped = DataModule::bankPathFor(m_program);
    if (buildId) {
        Database db;
        openBank(db, shipped);
        writeBuildId(db);
    }
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Copied);
    const QDateTime time = QFileInfo(shipped).lastModified();
    const qint64 size = QFileInfo(shipped).size();
    {
        Database db;
        openBank(db, shipped);
        // Same length of text: the file keeps its size.
        db.exec(
            QStringLiteral("update ICOM_RADIO_LEVEL_TABLE set LEVEL_VALUE = '阿司匹林的用途' where LEVEL_ID = 1001"));
        if (buildId) writeBuildId(db);
    }
    QFile f(shipped);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
    f.close();
    QCOMPARE(QFileInfo(shipped).size(), size);
    QCOMPARE(QFileInfo(shipped).lastModified(), time);

    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Carried);
    Database db;
    openBank(db, userBank(), true);
    QCOMPARE(
        db.scalar(QStringLiteral("select LEVEL_VALUE from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = 1001")).toString(),
        QStringLiteral("阿司匹林的用途"));
}

void TestDataFolder::busyBankAfterCarry_previousNotPutBack() {
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Copied);
    {
        Database db;
        openBank(db, userBank());
        RecordStore(db).addCollection(1001, 1, 100);
    }
    shipNewerBank();
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Carried);
    {
        // Another program holds the new copy.
        Database holder;
        openBank(holder, userBank());
        holder.exec(QStringLiteral("begin exclusive"));
        DataModule data(m_user);
        QVERIFY_THROWS_EXCEPTION(DbError, base::openUserBank(data, m_user));
        holder.exec(QStringLiteral("rollback"));
    }
    // The new copy is still the bank, and at the next open it opens.
    QVERIFY(QFileInfo::exists(base::previousUserBankPath(m_user)));
    DataModule data(m_user);
    base::openUserBank(data, m_user);
    QVERIFY(data.isOpen());
    QVERIFY(!QFileInfo::exists(base::previousUserBankPath(m_user)));
    data.close();
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Unchanged);
}

void TestDataFolder::laterOpenFailure_neverPutsPreviousBack() {
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Copied);
    shipNewerBank();
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Carried);
    {
        DataModule data(m_user);
        base::openUserBank(data, m_user);
    }
    // An older copy of the user's bank lying beside it (say, restored from an old folder) and a bank that then
    // fails to open: the failure is reported, the older copy never replaces the bank.
    QVERIFY(QFile::copy(DataModule::bankPathFor(m_program), base::previousUserBankPath(m_user)));
    QFile broken(userBank());
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write(QByteArray(4096, 'x'));
    broken.close();
    DataModule data(m_user);
    QVERIFY_THROWS_EXCEPTION(DbError, base::openUserBank(data, m_user));
    QCOMPARE(QFileInfo(userBank()).size(), qint64(4096));
}

void TestDataFolder::halfWrittenFiles_removedAtStart() {
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Copied);
    const QString data = m_user + QStringLiteral("data/");
    for (const char* name : {"Ql_Data.db3.a1b2c3.part", "Ql_Data.db3.a1b2c3.part-journal", "Ql_Data.db3.building"}) {
        QFile f(data + QString::fromLatin1(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("half");
    }
    QCOMPARE(base::prepareUserBank(m_program, m_user).action, Action::Unchanged);
    QCOMPARE(QDir(data).entryList(QDir::Files),
             (QStringList{QStringLiteral("Ql_Data.db3"), QStringLiteral("Ql_Data.shipped.ini")}));
}

void TestDataFolder::bankAtChinesePath_opens() {
    const QString folder = m_tmp->path() + QStringLiteral("/用户/张伟/考试 资料/");
    QCOMPARE(base::prepareUserBank(m_program, folder).action, Action::Copied);
    DataModule data(folder);
    base::openUserBank(data, folder);
    QVERIFY(data.isOpen());
    QCOMPARE(data.db().scalar(QStringLiteral("select count(*) from ICOM_RADIO_LEVEL_TABLE")).toInt(), 4);
    // The name the engine was given is the UTF-8 of the path, on every platform.
    QCOMPARE(QString::fromUtf8(sqlite3_db_filename(data.db().handle(), "main")),
             QFileInfo(DataModule::bankPathFor(folder)).absoluteFilePath());
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
