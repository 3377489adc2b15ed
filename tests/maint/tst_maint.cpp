// The exam countdown and its stored date; backup and restore of the bank file, with the files a failure or a
// crash can leave behind.

#include "TestSupport.h"
#include "maint/BankBackup.h"
#include "maint/Countdown.h"
#include "store/AnswerStore.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/DurableFile.h"
#include "store/ItemFingerprint.h"
#include "store/RecordStore.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#ifndef Q_OS_WIN
#include <sqlite3.h>
#include <unistd.h>
#endif

using namespace examora;
using namespace examora::maint;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one; the tests use this to compare a bank's bytes before and after an operation.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate matters when the file already exists: a shorter write must not leave the tail of the
// earlier content behind.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A bank whose settings row names it, so that a test can tell which bank a file holds.
QString makeMarkedBank(const QString& dir, const QString& name, const QString& marker) {
    // The marker goes into two places: the kemu row, which markerOf reads back, and the first
    // outline row's last column, which DataModule shows as the outline title that
    // restore_replacesBankAndReopens checks.
    const QString path = test::makeEmptyBank(dir, name);
    Database db;
    openBank(db, path);
    db.prepare(QStringLiteral("insert into kemu (ID, mz) values (?, 'zg')")).bindAll(marker).exec();
    db.prepare(QStringLiteral("insert into ICOM_OUTLINE_TABLE values (1, -1, 1, ?)")).bindAll(marker).exec();
    return path;
}

QString markerOf(const QString& path) {
    Database db;
    openBank(db, path, true);
    return db.scalar(QStringLiteral("select ID from kemu")).toString();
}

// The marker of a bank given as bytes, or empty when the bytes are no openable bank.
QString markerOfBytes(const QByteArray& bytes) {
    // The temporary folder and the snapshot inside it are removed when this function returns, so
    // each call checks only the bytes it was given.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("snap.db3"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    f.close();
    // validateBank throws on anything that is not a whole bank, and any std::exception from it or
    // from markerOf becomes an empty string, which never equals a real marker in the callers'
    // comparisons.
    try {
        validateBank(path);
        return markerOf(path);
    } catch (const std::exception&) {
        return {};
    }
}

// Only files directly in the folder are listed, not subfolders; every test expects an empty list
// after a backup or restore, whether it succeeded or threw.
QStringList leftovers(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("*.part"), QStringLiteral("*-journal")}, QDir::Files);
}

}  // namespace

class TestMaint : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, even one that failed before clearing its own probe, so a
    // throwing probe never reaches the next test.
    void cleanup() { setMaintProbe({}); }

    void countdown_data();
    void countdown();
    void examDate_savedOnceThenEdited();

    void names_stemAndDefault();
    void backup_isEncryptedConsistentCopy_whileTransactionsOpen();
    void backup_replacesExistingFile();
    void backup_failure_leavesDestinationAlone();
    void backup_ontoLiveBank_refused_data();
    void backup_ontoLiveBank_refused();
    void restore_replacesBankAndReopens();
    void restore_badFile_keepsLiveBank_data();
    void restore_badFile_keepsLiveBank();
    void restore_everyMoment_oldOrNewBank();
    void restore_failureAfterClose_reopensOldBank();
    void restore_practiceTables_absentAcceptedPresentCarried();
    void restore_restoredBankDoesNotOpen_liveBankBack_data();
    void restore_restoredBankDoesNotOpen_liveBankBack();
    void restore_olderReleaseBackup_carriedIntoShippedContent();
};

// The exam is at midnight on 2015-03-03, and the count keeps only whole days, cut toward zero: 1
// day 14 hours before gives 1, 14 hours before gives 0, and 2 days after gives -2.
void TestMaint::countdown_data() {
    QTest::addColumn<QDateTime>("exam");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("days");
    const QDateTime exam(QDate(2015, 3, 3), QTime(0, 0));
    QTest::newRow("1 day 14 hours before") << exam << QDateTime(QDate(2015, 3, 1), QTime(10, 0)) << 1;
    QTest::newRow("14 hours before") << exam << QDateTime(QDate(2015, 3, 2), QTime(10, 0)) << 0;
    QTest::newRow("exam day, midnight passed") << exam << QDateTime(QDate(2015, 3, 3), QTime(10, 0)) << 0;
    QTest::newRow("two days after") << exam << QDateTime(QDate(2015, 3, 5), QTime(10, 0)) << -2;
    QTest::newRow("exactly at the moment") << exam << exam << 0;
    // A whole number of days counts in full: exactly 30 × 24 hours before gives 30, not 29.
    QTest::newRow("exactly 30 days before") << exam << exam.addDays(-30) << 30;
    // 86,399,999 ms is one millisecond short of 24 hours after the exam, so the count is still 0
    // and not -1.
    QTest::newRow("one ms short of a day after") << exam << exam.addMSecs(86'399'999) << 0;
    // One minute before a New Year's Day exam gives 0, so a year boundary changes nothing.
    QTest::newRow("across the year") << QDateTime(QDate(2016, 1, 1), QTime(0, 0))
                                     << QDateTime(QDate(2015, 12, 31), QTime(23, 59)) << 0;
}

