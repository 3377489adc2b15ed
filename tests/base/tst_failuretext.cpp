// What a candidate reads about a failure and what the log keeps of it: real failures of the engine (a full disk
// through the failing-disk layer, a bank the engine will only read, random bytes, a bank held by another
// connection, a bad statement) and of the system (errno), each with its Chinese text and its log line.

#include "FaultVfs.h"
#include "TestSupport.h"
#include "base/ErrorTrace.h"
#include "base/FailureText.h"
#include "base/Log.h"
#include "base/LogHandler.h"
#include "store/BankSchema.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

using namespace examora;
using base::FailureCause;
using test::FaultVfs;

// Registers FailureCause with Qt's meta-type system so that data rows can hold it as a column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(examora::base::FailureCause)

namespace {

// What the candidate reads holds no Latin letters once the bank's path is taken out: no engine message, no
// statement, no English word.
bool onlyChineseBesides(QString text, const QString& path) {
    // The path is stripped in two forms: as the file and as its folder. The disk-full text names
    // the folder, while the damaged and no-permission texts name the file. An empty path strips
    // nothing, so texts that name no bank are checked whole.
    if (!path.isEmpty()) {
        text.remove(QDir::toNativeSeparators(path));
        text.remove(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    }
    // Only ASCII letters count as a leak. Digits, punctuation and the Chinese wording pass, so a
    // text such as an errno number or a colon does not fail the check.
    return !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

}  // namespace

// Each data row makes a real failure happen, catches the exception and checks three things about
// it: the cause it maps to, the text a candidate reads, and the single log line that keeps the
// engine's details.
class TestFailureText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void bankFailures_data();
    void bankFailures();
    void wordedBankErrors_shownAsWritten();
    void systemAndNetworkFailures_data();
    void systemAndNetworkFailures();
    void logCaught_writesOneLine();
    void windowsErrorCodes_sameCausesAsPosix_data();
    void windowsErrorCodes_sameCausesAsPosix();

private:
    // Holds every bank made by bankFailures for the whole run. Each row names its file after its
    // kind, so the rows never reuse a file.
    QTemporaryDir m_tmp;
};

void TestFailureText::initTestCase() {
    QVERIFY(m_tmp.isValid());
    // The failing-disk layer is installed once for the whole run. Only the full row arms it, and
    // cleanup disarms it after every row.
    FaultVfs::install();
}

// Runs after each row, including one that failed part-way. An armed fault from the full row
// therefore cannot make writes fail in the rows after it.
void TestFailureText::cleanup() { FaultVfs::disarm(); }

// A row gives the way to make the engine fail (kind), the cause that failure must map to, the
// opening of the candidate's text, and a fragment of the engine's message that must survive into
// the log line.
void TestFailureText::bankFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FailureCause>("cause");
    QTest::addColumn<QString>("text");    // the text begins so
    QTest::addColumn<QString>("engine");  // the engine's words, kept for the log
    QTest::addRow("disk full") << "full" << FailureCause::DiskFull << "磁盘空间不足"
                               << "database or disk is full";
    QTest::addRow("read-only bank") << "readonly" << FailureCause::NoPermission << "没有写入题库的权限"
                                    << "attempt to write a readonly database";
    QTest::addRow("random bytes") << "random" << FailureCause::Damaged << "题库文件 "
                                  << "file is not a database";
    QTest::addRow("held by another connection") << "busy" << FailureCause::Busy << "题库正被另一个程序使用"
                                                << "database is locked";
    QTest::addRow("anything else") << "other" << FailureCause::Other << "操作失败"
                                   << "no such table";
}

