// A disk that fails: every write of the program, with the N-th write or sync failing once or from then on,
// for N = 1, 2, ... until the write goes through. Each failed run must end with a clear error and a bank that
// opens again with its old content; the run that goes through must leave the new content.

#include "FaultVfs.h"
#include "TestSupport.h"
#include "base/DataFolder.h"
#include "exam/AnswerRecorder.h"
#include "exam/PaperAssembler.h"
#include "exam/PaperScorer.h"
#include "maint/BankBackup.h"
#include "records/QuestionSearch.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/DurableFile.h"
#include "store/ItemFingerprint.h"
#include "store/RecordStore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

using namespace examora;
using test::FaultVfs;

namespace {

QByteArray contentHash(Database& db) {
    // SHA-256 over the five tables in rowid order, with 0x1f after each field and 0x1e after each
    // table. A value moved to another field or table changes the hash, while changes to any other
    // table do not.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* table :
         {"tbl_collect", "COLLECT_TREE", "ICOM_Person_Machine", "ICOM_Person_Machine_Answer", "TBL_KNOWLEDGE_SCORE"}) {
        Statement st = db.prepare(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
        while (st.next())
            for (int i = 0; i < st.columnCount(); ++i) hash.addData(QByteArray(st.text(i).toUtf8() + '\x1f'));
        hash.addData("\x1e");
    }
    return hash.result().toHex();
}

// The first single-choice item of the bank and its chapter.
std::pair<qint64, qint64> firstItem(Database& db) {
    // Returns the lowest LEVEL_ID among single-choice items together with its TREE_ID.
    Statement st =
        db.prepare(QStringLiteral("select LEVEL_ID, TREE_ID from ICOM_RADIO_LEVEL_TABLE order by LEVEL_ID limit 1"));
    st.next();
    return {st.int64(0), st.int64(1)};
}

}  // namespace

class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void failingDisk_keepsOldContent_data();
    void failingDisk_keepsOldContent();
    void failingDisk_backupAndRestore_data();
    void failingDisk_backupAndRestore();
    void failingDisk_userBankCopyAndCarry_data();
    void failingDisk_userBankCopyAndCarry();

private:
    // On a memory file system where there is one: the test syncs thousands of times.
    QTemporaryDir m_tmp{QDir(QStringLiteral("/dev/shm")).exists()
                            ? QStringLiteral("/dev/shm/examora-faults-XXXXXX")
                            : QDir::tempPath() + QStringLiteral("/examora-faults-XXXXXX")};
    // The bank prepared once in initTestCase, which every run copies afresh. m_baseHash is its
    // content hash, the state a failed run must leave.
    QString m_base;
    QByteArray m_baseHash;
};

void TestFaults::initTestCase() {
    // The fault file system is installed before any bank is opened in this test.
    FaultVfs::install();
    // A bank with a paper drawn and half answered, so that submission has work to do.
    m_base = m_tmp.filePath(QStringLiteral("base.db3"));
    QVERIFY(QFile::copy(test::sampleBank(), m_base));
    Database db;
    openBank(db, m_base);
    exam::PaperAssembler(db).assemblePaper(exam::TitleLevel::DeputySenior);
    // Positions 1 to 30 are answered, with every third one (3, 6, …, 30) as an error. Position 31
    // is left open for the "answer" operation.
    for (int position = 1; position <= 30; ++position)
        exam::recordAnswer(db, position, position % 3 ? QStringLiteral("right") : QStringLiteral("error"),
                           QStringLiteral("A"));
    m_baseHash = contentHash(db);
}

void TestFaults::failingDisk_keepsOldContent_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("mode");
    // Six operations in two fault modes make twelve rows.
    for (const char* op : {"note", "collect", "answer", "submit", "assemble", "search"}) {
        QTest::addRow("%s, fails once", op) << QString::fromLatin1(op) << int(FaultVfs::Mode::Once);
        QTest::addRow("%s, fails from then on", op) << QString::fromLatin1(op) << int(FaultVfs::Mode::FromThenOn);
    }
}