void TestMaint::countdown() {
    QFETCH(QDateTime, exam);
    QFETCH(QDateTime, now);
    QFETCH(int, days);
    QCOMPARE(maint::countdown(exam, now), days);
    // "-0" never shows.
    QVERIFY(QString::number(maint::countdown(exam, now)) != QStringLiteral("-0"));
}

void TestMaint::examDate_savedOnceThenEdited() {
    QTemporaryDir dir;
    Database db;
    openBank(db, test::makeEmptyBank(dir.path()));
    // A fresh bank has no stored date, so the optional is empty.
    QVERIFY(!loadExamDate(db));
    saveExamDate(db, QDate(2015, 3, 3));
    QCOMPARE(loadExamDate(db)->date(), QDate(2015, 3, 3));
    // Only a date is saved, and it comes back at midnight, which is the time the countdown rows
    // measure from.
    QCOMPARE(loadExamDate(db)->time(), QTime(0, 0));
    saveExamDate(db, QDate(2016, 5, 21));
    // The second save edits the existing row rather than adding one: there is still a single row,
    // and its id is 1.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from TBL_SETDATE")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("select id from TBL_SETDATE")).toInt(), 1);
    QCOMPARE(loadExamDate(db)->date(), QDate(2016, 5, 21));
}

void TestMaint::names_stemAndDefault() {
    // The default name is the stem followed by the date as yyyyMMdd, with no extension.
    QCOMPARE(defaultBackupName(QDate(2015, 3, 1)), QStringLiteral("Quillary医药软件数据备份20150301"));
    // The stem in a folder name is enough: any file inside that folder counts as a backup,
    // whatever its own name.
    QVERIFY(isBackupPath(QStringLiteral("/home/u/Quillary医药软件数据备份/any.bin")));
    QVERIFY(isBackupPath(QStringLiteral("D:/x/Quillary医药软件数据备份20150301")));
    // The bank's own file name lacks the stem, so it is not taken for a backup.
    QVERIFY(!isBackupPath(QStringLiteral("/home/u/Ql_Data.db3")));
}

void TestMaint::backup_isEncryptedConsistentCopy_whileTransactionsOpen() {
    QTemporaryDir dir;
    const QString bankPath = makeMarkedBank(dir.path(), QStringLiteral("bank.db3"), QStringLiteral("LIVE"));
    Database live;
    openBank(live, bankPath);
    // The program's own connection is in the middle of a write it has not committed.
    live.exec(QStringLiteral("begin; insert into tbl_collect (LEVEL_ID, FUNCTION_TYPE) values (1, 1)"));

    const QString dest = dir.filePath(defaultBackupName(QDate(2015, 3, 1)));
    backupBank(bankPath, dest);

    // A copy beginning with the plain SQLite header would be unencrypted.
    QVERIFY(!readAll(dest).startsWith("SQLite format 3"));
    Database plain;
    // Opening the copy without a key has to fail, while validateBank and openBank, which use the
    // bank key, succeed.
    QVERIFY_THROWS_EXCEPTION(DbError, plain.open(dest, {}, Database::OpenMode::ReadOnly));
    validateBank(dest);
    QCOMPARE(markerOf(dest), QStringLiteral("LIVE"));
    Database copy;
    openBank(copy, dest, true);
    // Zero rows here means the uncommitted insert did not reach the copy.
    QCOMPARE(copy.scalar(QStringLiteral("select count(*) from tbl_collect")).toInt(), 0);
    // The rollback comes after the backup, so the live write stayed pending for the whole copy.
    live.exec(QStringLiteral("rollback"));
    QCOMPARE(leftovers(dir.path()), QStringList());
}