void TestFailureText::bankFailures() {
    QFETCH(QString, kind);
    QFETCH(FailureCause, cause);
    QFETCH(QString, text);
    QFETCH(QString, engine);

    // Each kind gets its own fresh empty bank, for example full.db3 or busy.db3, so a lock or
    // damaged file from one row never meets another row.
    const QString path = test::makeEmptyBank(m_tmp.path(), kind + QStringLiteral(".db3"));
    const QString insert = QStringLiteral("insert into tbl_temp_threetree (TREE_ID) values (1)");
    // other is declared before the try, so it outlives the catch block. In the busy row its
    // exclusive transaction therefore stays held while the error is examined. In the other rows it
    // is never opened.
    Database db;
    Database other;
    try {
        // The empty bank is overwritten with 64 KiB of random bytes before opening. Whether
        // openBank or a later call notices that the file is not a database, the result is a
        // DbError that the catch below examines.
        if (kind == QLatin1String("random")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray bytes(64 * 1024, '\0');
            for (char& c : bytes) c = static_cast<char>(QRandomGenerator::global()->generate());
            f.write(bytes);
            f.close();
        }
        openBank(db, path);
        if (kind == QLatin1String("full")) {
            // The layer is armed only after openBank has succeeded. Opening therefore works, and
            // the insert is the first write to meet the full disk.
            FaultVfs::arm(1, FaultVfs::Mode::FromThenOn);
            db.exec(insert);
        } else if (kind == QLatin1String("readonly")) {
            // query_only makes this connection refuse every write, so the insert fails with the
            // engine's read-only error even though the file itself can be written.
            db.exec(QStringLiteral("pragma query_only=1"));
            db.exec(insert);
        } else if (kind == QLatin1String("busy")) {
            // The second connection takes an exclusive lock, and db's busy timeout is set to zero.
            // The insert then fails at once with "database is locked" instead of waiting for the
            // lock to clear.
            openBank(other, path);
            other.exec(QStringLiteral("begin exclusive"));
            sqlite3_busy_timeout(db.handle(), 0);
            db.exec(insert);
        } else if (kind == QLatin1String("other")) {
            // The missing table throws DbError from prepare or from the first step. Either way the
            // error must map to Other, the catch-all cause.
            db.prepare(QStringLiteral("select * from no_such_table")).next();
        }
        // Reached only if nothing threw, so a row whose failure is quietly absorbed fails here
        // instead of passing unchecked.
        QFAIL("the failure did not happen");
    } catch (const DbError& e) {
        QCOMPARE(base::failureCause(e), cause);
        const QString shown = base::failureText(e);
        QVERIFY2(shown.startsWith(text), qPrintable(shown));
        QVERIFY2(onlyChineseBesides(shown, path), qPrintable(shown));
        // Damaged and no-permission texts must name the bank file in native separators. The
        // disk-full text must name m_tmp.path(), the folder that holds the bank.
        if (cause == FailureCause::Damaged || cause == FailureCause::NoPermission)
            QVERIFY2(shown.contains(QDir::toNativeSeparators(path)), qPrintable(shown));
        if (cause == FailureCause::DiskFull)
            QVERIFY2(shown.contains(QDir::toNativeSeparators(m_tmp.path())), qPrintable(shown));

        // The log keeps what the candidate is spared: the engine's words, the statement, the code, the context.
        const QString line = base::failureLogLine(e, QStringLiteral("test %1").arg(kind));
        // For example, the busy row must begin with "test busy: [examora::DbError] " followed by
        // causeName(Busy). The engine's words, "sqlite" with the code and, for writes, the
        // statement come after that.
        QVERIFY2(line.startsWith(QStringLiteral("test %1: [examora::DbError] %2").arg(kind, base::causeName(cause))),
                 qPrintable(line));
        QVERIFY2(line.contains(engine), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("sqlite %1").arg(e.sqliteCode())), qPrintable(line));
        // One failure must stay one line in the log. An engine message or statement containing a
        // newline would otherwise split the entry.
        QVERIFY2(!line.contains(QLatin1Char('\n')), qPrintable(line));
        // In both of these rows the failure comes from exec of the insert, so the statement text
        // must be carried into the line for whoever reads the log.
        if (kind == QLatin1String("full") || kind == QLatin1String("readonly"))
            QVERIFY2(line.contains(insert), qPrintable(line));
    }
}

void TestFailureText::wordedBankErrors_shownAsWritten() {
    Database db;
    const QString missing = m_tmp.filePath(QStringLiteral("missing.db3"));
    try {
        // A path with no file must throw instead of creating a new empty bank. The whole text is
        // compared, with the path in native separators.
        openBank(db, missing);
        QFAIL("a missing bank opened");
    } catch (const DbError& e) {
        QCOMPARE(base::failureText(e), QStringLiteral("题库文件不存在：%1").arg(QDir::toNativeSeparators(missing)));
    }
    // A closed bank: the candidate is told so; the statement is for the log only.
    try {
        // db never opened, so prepare must throw. The candidate sees only that the bank is not
        // open, while the table name appears in the log line alone.
        db.prepare(QStringLiteral("select count(*) from ICOM_RADIO_QUESTION_TABLE"));
        QFAIL("a statement ran on a closed bank");
    } catch (const DbError& e) {
        const QString shown = base::failureText(e);
        QVERIFY2(shown.contains(QStringLiteral("未打开")), qPrintable(shown));
        QVERIFY2(onlyChineseBesides(shown, missing), qPrintable(shown));
        QVERIFY(base::failureLogLine(e, {}).contains(QStringLiteral("ICOM_RADIO_QUESTION_TABLE")));
    }
}

