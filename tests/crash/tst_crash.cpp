// Killing the program's writes for real: a driver that performs them through the program's own code is killed
// with SIGKILL at 50 seeded random moments. After each kill the bank must open with the key, pass the
// integrity check, hold every write that had completed, and start normally.

#include "TestSupport.h"
#include "base/DataFolder.h"
#include "maint/BankBackup.h"
#include "store/BankOrigin.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/ItemFingerprint.h"
#include "store/RecordStore.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <map>

using namespace examora;

class TestCrash : public QObject {
    Q_OBJECT
private slots:
    void killedAnywhere_losesNoCompletedWrite();
    void killedDuringFirstCopyAndCarry_losesNoRecord();
    void killedAtEachStartStep_earlierBankKept_nextStartFinishes_data();
    void killedAtEachStartStep_earlierBankKept_nextStartFinishes();
};

void TestCrash::killedAnywhere_losesNoCompletedWrite() {
    QTemporaryDir tmp;
    const QString folder = test::makeAppFolder(tmp, test::sampleBank());
    QDir().mkpath(folder + QStringLiteral("backup"));
    QRandomGenerator rng(20261212);
    std::map<QString, int> killedDuring;
    int completedWrites = 0;
    // Practice answers over all runs (the bank keeps them from run to run): how many completed, how many may have
    // landed without being reported, and each question's last reported answer (dropped while a later answer to it
    // was cut short, whose outcome is unknown).
    qint64 practiceDone = 0, practiceUnsure = 0;
    std::map<qint64, std::pair<int, QString>> lastPractice;

    for (int run = 0; run < 50; ++run) {
        QProcess driver;
        driver.start(QStringLiteral(EXAMORA_CRASH_DRIVER), {folder, QString::number(run + 1)});
        QVERIFY(driver.waitForStarted());
        const int delay = rng.bounded(40, 1500);
        QTest::qWait(delay);
        ::kill(static_cast<pid_t>(driver.processId()), SIGKILL);
        QVERIFY(driver.waitForFinished(10000));
        const QStringList lines =
            QString::fromUtf8(driver.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

        // What completed, and what was under way when the kill came.
        QString inFlight;
        std::map<qint64, QString> notes;
        QList<qint64> collected;
        std::map<int, int> answers;  // position -> IF_TRUE, since the last completed paper
        QStringList rebuilt, submitted;
        bool paperDone = false, backupDone = false;
        qint64 practiceInFlight = 0;
        for (const QString& line : lines) {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f[0] == QLatin1String("begin")) {
                inFlight = f[1];
                practiceInFlight = inFlight == QLatin1String("practice") ? f[2].toLongLong() : 0;
                continue;
            }
            inFlight.clear();
            practiceInFlight = 0;
            ++completedWrites;
            const QString op = f[1];
            if (op == QLatin1String("collect"))
                collected << f[2].toLongLong();
            else if (op == QLatin1String("note"))
                notes[f[2].toLongLong()] = QString::fromUtf8(QByteArray::fromBase64(f[3].toLatin1()));
            else if (op == QLatin1String("rebuild"))
                rebuilt = f.mid(2);
            else if (op == QLatin1String("assemble")) {
                answers.clear();
                submitted.clear();
                paperDone = true;
            } else if (op == QLatin1String("answer"))
                answers[f[2].toInt()] = f[3].toInt();
            else if (op == QLatin1String("submit"))
                submitted = f.mid(2);
            else if (op == QLatin1String("backup"))
                backupDone = true;
            else if (op == QLatin1String("practice")) {
                ++practiceDone;
                lastPractice[f[2].toLongLong()] = {f[3].toInt(), f[4]};
            }
        }
        if (practiceInFlight) {
            ++practiceUnsure;
            lastPractice.erase(practiceInFlight);
        }
        killedDuring[inFlight.isEmpty() ? QStringLiteral("(between writes)") : inFlight]++;
        const QString where = QStringLiteral("run %1, killed after %2 ms during %3").arg(run).arg(delay).arg(inFlight);

        // The program starts normally: what a write stopped in the middle left is cleared away, the bank opens with
        // the key and its start-up queries run.
        DataModule data(folder);
        try {
            base::prepareUserBank(folder, folder);
            base::openUserBank(data, folder);
        } catch (const DbError& e) {
            QFAIL(qPrintable(where + QStringLiteral(": ") + e.message()));
        }
        Database& db = data.db();
        QVERIFY2(db.scalar(QStringLiteral("pragma integrity_check")).toString() == QLatin1String("ok"),
                 qPrintable(where));

        RecordStore store(db);
        for (qint64 item : collected)
            QVERIFY2(store.countRecords(Collection, item) == 1,
                     qPrintable(where + QStringLiteral(": collection lost")));
        for (const auto& [item, text] : notes)
            if (inFlight != QLatin1String("note"))
                QVERIFY2(store.loadNote(item) == text, qPrintable(where + QStringLiteral(": note lost")));

        // Every reported practice answer is in the history, and each question's latest answer is its last one.
        const qint64 history = db.scalar(QStringLiteral("select count(*) from tbl_practice_answer")).toLongLong();
        QVERIFY2(
            history >= practiceDone && history <= practiceDone + practiceUnsure,
            qPrintable(where +
                       QStringLiteral(": %1 practice answers stored, %2 reported").arg(history).arg(practiceDone)));
        // Whether the answer cut short landed is known now.
        practiceDone = history;
        practiceUnsure = 0;
        for (const auto& [item, last] : lastPractice) {
            Statement latest = db.prepare(QStringLiteral(
                "select IF_RIGHT, USER_ANSWER from tbl_practice_latest where LEVEL_TYPE=1 and LEVEL_ID=?"));
            latest.bind(1, static_cast<std::int64_t>(item));
            QVERIFY2(latest.next() && latest.int64(0) == last.first && latest.text(1) == last.second,
                     qPrintable(where + QStringLiteral(": latest practice answer of %1 lost").arg(item)));
        }

        // The chapter list is always one whole group's list.
        const int listed = db.scalar(QStringLiteral("select count(*) from tbl_temp_threetree")).toInt();
        const int parents =
            db.scalar(QStringLiteral("select count(distinct t.ICO_TREE_ID) from tbl_temp_threetree l join "
                                     "ICOM_QUESTION_TREE_TABLE t on t.TREE_ID = l.TREE_ID"))
                .toInt();
        QVERIFY2(listed == 0 || parents == 1, qPrintable(where + QStringLiteral(": mixed chapter list")));
        if (!rebuilt.isEmpty() && inFlight != QLatin1String("rebuild"))
            QVERIFY2(listed == rebuilt[1].toInt(), qPrintable(where + QStringLiteral(": chapter list lost")));

        // The paper is whole: positions 1..N without a gap, every question with its options.
        const int questions =
            db.scalar(
                  QStringLiteral("select count(*) from ICOM_Person_Machine where level_type <>3 and level_type <>7"))
                .toInt();
        const int lastPosition =
            db
                .scalar(QStringLiteral(
                    "select coalesce(max(LSID), 0) from ICOM_Person_Machine where level_type <>3 and level_type <>7"))
                .toInt();
        QVERIFY2(questions == lastPosition, qPrintable(where + QStringLiteral(": paper with a gap")));
        QCOMPARE(
            db.scalar(QStringLiteral(
                          "select count(*) from ICOM_Person_Machine q where level_type <>3 and level_type <>7 "
                          "and not exists (select 1 from ICOM_Person_Machine_Answer a where a.LEVEL_ID = q.LEVEL_ID)"))
                .toInt(),
            0);
        if (paperDone && inFlight != QLatin1String("assemble")) {
            for (const auto& [position, state] : answers) {
                const int stored = db.scalar(QStringLiteral("select IF_TRUE from ICOM_Person_Machine where LSID=? and "
                                                            "level_type <>3 and level_type <>7"),
                                             position)
                                       .toInt();
                QVERIFY2(stored == state, qPrintable(where + QStringLiteral(": answer %1 lost").arg(position)));
            }
            if (!submitted.isEmpty() && inFlight != QLatin1String("submit"))
                QVERIFY2(db.scalar(QStringLiteral("select count(*) from TBL_KNOWLEDGE_SCORE")).toInt() ==
                             submitted[0].toInt(),
                         qPrintable(where + QStringLiteral(": scores lost")));
        }
        // A backup on disk is always a whole bank.
        const QString backup = folder + QStringLiteral("backup/Ql_Data_bak.db3");
        if (backupDone || QFile::exists(backup)) {
            try {
                maint::validateBank(backup);
            } catch (const std::exception& e) {
                QFAIL(qPrintable(where + QStringLiteral(": broken backup: ") + QString::fromUtf8(e.what())));
            }
        }
    }
    qInfo() << "completed writes checked:" << completedWrites << "kills by moment:" << killedDuring;
    QVERIFY(completedWrites > 100);
    QVERIFY2(practiceDone > 0, "no practice answer was recorded");
    QVERIFY2(killedDuring.size() >= 4, "the kills did not land in enough different writes");
}