void TestMaint::backup_replacesExistingFile() {
    QTemporaryDir dir;
    const QString bankPath = makeMarkedBank(dir.path(), QStringLiteral("bank.db3"), QStringLiteral("NEW"));
    // The destination already holds a different valid bank; after the backup it holds the source.
    const QString dest = makeMarkedBank(dir.path(), QStringLiteral("old-backup"), QStringLiteral("OLD"));
    backupBank(bankPath, dest);
    QCOMPARE(markerOf(dest), QStringLiteral("NEW"));
}

void TestMaint::backup_failure_leavesDestinationAlone() {
    QTemporaryDir dir;
    const QString bankPath = makeMarkedBank(dir.path(), QStringLiteral("bank.db3"), QStringLiteral("NEW"));
    const QString dest = dir.filePath(QStringLiteral("backup"));
    // These bytes stand for an earlier backup that a failed backup must leave byte for byte.
    writeAll(dest, "earlier backup");

    // A failure after the copy was written (a full disk, a failed sync) leaves the old file whole.
    setMaintProbe([](MaintStep s) {
        if (s == MaintStep::BackupWritten) throw BackupError(QStringLiteral("disk full"));
    });
    QVERIFY_THROWS_EXCEPTION(BackupError, backupBank(bankPath, dest));
    QCOMPARE(readAll(dest), QByteArray("earlier backup"));
    QCOMPARE(leftovers(dir.path()), QStringList());
    // Cleared here so that the following calls run their steps without the injected failure.
    setMaintProbe({});

    // Nothing at all appears when there is no destination to write to or no bank to read.
    QVERIFY_THROWS_EXCEPTION(std::exception, backupBank(bankPath, dir.filePath(QStringLiteral("no/such/dir/x"))));
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    // The source bank does not exist; the destination must not appear, not even empty.
    QVERIFY_THROWS_EXCEPTION(std::exception, backupBank(dir.filePath(QStringLiteral("missing.db3")), fresh));
    QVERIFY(!QFile::exists(fresh));
    QCOMPARE(leftovers(dir.path()), QStringList());
}

// Every kind names the live bank's own file or its journal by some other route. On Windows a
// different letter case is added, because names there are not case-sensitive.
void TestMaint::backup_ontoLiveBank_refused_data() {
    QTest::addColumn<QString>("kind");
    for (const char* k : {"same path", "other spelling", "symbolic link", "hard link", "journal beside it"})
        QTest::newRow(k) << QString::fromLatin1(k);
#ifdef Q_OS_WIN
    QTest::newRow("other letter case") << QStringLiteral("other letter case");
#endif
}

void TestMaint::backup_ontoLiveBank_refused() {
    QFETCH(QString, kind);
    QTemporaryDir tmp;
    // makeAppFolder puts the marked bank into a program folder, and DataModule opens it from there
    // with its own connection.
    const QString folder = test::makeAppFolder(tmp, makeMarkedBank(tmp.path(), QStringLiteral("a.db3"), "LIVE"));
    DataModule data(folder);
    data.create();
    const QString bankPath = data.bankPath();

    QString dest = bankPath;
    if (kind == QLatin1String("other spelling")) {
        // The same file reached through "..", "." and a repeated folder name.
        dest = folder + QStringLiteral("data/../data/./Ql_Data.db3");
    } else if (kind == QLatin1String("symbolic link")) {
        dest = tmp.filePath(QStringLiteral("link-to-bank"));
        QVERIFY(QFile::link(bankPath, dest));
    } else if (kind == QLatin1String("hard link")) {
#ifdef Q_OS_WIN
        QSKIP("hard links are made differently on Windows");
#else
        dest = tmp.filePath(QStringLiteral("hard-link-to-bank"));
        // POSIX link() gives the same file a second name and returns 0 on success, so a check on
        // path text alone cannot see that both names are one file.
        QCOMPARE(::link(QFile::encodeName(bankPath).constData(), QFile::encodeName(dest).constData()), 0);
#endif
    } else if (kind == QLatin1String("journal beside it")) {
        // The name SQLite gives the rollback journal beside the bank; writing a copy there would
        // be taken as the bank's journal.
        dest = bankPath + QStringLiteral("-journal");
    } else if (kind == QLatin1String("other letter case")) {
        // On Windows this names the same file despite the different letter case.
        dest = folder + QStringLiteral("DATA/ql_data.DB3");
    }
    // This write goes through the open connection before the refusal, so the final count can show
    // that both writes reached the bank.
    data.db().exec(QStringLiteral("insert into tbl_collect (LEVEL_ID, FUNCTION_TYPE) values (1, 1)"));
    const QByteArray before = readAll(bankPath);

    // Every kind has to be refused with BackupError specifically, before anything is written.
    QVERIFY_THROWS_EXCEPTION(BackupError, backupBank(bankPath, dest));
    QCOMPARE(readAll(bankPath), before);
    // The connection still works on the file it opened: a write after the refusal lands in the bank.
    data.db().exec(QStringLiteral("insert into tbl_collect (LEVEL_ID, FUNCTION_TYPE) values (2, 1)"));
    data.close();
    QCOMPARE(markerOf(bankPath), QStringLiteral("LIVE"));
    Database check;
    openBank(check, bankPath, true);
    // Two rows: the insert before the refusal and the one after it both landed in the same file.
    QCOMPARE(check.scalar(QStringLiteral("select count(*) from tbl_collect")).toInt(), 2);
    QCOMPARE(leftovers(folder + QStringLiteral("data")), QStringList());
    // A journal left beside the bank would mean a write had been left unfinished.
    QVERIFY(!QFile::exists(bankPath + QStringLiteral("-journal")));
}

