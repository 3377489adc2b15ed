// The encrypted bank file: what reaches the disk, what a wrong key or a foreign file gives, and the column
// rules the program relies on.

#include "TestSupport.h"
#include "store/BankSchema.h"
#include "store/Database.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

using namespace examora;

// Each private slot below runs as one test; all of them share the temporary folder in m_tmp.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void bankFile_isEncryptedOnDisk();
    void open_badFile_clearErrorNamingFile_data();
    void open_badFile_clearErrorNamingFile();
    void closedConnection_statementFailsClearly();
    void affinities_keepCodeRules();
    void boundText_roundTripsExactly();
    void transaction_failedWrite_leavesNothing();

private:
    // Every test writes its bank into this one folder, so tests that need separate files pass
    // their own name to makeEmptyBank or build one such as "bad-%1.db3".
    QTemporaryDir m_tmp;
};

// The inner block ends the first Database's life before the file is read raw, so the inserted row
// has been written by the time its bytes are searched.
void TestDatabase::bankFile_isEncryptedOnDisk() {
    const QString path = test::makeEmptyBank(m_tmp.path());
    {
        Database db;
        openBank(db, path);
        db.prepare(QStringLiteral("insert into kemu (ID, mz) values (?, ?)"))
            .bindAll(QStringLiteral("主管药师 secret-title"), QStringLiteral("zgys"))
            .exec();
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A plain SQLite file begins with the text "SQLite format 3" and keeps its table names and
    // text values readable. Missing the header, the inserted text and the table name shows that
    // the whole file is encrypted, schema included.
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    QVERIFY(!bytes.contains("secret-title"));
    QVERIFY(!bytes.contains("ICOM_QUESTION_TREE_TABLE"));

    Database db;
    openBank(db, path, true);
    // Reading the row back through a new connection shows that the encrypted file still gives the
    // exact text, Chinese characters included.
    QCOMPARE(db.scalar(QStringLiteral("select ID from kemu")).toString(), QStringLiteral("主管药师 secret-title"));
}

// The kind column says how the bad file is made, and expect is a fragment the error message must
// contain. Every file that no bank key can decrypt shares one fragment; the empty file and the
// encrypted non-bank share another.
void TestDatabase::open_badFile_clearErrorNamingFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expect");
    QTest::newRow("missing") << "missing"
                             << "不存在";
    QTest::newRow("wrong key") << "wrongkey"
                               << "密钥不对";
    QTest::newRow("plain sqlite") << "plain"
                                  << "密钥不对";
    QTest::newRow("random bytes") << "random"
                                  << "密钥不对";
    QTest::newRow("text file") << "text"
                               << "密钥不对";
    QTest::newRow("truncated bank") << "truncated"
                                    << "题库";
    QTest::newRow("empty file") << "empty"
                                << "不是本程序的题库";
    QTest::newRow("encrypted, not a bank") << "foreign"
                                           << "不是本程序的题库";
}