void TestFaults::failingDisk_keepsOldContent() {
    QFETCH(QString, operation);
    QFETCH(int, mode);
    const QString work = m_tmp.filePath(QStringLiteral("work.db3"));
    auto run = [&](Database& db) {
        const auto [item, chapter] = firstItem(db);
        RecordStore store(db);
        if (operation == QLatin1String("note"))
            store.saveNote(item, 1, chapter, QStringLiteral("笔记 'x' \"y\""));
        else if (operation == QLatin1String("collect"))
            store.addCollection(item, 1, chapter);
        else if (operation == QLatin1String("answer"))
            exam::recordAnswer(db, 31, QStringLiteral("right"), QStringLiteral("B"));
        else if (operation == QLatin1String("submit"))
            exam::scorePaper(db, exam::TitleLevel::DeputySenior);
        else if (operation == QLatin1String("assemble"))
            exam::PaperAssembler(db).assemblePaper(exam::TitleLevel::FullSenior);
        else if (operation == QLatin1String("search")) {
            const auto r = records::QuestionSearch(db).run(QStringLiteral("青霉素"), true, true, true);
            // A failed search reports through its outcome rather than by throwing, so it is turned
            // into a DbError and counted like the other operations.
            if (r.outcome == records::QuestionSearch::Outcome::Failed) throw DbError(r.message);
        }
    };
    bool succeeded = false;
    int failures = 0;
    // The n-th write or sync fails. n grows until a run finishes without the fault firing, which
    // means the operation needed fewer writes, capped at 400 attempts.
    for (int n = 1; n <= 400 && !succeeded; ++n) {
        QFile::remove(work);
        // The rollback journal is removed too, so a journal left by the previous failed run cannot
        // be replayed into the fresh copy.
        QFile::remove(work + QStringLiteral("-journal"));
        QVERIFY(QFile::copy(m_base, work));
        {
            Database db;
            openBank(db, work);
            // Arming after openBank keeps the writes of opening the bank out of the count.
            FaultVfs::arm(n, static_cast<FaultVfs::Mode>(mode));
            try {
                run(db);
                // A run that finishes while the fault fired did not really go through. The engine
                // absorbed the failure, so the bank is checked at once on the same connection.
                succeeded = !FaultVfs::fired();
                if (!succeeded) {
                    // The fault hit a write the engine could do without (a cache spill, say): the result must
                    // still be whole.
                    FaultVfs::disarm();
                    QCOMPARE(db.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
                }
            } catch (const DbError& e) {
                ++failures;
                QVERIFY2(!e.message().isEmpty(), "a failure without a message");
            }
            // Disarming before the block closes the connection keeps the closing and the reopening
            // below free of injected faults.
            FaultVfs::disarm();
        }
        Database reopened;
        openBank(reopened, work);
        QCOMPARE(reopened.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        const QByteArray hash = contentHash(reopened);
        // A run that went through must change the content. A failed one is checked against the
        // base hash.
        if (succeeded)
            QVERIFY2(hash != m_baseHash, qPrintable(QStringLiteral("write %1 went through but left nothing").arg(n)));
        else if (!FaultVfs::fired() || failures)
            QVERIFY2(hash == m_baseHash,
                     qPrintable(QStringLiteral("a failed %1 at write %2 left a change").arg(operation).arg(n)));
    }
    // The loop must end in success, and at least one run must have failed with a DbError.
    QVERIFY2(succeeded, "the operation never went through");
    QVERIFY2(failures > 0, "no fault was ever hit");
    qInfo().noquote() << operation << "faults injected:" << failures << "runs, old content intact after each";
}

void TestFaults::failingDisk_backupAndRestore_data() {
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("persistent");
    QTest::newRow("backup, fails once") << false << false;
    QTest::newRow("backup, fails from then on") << false << true;
    QTest::newRow("restore, fails once") << true << false;
    QTest::newRow("restore, fails from then on") << true << true;
}

// Backup and restore write with their own file calls: the same faults through their seam.
void TestFaults::failingDisk_backupAndRestore() {
    QFETCH(bool, restore);
    QFETCH(bool, persistent);
    // An unreadable or missing file reads as an empty array.
    auto fileBytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QTemporaryDir tmp(m_tmp.filePath(QStringLiteral("maint-XXXXXX")));
    const QString folder = test::makeAppFolder(tmp, m_base);
    const QString destination = tmp.filePath(QStringLiteral("out/Ql_Data_bak.db3"));
    QDir().mkpath(tmp.filePath(QStringLiteral("out")));
    // Restore takes back the original sample bank over the prepared one.
    const QString source = test::sampleBank();
    DataModule data(folder);
    data.create();
    // The live bank's bytes before any attempt: a failed restore must leave exactly these, and a
    // successful backup must copy exactly these.
    const QByteArray liveBefore = fileBytes(data.bankPath());

    int count = 0, failAt = 0;
    bool fired = false;
    // The hook is called for each durable write step. count numbers the calls within one attempt.
    // A persistent fault fails every call from failAt on, and otherwise only call failAt fails.
    setDurableWriteFault([&] {
        const int n = ++count;
        const bool fail = persistent ? n >= failAt : n == failAt;
        fired = fired || fail;
        return fail;
    });
    // The scope guard removes the hook on every exit, including an early return from a failed
    // QVERIFY.
    auto cleanup = qScopeGuard([] { setDurableWriteFault({}); });
    bool succeeded = false;
    for (failAt = 1; failAt <= 50 && !succeeded; ++failAt) {
        // count is reset so that failAt counts from the start of this attempt.
        count = 0;
        fired = false;
        QString message;
        try {
            if (restore)
                maint::restoreBank(data, source);
            else
                maint::backupBank(data.bankPath(), destination);
            succeeded = true;
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        }
        QVERIFY2(succeeded || !message.isEmpty(), "a failure without a message");
        // A failure must carry a message and must have been caused by an injected fault.
        QVERIFY2(succeeded || fired, qPrintable(message));
        // No half file is left anywhere.
        QCOMPARE(QDir(tmp.filePath(QStringLiteral("out"))).entryList({QStringLiteral("*.part")}, QDir::Files),
                 QStringList());
        QCOMPARE(QDir(folder + QStringLiteral("data")).entryList({QStringLiteral("*.part")}, QDir::Files),
                 QStringList());
        // The live bank must stay open and intact whether the attempt succeeded or not.
        QVERIFY(data.isOpen());
        QCOMPARE(data.db().scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        if (restore) {
            // A restore leaves either the source's bytes or the old bytes, nothing in between.
            QCOMPARE(fileBytes(data.bankPath()), succeeded ? fileBytes(source) : liveBefore);
        } else if (succeeded) {
            maint::validateBank(destination);
            QCOMPARE(fileBytes(destination), liveBefore);
        } else {
            QVERIFY(!QFile::exists(destination));
        }
    }
    QVERIFY(succeeded);
    // failAt is incremented once more after the successful attempt, so success at the first
    // attempt leaves 2. Success at attempt 4 leaves 5, meaning failAt - 2 = 3 failed runs.
    QVERIFY2(failAt > 2, "no fault was ever hit");
    qInfo().noquote() << (restore ? "restore" : "backup") << "faults injected:" << failAt - 2 << "runs";
}

void TestFaults::failingDisk_userBankCopyAndCarry_data() {
    QTest::addColumn<bool>("carry");
    QTest::addColumn<bool>("engine");  // the engine's writes fail, not the file copy's
    QTest::addColumn<bool>("persistent");
    for (bool persistent : {false, true}) {
        const char* how = persistent ? "fails from then on" : "fails once";
        QTest::addRow("first copy, %s", how) << false << false << persistent;
        QTest::addRow("carry, its copy %s", how) << true << false << persistent;
        QTest::addRow("carry, the engine %s", how) << true << true << persistent;
    }
}

// The user's copy of the shipped bank, made at the first start and carried to a new shipped bank: on a disk that
// fails at any write, the start reports it and the user's bank is the one they had, every record on its question.
void TestFaults::failingDisk_userBankCopyAndCarry() {
    QFETCH(bool, carry);
    QFETCH(bool, engine);
    QFETCH(bool, persistent);
    QTemporaryDir tmp(m_tmp.filePath(QStringLiteral("user-XXXXXX")));
    const QString program = test::makeAppFolder(tmp, test::sampleBank());
    const QString user = tmp.filePath(QStringLiteral("user/"));
    const QString userBank = DataModule::bankPathFor(user);
    // Each record by the text of its question.
    const auto records = [](const QString& bank) {
        Database db;
        openBank(db, bank, true);
        Statement st =
            db.prepare(QStringLiteral("select c.FUNCTION_TYPE, r.LEVEL_VALUE, c.notes from tbl_collect c "
                                      "join ICOM_RADIO_LEVEL_TABLE r on r.LEVEL_ID = c.LEVEL_ID order by 1, 2"));
        QStringList out;
        while (st.next()) out << st.text(0) + st.text(1) + st.text(2);
        return out;
    };
    QStringList before;
    if (carry) {
        // The first preparation copies the shipped bank. The user then collects three items and
        // writes one note on the first.
        QCOMPARE(base::prepareUserBank(program, user).action, base::UserBankPreparation::Action::Copied);
        {
            Database db;
            openBank(db, userBank);
            RecordStore store(db);
            Statement st = db.prepare(
                QStringLiteral("select LEVEL_ID, TREE_ID from ICOM_RADIO_LEVEL_TABLE order by LEVEL_ID limit 3"));
            while (st.next()) store.addCollection(st.int64(0), 1, st.int64(1));
            const auto [item, chapter] = firstItem(db);
            store.saveNote(item, 1, chapter, QStringLiteral("笔记"));
        }
        before = records(userBank);
        // The next release numbers its single-choice questions anew, as a publisher's may: its ids are not stable.
        Database db;
        openBank(db, DataModule::bankPathFor(program));
        // Shifting LEVEL_ID by 100000 in both the item and question tables keeps them joined while
        // every old id goes stale.
        db.exec(
            QStringLiteral("update ICOM_RADIO_LEVEL_TABLE set LEVEL_ID = LEVEL_ID + 100000; update "
                           "ICOM_RADIO_QUESTION_TABLE set LEVEL_ID = LEVEL_ID + 100000"));
        writeBuildId(db, false);
    }
    int count = 0, failAt = 0;
    bool fired = false;
    setDurableWriteFault([&] {
        // In engine mode the file-copy hook never fails, and only FaultVfs injects faults.
        if (engine) return false;
        const int n = ++count;
        const bool fail = persistent ? n >= failAt : n == failAt;
        fired = fired || fail;
        return fail;
    });
    auto cleanup = qScopeGuard([] {
        setDurableWriteFault({});
        FaultVfs::disarm();
    });
    bool succeeded = false;
    for (failAt = 1; failAt <= 200 && !succeeded; ++failAt) {
        count = 0;
        fired = false;
        // In engine mode the fault is armed by write number, and whether it fired is read from
        // FaultVfs afterwards.
        if (engine) FaultVfs::arm(failAt, persistent ? FaultVfs::Mode::FromThenOn : FaultVfs::Mode::Once);
        QString message;
        try {
            base::prepareUserBank(program, user);
            succeeded = true;
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        }
        if (engine) {
            fired = FaultVfs::fired();
            FaultVfs::disarm();
        }
        QVERIFY2(succeeded || fired, qPrintable(message));
        // No partial files may be left in the user's data folder. The message lists what is there.
        QVERIFY2(QDir(user + QStringLiteral("data")).entryList({QStringLiteral("*.part*")}, QDir::Files).isEmpty(),
                 qPrintable(QDir(user + QStringLiteral("data")).entryList(QDir::Files).join(QLatin1Char(' ')) +
                            QLatin1Char(' ') + message));
        if (!succeeded) {
            // A failed carry leaves the user's records as they were, and a failed first copy
            // leaves no user bank at all.
            if (carry)
                QCOMPARE(records(userBank), before);
            else
                QVERIFY(!QFileInfo::exists(userBank));
        }
    }
    QVERIFY(succeeded);
    QVERIFY2(failAt > 2, "no fault was ever hit");
    // After success the user bank must open and pass the integrity check. Its records must equal
    // the earlier ones, which in the first-copy case is an empty list.
    DataModule data(user);
    base::openUserBank(data, user);
    QCOMPARE(data.db().scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    data.close();
    QCOMPARE(records(userBank), before);
}

// QTEST_GUILESS_MAIN creates a core application without a GUI.
QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