void TestMaint::restore_replacesBankAndReopens() {
    QTemporaryDir tmp;
    const QString folder = test::makeAppFolder(tmp, makeMarkedBank(tmp.path(), QStringLiteral("a.db3"), "OLD"));
    const QString backup = makeMarkedBank(tmp.path(), QStringLiteral("b.db3"), QStringLiteral("NEW"));
    DataModule data(folder);
    data.create();
    QCOMPARE(data.outline().value(0).title, QStringLiteral("OLD"));
    // Rows chosen in the old bank, which the restored one may not even hold.
    data.currentPracticeNode = TreeNode{7, -1, QStringLiteral("OLD"), {}, 0, {}};
    data.currentChapter = ChapterRow{7, QStringLiteral("OLD"), 1, 3, QStringLiteral("OLD"), 0};
    data.currentRecordNode = TreeNode{7, -1, QStringLiteral("OLD"), 1, 0, {}};

    // restoreBank closes DataModule's bank, puts the backup in its place and reopens it through
    // the same object.
    restoreBank(data, backup);
    QVERIFY(data.isOpen());
    QCOMPARE(data.db().scalar(QStringLiteral("select ID from kemu")).toString(), QStringLiteral("NEW"));
    // The start-up queries ran again on the restored bank, and it starts from its own state.
    QCOMPARE(data.outline().value(0).title, QStringLiteral("NEW"));
    // All three selections are cleared, because rows chosen in the old bank mean nothing in the
    // restored one.
    QVERIFY(!data.currentPracticeNode);
    QVERIFY(!data.currentChapter);
    QVERIFY(!data.currentRecordNode);
    QCOMPARE(leftovers(folder + QStringLiteral("data")), QStringList());
}

// Twelve kinds of bad backup, from ones that a file's header reveals to ones that only a check of
// the whole bank finds.
void TestMaint::restore_badFile_keepsLiveBank_data() {
    QTest::addColumn<QString>("kind");
    for (const char* k :
         {"empty", "truncated", "random", "plain sqlite", "other key", "missing table", "missing column",
          "corrupt page", "damaged middle page", "genuine pages, broken tree", "missing file", "broken practice table"})
        QTest::newRow(k) << QString::fromLatin1(k);
}