// Each row builds its file, tries to open it as a bank and expects a DbError that names the file
// and keeps the connection closed.
void TestDatabase::open_badFile_clearErrorNamingFile() {
    QFETCH(QString, kind);
    QFETCH(QString, expect);
    const QString path = m_tmp.filePath(QStringLiteral("bad-%1.db3").arg(kind));
    // Removes a file left by an earlier run, so the "missing" row, which has no branch below,
    // really has no file.
    QFile::remove(path);
    auto writeFile = [&](const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // These three kinds are real databases holding one small table t. The key is another
    // 20-character key for "wrongkey", an empty key for "plain", and the real bank key for
    // "foreign", which gives a readable file that lacks the bank's tables.
    if (kind == QLatin1String("wrongkey") || kind == QLatin1String("plain") || kind == QLatin1String("foreign")) {
        Database db;
        const QByteArray key = kind == QLatin1String("wrongkey") ? QByteArrayLiteral("another-key-of-20-ch")
                               : kind == QLatin1String("plain")  ? QByteArray()
                                                                 : bankKey();
        db.open(path, key, Database::OpenMode::Create);
        db.exec(QStringLiteral("create table t (x); insert into t values (1)"));
    } else if (kind == QLatin1String("random")) {
        // 64 KiB of random bytes, filled one byte at a time from the generator's 32-bit values.
        QByteArray bytes(64 * 1024, '\0');
        for (char& c : bytes) c = static_cast<char>(QRandomGenerator::global()->generate());
        writeFile(bytes);
    } else if (kind == QLatin1String("text")) {
        writeFile("这不是题库，只是一个文本文件。\r\n");
    } else if (kind == QLatin1String("truncated")) {
        QFile whole(test::sampleBank());
        QVERIFY(whole.open(QIODevice::ReadOnly));
        // Keeps the first third of the sample bank; with integer division, a 3001-byte file would
        // keep 1000 bytes.
        writeFile(whole.read(whole.size() / 3));
    } else if (kind == QLatin1String("empty")) {
        writeFile({});
    }

    Database db;
    try {
        // Every kind except "truncated" must throw here, because reaching QFAIL means a bad file
        // opened.
        openBank(db, path);
        if (kind == QLatin1String("truncated")) {
            // A cut-off file may still open; reading all of it must fail cleanly.
            db.scalar(QStringLiteral("select count(*) from ICOM_RADIO_QUESTION_TABLE"));
            db.scalar(QStringLiteral("select count(*) from ICOM_ALL_QUESTION_TABLE"));
            const QString check = db.scalar(QStringLiteral("pragma integrity_check")).toString();
            QVERIFY2(check != QLatin1String("ok"), "a truncated bank passed the integrity check");
            return;
        }
        QFAIL("opening a bad file succeeded");
    } catch (const DbError& e) {
        // The message must carry this row's own file name, so a user can tell which file failed.
        QVERIFY2(e.message().contains(QStringLiteral("bad-%1.db3").arg(kind)), qPrintable(e.message()));
        QVERIFY2(e.message().contains(expect), qPrintable(e.message()));
        // A failed open must not leave a half-open connection behind.
        QVERIFY(!db.isOpen());
    }
}

// This Database was never opened, so prepare must throw with the "not open" text instead of
// running the statement.
void TestDatabase::closedConnection_statementFailsClearly() {
    Database db;
    try {
        db.prepare(QStringLiteral("select 1"));
        QFAIL("a statement on a closed connection ran");
    } catch (const DbError& e) {
        QVERIFY(e.message().contains(QStringLiteral("未打开")));
    }
}

// The bank's column types decide how text and numbers compare.
void TestDatabase::affinities_keepCodeRules() {
    Database db;
    openBank(db, test::makeEmptyBank(m_tmp.path(), QStringLiteral("affinity.db3")));
    // Codes written as text compare with numbers.
    db.exec(
        QStringLiteral("insert into ICOM_Person_Machine (LEVEL_ID, LEVEL_TYPE, LEVEL_CODE, serino) "
                       "values (1, '3', '31', '31.2')"));
    // The value '3' was inserted as text, so it can match the number 3 only if the column's
    // numeric affinity turned it into an integer on insert.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where level_type =3 ")).toInt(), 1);
    // A fresh exam row reads 0, never empty; serino keeps its text.
    QCOMPARE(db.scalar(QStringLiteral("select IF_TRUE from ICOM_Person_Machine")).toString(), QStringLiteral("0"));
    // With a numeric affinity, '31.2' would come back as a real number; getting the exact text
    // back shows that serino keeps text.
    QCOMPARE(db.scalar(QStringLiteral("select serino from ICOM_Person_Machine")).toString(), QStringLiteral("31.2"));
    // max(LEVEL_CODE) is numeric even when the codes were written as text.
    db.exec(
        QStringLiteral("insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE) values (1, 5, '9'), "
                       "(2, 5, '10')"));
    // Compared as text, '9' sorts above '10'; the expected 10 holds only if the codes were stored
    // as numbers.
    QCOMPARE(
        db.scalar(QStringLiteral("select max(LEVEL_CODE) from ICOM_RADIO_LEVEL_TABLE where TREE_ID=5")).toLongLong(),
        10LL);
    db.exec(QStringLiteral("insert into tbl_collect (LEVEL_ID, FUNCTION_TYPE) values (1, '2')"));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=2")).toInt(), 1);
    // These two header values mark the file as this program's bank and give its schema version.
    QCOMPARE(db.scalar(QStringLiteral("pragma application_id")).toInt(), kBankApplicationId);
    QCOMPARE(db.scalar(QStringLiteral("pragma user_version")).toInt(), kBankSchemaVersion);
}

void TestDatabase::boundText_roundTripsExactly() {
    Database db;
    openBank(db, test::makeEmptyBank(m_tmp.path(), QStringLiteral("text.db3")));
    // This mixes quotes, HTML, an SQL fragment, a character outside the Basic Multilingual Plane
    // (a surrogate pair in QString), CRLF and 100,000 more characters. A bound parameter must
    // store all of it exactly as given.
    const QString note = QStringLiteral("它's \"引号\" <b>HTML</b> '; drop table tbl_collect; -- 𠀀\r\n") +
                         QString(100000, QChar(u'药'));
    db.prepare(QStringLiteral("insert into tbl_collect (LEVEL_ID, FUNCTION_TYPE, notes) values (?, 2, ?)"))
        .bindAll(7, note)
        .exec();
    // The extra argument to scalar binds 7 to the statement's "?".
    QCOMPARE(db.scalar(QStringLiteral("select notes from tbl_collect where LEVEL_ID=?"), 7).toString(), note);
}

// The first insert succeeds and the second throws because its table does not exist. The exception
// leaves the block before commit, and the checks below show that the first insert was undone and
// no transaction stayed open.
void TestDatabase::transaction_failedWrite_leavesNothing() {
    Database db;
    openBank(db, test::makeEmptyBank(m_tmp.path(), QStringLiteral("tx.db3")));
    try {
        Transaction tx(db);
        db.exec(QStringLiteral("insert into tbl_temp_threetree (TREE_ID) values (1)"));
        db.exec(QStringLiteral("insert into no_such_table values (1)"));
        tx.commit();
        QFAIL("the failing write went through");
    } catch (const DbError&) {
    }
    QVERIFY(!db.inTransaction());
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_temp_threetree")).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