void TestCrash::killedDuringFirstCopyAndCarry_losesNoRecord() {
    QTemporaryDir tmp;
    const QString program = test::makeAppFolder(tmp, test::sampleBank());
    const QString user = tmp.filePath(QStringLiteral("user/"));
    // Two releases: the sample, and the sample with its single-choice questions numbered anew.
    const QString releaseA = tmp.filePath(QStringLiteral("a.db3")), releaseB = tmp.filePath(QStringLiteral("b.db3"));
    QVERIFY(QFile::copy(test::sampleBank(), releaseA));
    QVERIFY(QFile::copy(test::sampleBank(), releaseB));
    {
        Database db;
        openBank(db, releaseB);
        db.exec(
            QStringLiteral("update ICOM_RADIO_LEVEL_TABLE set LEVEL_ID = LEVEL_ID + 100000; update "
                           "ICOM_RADIO_QUESTION_TABLE set LEVEL_ID = LEVEL_ID + 100000"));
        // Numbered anew, as a publisher's release may be: its ids are not stable.
        writeBuildId(db, false);
    }
    QRandomGenerator rng(20261213);
    QStringList collected;
    std::map<QString, int> killedDuring;
    for (int run = 0; run < 30; ++run) {
        QProcess driver;
        driver.start(QStringLiteral(EXAMORA_CRASH_DRIVER),
                     {program, QString::number(run + 1), QStringLiteral("update"), user, releaseA, releaseB});
        QVERIFY(driver.waitForStarted());
        const int delay = rng.bounded(20, 1200);
        QTest::qWait(delay);
        ::kill(static_cast<pid_t>(driver.processId()), SIGKILL);
        QVERIFY(driver.waitForFinished(10000));
        QString inFlight;
        for (const QString& line :
             QString::fromUtf8(driver.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char(' '));
            inFlight = f[0] == QLatin1String("begin") ? f[1] : QString();
            if (f[0] == QLatin1String("done") && f[1] == QLatin1String("collect"))
                collected << QString::fromUtf8(QByteArray::fromBase64(f[2].toLatin1()));
        }
        killedDuring[inFlight.isEmpty() ? QStringLiteral("(between)") : inFlight]++;
        const QString where = QStringLiteral("run %1, killed after %2 ms during %3").arg(run).arg(delay).arg(inFlight);

        // The next start: the bank opens, whole, with every completed collection on the question it was made on.
        DataModule data(user);
        try {
            base::prepareUserBank(program, user);
            base::openUserBank(data, user);
        } catch (const DbError& e) {
            QFAIL(qPrintable(where + QStringLiteral(": ") + e.message()));
        }
        QVERIFY2(data.db().scalar(QStringLiteral("pragma integrity_check")).toString() == QLatin1String("ok"),
                 qPrintable(where));
        Statement st = data.db().prepare(QStringLiteral(
            "select r.LEVEL_VALUE from tbl_collect c join ICOM_RADIO_LEVEL_TABLE r on r.LEVEL_ID = c.LEVEL_ID where "
            "c.FUNCTION_TYPE = 1"));
        QSet<QString> present;
        while (st.next()) present.insert(st.text(0));
        for (const QString& text : collected)
            QVERIFY2(present.contains(text), qPrintable(where + QStringLiteral(": collection lost: ") + text));
        QCOMPARE(data.db().scalar(QStringLiteral("select count(*) from tbl_records_aside")).toInt(), 0);
        QCOMPARE(QDir(user + QStringLiteral("data")).entryList({QStringLiteral("*.part*")}, QDir::Files),
                 QStringList());
    }
    qInfo() << "collections checked:" << collected.size() << "kills by moment:" << killedDuring;
    QVERIFY(collected.size() > 10);
    QVERIFY2(killedDuring[QStringLiteral("start")] >= 5, "too few kills landed in a start");
}