void TestMaint::restore_badFile_keepsLiveBank() {
    QFETCH(QString, kind);
    QTemporaryDir tmp;
    const QString folder = test::makeAppFolder(tmp, makeMarkedBank(tmp.path(), QStringLiteral("a.db3"), "OLD"));
    const QString good = makeMarkedBank(tmp.path(), QStringLiteral("good.db3"), QStringLiteral("NEW"));
    // The bad file has a default backup name, so only its content separates it from a good backup;
    // for "missing file" no branch writes it, so the path does not exist.
    const QString bad = tmp.filePath(QStringLiteral("Quillary医药软件数据备份20150301"));

    if (kind == QLatin1String("empty")) {
        writeAll(bad, {});
    } else if (kind == QLatin1String("truncated")) {
        // The first half of a good bank: the header is intact but the pages it describes are cut
        // off.
        writeAll(bad, readAll(good).left(readAll(good).size() / 2));
    } else if (kind == QLatin1String("random")) {
        // 64 KiB of noise from the fixed seed 7, so every run tests the same bytes.
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        QRandomGenerator gen(7);
        for (char& c : noise) c = static_cast<char>(gen.generate());
        writeAll(bad, noise);
    } else if (kind == QLatin1String("plain sqlite") || kind == QLatin1String("other key")) {
        Database db;
        db.open(bad, kind == QLatin1String("other key") ? QByteArray("another key") : QByteArray(),
                Database::OpenMode::Create);
        createBankSchema(db);
    } else if (kind == QLatin1String("missing table") || kind == QLatin1String("missing column")) {
        QFile::copy(good, bad);
        Database db;
        openBank(db, bad);
        // "missing column" keeps the table's name but recreates it with only an id column.
        db.exec(kind == QLatin1String("missing table")
                    ? QStringLiteral("drop table TBL_SETDATE")
                    : QStringLiteral("drop table TBL_SETDATE; create table TBL_SETDATE (id INTEGER)"));
    } else if (kind == QLatin1String("broken practice table")) {
        // Our own table, present but not whole: recording answers would fail in the restored bank.
        QFile::copy(good, bad);
        Database db;
        openBank(db, bad);
        db.exec(QStringLiteral("drop table tbl_practice_latest; create table tbl_practice_latest (LEVEL_ID INTEGER)"));
    } else if (kind == QLatin1String("corrupt page")) {
        // A bank that opens but whose later pages were overwritten.
        QByteArray bytes = readAll(good);
        // The file must have more than three 4096-byte pages, so that something remains after the
        // first two, which are left whole so the file still opens.
        QVERIFY(bytes.size() > 3 * 4096);
        // Every byte from offset 8192 to the end is overwritten with the pattern i * 31.
        for (qsizetype i = 2 * 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
        writeAll(bad, bytes);
    } else if (kind == QLatin1String("genuine pages, broken tree")) {
        // Every page written by the cipher with its own tag, as in a copy taken while the bank was being written:
        // one leaf of the options table holds another leaf's rows, so its tree no longer fits together.
        QFile::copy(good, bad);
        Database db;
        openBank(db, bad);
        // 400 options with 900-byte blobs each spread over many table leaf pages, so there are at
        // least two leaves to work with.
        db.exec(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 400) "
                           "insert into ICOM_RADIO_QUESTION_TABLE (QUESTION_ID, LEVEL_ID, QUESTION_CODE, "
                           "QUESTION_VALUE, IF_RIGHT) select 100000 + i, i, 'A', zeroblob(900), 0 from n"));
        // The last two table leaves (page type 13): rows of the options just written.
        const auto lastLeafBelow = [&db](qint64 below) {
            return db
                .scalar(QStringLiteral("select max(pgno) from sqlite_dbpage where pgno < %1 and substr(data, 1, 1) = "
                                       "x'0d'")
                            .arg(below))
                .toLongLong();
        };
        // With 2^30 as the bound, last is the highest-numbered leaf in the file and before is the
        // next leaf below it.
        const qint64 last = lastLeafBelow(1 << 30), before = lastLeafBelow(last);
        // before greater than 1 means two distinct leaves were found beyond the first page.
        QVERIFY(before > 1);
        // The rewrite goes through the encrypted connection, so the copied page is validly
        // encrypted and tagged, but it holds the other leaf's rows.
        db.exec(QStringLiteral("update sqlite_dbpage set data = (select data from sqlite_dbpage where pgno = %1) "
                               "where pgno = %2")
                    .arg(before)
                    .arg(last));
        db.close();
        // Each page on its own is whole: the old check, which read every page, took this file.
        Database check;
        openBank(check, bad, true);
        // Every page has content, so a check that only reads each page finds nothing wrong.
        QCOMPARE(check.scalar(QStringLiteral("select count(*) from sqlite_dbpage where length(data) > 0")).toLongLong(),
                 check.scalar(QStringLiteral("pragma page_count")).toLongLong());
    } else if (kind == QLatin1String("damaged middle page")) {
        // A bank whose header, roots and last page are whole, with one page of a table's rows damaged in between.
        QFile::copy(good, bad);
        qint64 firstRowPage = 0, pageSize = 0;
        {
            Database db;
            openBank(db, bad);
            // page_count + 1 is the first page number that the inserts below can add.
            firstRowPage = db.scalar(QStringLiteral("pragma page_count")).toLongLong() + 1;
            pageSize = db.scalar(QStringLiteral("pragma page_size")).toLongLong();
            // 200 rows with 1500-byte blobs put tbl_collect's new rows on many pages past
            // firstRowPage.
            db.exec(
                QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 200) "
                               "insert into tbl_collect (LEVEL_ID, notes) select i, zeroblob(1500) from n"));
        }
        QByteArray bytes = readAll(bad);
        const qint64 pages = bytes.size() / pageSize;
        // More than 20 new pages ensure that the middle page is neither the first new page nor the
        // file's last page.
        QVERIFY(pages > firstRowPage + 20);
        // For example, with firstRowPage 10 and 50 pages in the file, the middle is page 30.
        const qint64 middle = (firstRowPage + pages) / 2;  // 1-based page number
        // Flips bytes 100 to 199 of that page; for page 30 with 4096-byte pages that is file
        // offsets 118,884 to 118,983.
        for (qsizetype i = (middle - 1) * pageSize + 100; i < (middle - 1) * pageSize + 200; ++i) bytes[i] = ~bytes[i];
        writeAll(bad, bytes);
    }

    DataModule data(folder);
    data.create();
    const QByteArray before = readAll(data.bankPath());
    QList<MaintStep> steps;
    // Each step restoreBank reaches is recorded, so the test can see how far it got before it
    // threw.
    setMaintProbe([&steps](MaintStep s) { steps << s; });
    // Any exception type is accepted here; what counts is that the live bank survives.
    QVERIFY_THROWS_EXCEPTION(std::exception, restoreBank(data, bad));
    // What its header and key tell is refused before a byte is copied.
    const QStringList byHeader{"empty", "truncated", "random", "plain sqlite", "other key", "missing file"};
    if (byHeader.contains(kind)) QVERIFY(!steps.contains(MaintStep::RestoreCopied));
    QVERIFY(data.isOpen());
    data.close();
    // The bank's bytes are compared after closing, so nothing pending in the connection can hide a
    // change.
    QCOMPARE(readAll(data.bankPath()), before);
    QCOMPARE(leftovers(folder + QStringLiteral("data")), QStringList());
}