void TestFailureText::systemAndNetworkFailures_data() {
    // 0 and -1 are row markers, not errno values. Only rows with positive values are real errno
    // codes.
    QTest::addColumn<int>("error");  // 0: a network error, -1: an ordinary exception
    QTest::addColumn<FailureCause>("cause");
    QTest::addColumn<QString>("text");
    QTest::addRow("no space") << ENOSPC << FailureCause::DiskFull << "磁盘空间不足";
    QTest::addRow("quota") << EDQUOT << FailureCause::DiskFull << "磁盘空间不足";
    QTest::addRow("access denied") << EACCES << FailureCause::NoPermission << "没有写入权限";
    QTest::addRow("read-only file system") << EROFS << FailureCause::NoPermission << "没有写入权限";
    QTest::addRow("connection refused") << ECONNREFUSED << FailureCause::Network << "网络连接失败";
    QTest::addRow("network error") << 0 << FailureCause::Network << "网络连接失败";
    QTest::addRow("anything else") << -1 << FailureCause::Other << "操作失败";
}

void TestFailureText::systemAndNetworkFailures() {
    QFETCH(int, error);
    QFETCH(FailureCause, cause);
    QFETCH(QString, text);
    // Every row gets the same checks: the cause, the opening of the text, no Latin letters (with
    // no path to strip), and the exception's what() kept verbatim in the log line.
    auto check = [&](const std::exception& e) {
        QCOMPARE(base::failureCause(e), cause);
        const QString shown = base::failureText(e);
        QVERIFY2(shown.startsWith(text), qPrintable(shown));
        QVERIFY2(onlyChineseBesides(shown, {}), qPrintable(shown));
        QVERIFY2(base::failureLogLine(e, {}).contains(QString::fromUtf8(e.what())),
                 qPrintable(base::failureLogLine(e, {})));
    };
    if (error > 0) {
        // Each errno is thrown both as filesystem_error with the generic category and as
        // system_error with the system category. Both wrappers must reach the same cause, and
        // causeOfErrno on the bare number must agree with them.
        check(std::filesystem::filesystem_error("copy failed", "/tmp/a",
                                                std::error_code(error, std::generic_category())));
        check(std::system_error(error, std::system_category(), "write"));
        QCOMPARE(base::causeOfErrno(error), cause);
    } else if (error == 0) {
        check(base::NetworkError(QStringLiteral("Connection refused")));
    } else {
        // A plain runtime_error carrying an English library message must still map to Other, and
        // none of its English may reach the candidate.
        check(std::runtime_error("vector::_M_range_check"));
    }
}

// Each Windows code is paired with the errno value whose cause it must share. The sharing and lock
// rows, for example, must both give whatever cause EBUSY gives.
void TestFailureText::windowsErrorCodes_sameCausesAsPosix_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("posix");
    QTest::newRow("access denied") << 5 << EACCES;
    QTest::newRow("sharing violation") << 32 << EBUSY;
    QTest::newRow("lock violation") << 33 << EBUSY;
    QTest::newRow("disk full") << 112 << ENOSPC;
    QTest::newRow("handle disk full") << 39 << ENOSPC;
    QTest::newRow("write protected") << 19 << EROFS;
    QTest::newRow("network name deleted") << 64 << ENETUNREACH;
    QTest::newRow("file not found") << 2 << ENOENT;
}

void TestFailureText::windowsErrorCodes_sameCausesAsPosix() {
    QFETCH(int, code);
    QFETCH(int, posix);
    // The cause from causeOfWindowsError is compared with causeOfErrno instead of a fixed cause. A
    // change to the errno mapping is therefore followed here, and the two tables cannot drift
    // apart unnoticed.
    QCOMPARE(base::causeOfWindowsError(code), base::causeOfErrno(posix));
}

void TestFailureText::logCaught_writesOneLine() {
    QTemporaryDir folder;
    // The log folder points into a fresh temporary folder so the run writes nowhere else. It is
    // reset to empty at the end of the test.
    base::Log::setFolder(folder.path());
    const QLoggingCategory records("examora.records");
    base::installLogHandler();
    // The handler passes the message on to the handler installed before it, which is QtTest's own.
    // ignoreMessage stops that warning from failing the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^saving a note: ")));
    base::logCaught(records, QStringLiteral("saving a note"),
                    std::system_error(ENOSPC, std::generic_category(), "write"));
    base::removeLogHandler();
    // The day's file is found through Log::now(), the same clock the handler stamps its lines
    // with.
    QFile log(base::Log::pathFor(base::Log::now()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(log.readAll());
    // Exactly one CRLF in the file means logCaught wrote exactly one line.
    QCOMPARE(text.count(QStringLiteral("\r\n")), 1);
    // Expected shape: the level, the category, the context, the exception class in brackets, the
    // cause name and then "(errno" with the number.
    QVERIFY2(
        text.contains(QStringLiteral("warning examora.records: saving a note: [std::system_error] disk full (errno %1 ")
                          .arg(ENOSPC)),
        qPrintable(text));
    base::Log::setFolder({});
}

QTEST_GUILESS_MAIN(TestFailureText)
#include "tst_failuretext.moc"