void TestCrash::killedAtEachStartStep_earlierBankKept_nextStartFinishes_data() {
    QTest::addColumn<int>("step");
    QTest::newRow("first copy written") << int(base::StartStep::CopyWritten);
    QTest::newRow("first copy in place") << int(base::StartStep::CopyInPlace);
    QTest::newRow("carried copy written") << int(base::StartStep::CarryWritten);
    QTest::newRow("bank set aside") << int(base::StartStep::PreviousSetAside);
    QTest::newRow("carried copy in place, no stamp") << int(base::StartStep::CarryInPlace);
    QTest::newRow("carried copy stamped") << int(base::StartStep::CarryStamped);
    QTest::newRow("previous bank put back, stamp kept") << int(base::StartStep::PreviousPutBack);
}

// Every step of a start that replaces or puts back the candidate's bank, killed right after it: the bank from before
// is still there (as the bank or as the previous copy), and the next start finishes or undoes the step: the bank
// opens on the new content, with the collection on its question, and no copy is left behind.
void TestCrash::killedAtEachStartStep_earlierBankKept_nextStartFinishes() {
    QFETCH(int, step);
    QTemporaryDir tmp;
    const QString program = test::makeAppFolder(tmp, test::sampleBank());
    const QString user = tmp.filePath(QStringLiteral("user/"));
    // Release B has its first question reworded: a carry must bring the collection along.
    const QString releaseA = tmp.filePath(QStringLiteral("a.db3")), releaseB = tmp.filePath(QStringLiteral("b.db3"));
    QVERIFY(QFile::copy(test::sampleBank(), releaseA));
    QVERIFY(QFile::copy(test::sampleBank(), releaseB));
    {
        Database db;
        openBank(db, releaseB);
        db.exec(
            QStringLiteral("update ICOM_RADIO_LEVEL_TABLE set LEVEL_VALUE = LEVEL_VALUE || '（修订）' where "
                           "LEVEL_ID = (select min(LEVEL_ID) from ICOM_RADIO_LEVEL_TABLE)"));
        writeBuildId(db);
    }
    QProcess driver;
    driver.start(QStringLiteral(EXAMORA_CRASH_DRIVER), {program, QStringLiteral("1"), QStringLiteral("step"), user,
                                                        QString::number(step), releaseA, releaseB});
    QVERIFY(driver.waitForFinished(60000));
    const QString said = QString::fromUtf8(driver.readAllStandardOutput());
    QVERIFY2(said.contains(QStringLiteral("killed")), qPrintable(said + driver.readAllStandardError()));
    QString collected;
    for (const QString& line : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String("done collect ")))
            collected = QString::fromUtf8(QByteArray::fromBase64(line.mid(13).toLatin1()));
    const bool copyStep = step <= int(base::StartStep::CopyInPlace);
    QCOMPARE(collected.isEmpty(), copyStep);

    const auto collectionsIn = [](const QString& bank) {
        Database db;
        openBank(db, bank, true);
        Statement st = db.prepare(QStringLiteral(
            "select r.LEVEL_VALUE from tbl_collect c join ICOM_RADIO_LEVEL_TABLE r on r.LEVEL_ID = c.LEVEL_ID where "
            "c.FUNCTION_TYPE = 1"));
        QStringList out;
        while (st.next()) out << st.text(0);
        return out;
    };
    if (!copyStep) {
        // The bank from before is there, whole: as the bank, or as the copy kept beside it.
        bool kept = false;
        for (const QString& bank : {DataModule::bankPathFor(user), base::previousUserBankPath(user)}) {
            if (!QFileInfo::exists(bank)) continue;
            try {
                kept = kept || collectionsIn(bank) == QStringList{collected};
            } catch (const DbError&) {
                // the spoilt copy
            }
        }
        QVERIFY(kept);
    }

    DataModule data(user);
    base::prepareUserBank(program, user);
    base::openUserBank(data, user);
    QCOMPARE(readBankOrigin(data.db()), shippedIdentityOf(base::shippedBankPath(program)));
    data.close();
    QVERIFY(!QFileInfo::exists(base::previousUserBankPath(user)));
    QCOMPARE(QDir(user + QStringLiteral("data")).entryList({QStringLiteral("*.part*")}, QDir::Files), QStringList());
    if (!copyStep)
        QCOMPARE(collectionsIn(DataModule::bankPathFor(user)), QStringList{collected + QStringLiteral("（修订）")});
}

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