void TestMaint::restore_everyMoment_oldOrNewBank() {
    QTemporaryDir tmp;
    const QString folder = test::makeAppFolder(tmp, makeMarkedBank(tmp.path(), QStringLiteral("a.db3"), "OLD"));
    const QString backup = makeMarkedBank(tmp.path(), QStringLiteral("b.db3"), QStringLiteral("NEW"));
    DataModule data(folder);
    data.create();
    // A crash at any step leaves the bank that the next start opens as it is at that step (the bank, or while it is
    // missing, the live bank set aside, which the start puts back): look at it at every one.
    QStringList seen;
    // At every step this reads the bank file, or the set-aside file while the bank is missing, and
    // records which bank those bytes hold.
    setMaintProbe([&](MaintStep) {
        const QString bank = data.bankPath();
        seen << markerOfBytes(readAll(QFileInfo::exists(bank) ? bank : asideBankPath(bank)));
    });
    restoreBank(data, backup);
    // Six steps: the first four still show the old bank and the last two the new one, so no step
    // leaves neither bank readable.
    QCOMPARE(seen, (QStringList{"OLD", "OLD", "OLD", "OLD", "NEW", "NEW"}));
    // The set-aside copy is gone once the restore has finished.
    QVERIFY(!QFileInfo::exists(asideBankPath(data.bankPath())));
}

void TestMaint::restore_failureAfterClose_reopensOldBank() {
    QTemporaryDir tmp;
    const QString folder = test::makeAppFolder(tmp, makeMarkedBank(tmp.path(), QStringLiteral("a.db3"), "OLD"));
    const QString backup = makeMarkedBank(tmp.path(), QStringLiteral("b.db3"), QStringLiteral("NEW"));
    DataModule data(folder);
    data.create();
    setMaintProbe([](MaintStep s) {
        // The failure comes at RestoreClosed, after the live connection is closed, so restoreBank
        // has to reopen the old bank itself.
        if (s == MaintStep::RestoreClosed) throw BackupError(QStringLiteral("power cut"));
    });
    // Set after the probe; because the same bank is reopened, the selection is kept.
    data.currentChapter = ChapterRow{7, QStringLiteral("OLD"), 1, 3, QStringLiteral("OLD"), 0};
    QVERIFY_THROWS_EXCEPTION(BackupError, restoreBank(data, backup));
    QVERIFY(data.isOpen());
    QCOMPARE(data.db().scalar(QStringLiteral("select ID from kemu")).toString(), QStringLiteral("OLD"));
    // Still the same bank: the chapter chosen in it stays chosen.
    QCOMPARE(data.currentChapter.value_or(ChapterRow{}).treeId, 7);
    QCOMPARE(leftovers(folder + QStringLiteral("data")), QStringList());
}

void TestMaint::restore_restoredBankDoesNotOpen_liveBankBack_data() {
    QTest::addColumn<int>("step");
    // Each row throws at a different step; the test expects the same outcome for both.
    QTest::newRow("the rename into place fails") << int(MaintStep::RestoreSetAside);
    QTest::newRow("the restored bank does not open") << int(MaintStep::RestoreReplaced);
}

void TestMaint::restore_restoredBankDoesNotOpen_liveBankBack() {
    QFETCH(int, step);
    QTemporaryDir tmp;
    const QString folder = test::makeAppFolder(tmp, makeMarkedBank(tmp.path(), QStringLiteral("a.db3"), "OLD"));
    const QString backup = makeMarkedBank(tmp.path(), QStringLiteral("b.db3"), QStringLiteral("NEW"));
    DataModule data(folder);
    data.create();
    setMaintProbe([step](MaintStep s) {
        // The injected DbError carries SQLITE_CANTOPEN, the code of a file that cannot be opened.
        if (int(s) == step) throw DbError(QStringLiteral("cannot open"), SQLITE_CANTOPEN);
    });
    // QFAIL returns from the test function, so the guard clears the probe even on those paths.
    auto reset = qScopeGuard([] { setMaintProbe({}); });
    // restoreBank must pass on the original DbError, not wrap it in a BackupError, and must not
    // report success.
    try {
        restoreBank(data, backup);
        QFAIL("the restore reported success");
    } catch (const BackupError& e) {
        QFAIL(qPrintable(e.message()));
    } catch (const DbError& e) {
        // The failure as it was: the live bank is back, so the plain failure text is true.
        QCOMPARE(e.message(), QStringLiteral("cannot open"));
    }
    QVERIFY(data.isOpen());
    QCOMPARE(data.db().scalar(QStringLiteral("select ID from kemu")).toString(), QStringLiteral("OLD"));
    QCOMPARE(leftovers(folder + QStringLiteral("data")), QStringList());
    // The set-aside file is not left behind after the live bank has been put back.
    QVERIFY(!QFileInfo::exists(asideBankPath(data.bankPath())));
}

// A backup made with an older release's bank comes back on today's questions, its records on their questions.
void TestMaint::restore_olderReleaseBackup_carriedIntoShippedContent() {
    QTemporaryDir tmp;
    // The sample bank in the program folder plays the shipped bank; the user folder gets its own
    // copy of it.
    const QString program = test::makeAppFolder(tmp, test::sampleBank());
    const QString shipped = DataModule::bankPathFor(program);
    const QString user = tmp.filePath(QStringLiteral("user/"));
    QDir().mkpath(user + QStringLiteral("data"));
    QVERIFY(QFile::copy(shipped, DataModule::bankPathFor(user)));
    // The older release numbered its single-choice questions otherwise; the candidate collected one of them.
    const QString older = tmp.filePath(QStringLiteral("Quillary医药软件数据备份20250101"));
    QVERIFY(QFile::copy(shipped, older));
    QString text;
    {
        Database db;
        openBank(db, older);
        // Every single-choice level ID is shifted by 100000 in both tables, so no ID in the older
        // copy matches the shipped numbering.
        db.exec(
            QStringLiteral("update ICOM_RADIO_LEVEL_TABLE set LEVEL_ID = LEVEL_ID + 100000; update "
                           "ICOM_RADIO_QUESTION_TABLE set LEVEL_ID = LEVEL_ID + 100000"));
        // The build id stored in the older copy is rewritten here; after the restore the test
        // expects the shipped bank's build id instead.
        writeBuildId(db, false);
        // The lowest shifted level; its text is what the collected record must point to after the
        // restore.
        Statement st = db.prepare(QStringLiteral(
            "select LEVEL_ID, TREE_ID, LEVEL_VALUE from ICOM_RADIO_LEVEL_TABLE order by LEVEL_ID limit 1"));
        QVERIFY(st.next());
        text = st.text(2);
        // The collection row stores the shifted ID, which does not exist in the shipped bank.
        RecordStore(db).addCollection(st.int64(0), 1, st.int64(1));
    }
    DataModule data(user);
    data.create();
    // The third argument is the shipped bank whose questions the restored records are carried
    // onto.
    restoreBank(data, older, shipped);
    Database reference;
    openBank(reference, shipped, true);
    QCOMPARE(readBuildId(data.db()), readBuildId(reference));
    // The collection joins onto a level with the same text, so it was renumbered to that
    // question's shipped ID.
    QCOMPARE(data.db()
                 .scalar(QStringLiteral("select r.LEVEL_VALUE from tbl_collect c join ICOM_RADIO_LEVEL_TABLE r on "
                                        "r.LEVEL_ID = c.LEVEL_ID"))
                 .toString(),
             text);
    // Level IDs are below 100000 again: the questions are the shipped ones, not the older
    // numbering.
    QVERIFY(data.db().scalar(QStringLiteral("select min(LEVEL_ID) from ICOM_RADIO_LEVEL_TABLE")).toLongLong() < 100000);
}

// A backup of a publisher's bank or of an older build has no practice tables: it is restored, and the restored bank
// gets them. A backup of today's bank carries them, answers and all.
void TestMaint::restore_practiceTables_absentAcceptedPresentCarried() {
    QTemporaryDir tmp;
    const QString folder = test::makeAppFolder(tmp, makeMarkedBank(tmp.path(), QStringLiteral("a.db3"), "LIVE"));
    const QString older = tmp.filePath(QStringLiteral("older.db3"));
    {
        Database db;
        // Made with the bank key and only the bank schema, as a backup from before the practice
        // tables existed would be.
        db.open(older, bankKey(), Database::OpenMode::Create);
        createBankSchema(db);
        db.exec(QStringLiteral("insert into kemu (ID, mz) values ('OLDER', 'zg')"));
    }
    DataModule data(folder);
    data.create();
    // Progress is read by question: the live bank's chapter 100 holds question 5.
    data.db().exec(QStringLiteral(
        "insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID) "
        "values (100, -1, '第一节', 1, 1, 1); insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, "
        "LEVEL_VALUE, EXPLAIN_VALUE, config_id, SUBJECT_ID) values (5, 100, 1, '题', '', 1, 1)"));
    AnswerStore(data.db()).record({5, 1, 100, 1, QStringLiteral("B"), true, 42, AnswerSource::Chapter});
    const QString backup = tmp.filePath(QStringLiteral("backup.db3"));
    // This backup carries the answer recorded just above.
    backupBank(data.bankPath(), backup);

    restoreBank(data, older);
    QCOMPARE(data.db().scalar(QStringLiteral("select ID from kemu")).toString(), QStringLiteral("OLDER"));
    AnswerStore answers(data.db());
    // The restored older bank has the practice tables, empty.
    QCOMPARE(answers.historySize(), 0);  // the tables are there again, empty
    // Recording works in the restored older bank; this answer to question 6 must not survive the
    // next restore.
    answers.record({6, 1, 100, 2, QStringLiteral("A"), false, 43, AnswerSource::Chapter});

    restoreBank(data, backup);
    QCOMPARE(data.db().scalar(QStringLiteral("select ID from kemu")).toString(), QStringLiteral("LIVE"));
    // Only question 5's answer B, marked right, is in chapter 100's progress: the backup's answers
    // came back and question 6's did not.
    QCOMPARE(AnswerStore(data.db()).chapterProgress(1, 100),
             (QVector<LatestAnswer>{{5, 1, QStringLiteral("B"), true}}));
    QCOMPARE(AnswerStore(data.db()).historySize(), 1);
}

// Runs the tests with a core application only, since this file opens no windows.
QTEST_GUILESS_MAIN(TestMaint)
#include "tst_maint.moc"
