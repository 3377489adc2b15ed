// The daily log file: line format, one file per day, appending, and a missing log folder.

#include "base/Log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace examora;

namespace {
// Reads a whole file; a file that is absent or cannot be opened reads as empty bytes, so the
// comparison fails instead of the read erroring.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class TestLog : public QObject {
    Q_OBJECT
private slots:
    // Each case that fixes the clock has it cleared here, so a later case does not keep a frozen
    // time.
    void cleanup() { base::Log::setClock({}); }
    void formatLine_data();
    void formatLine();
    void writeLog_appendsPerDay_createsFolder();
    void writeLog_unwritable_throws();
};

// Each row gives a time, the line expected for "hello" and the file under the log folder; the
// stamp is zero padded on a 24-hour clock and two spaces part it from the text.
void TestLog::formatLine_data() {
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("file");
    QTest::newRow("evening, 24-hour clock") << QDateTime(QDate(2015, 3, 1), QTime(21, 5, 7)) << "2015-03-01 21:05:07  hello"
                                             << "log/2015-03-01Log.txt";
    QTest::newRow("morning, padded") << QDateTime(QDate(2026, 1, 9), QTime(9, 0, 3)) << "2026-01-09 09:00:03  hello"
                                     << "log/2026-01-09Log.txt";
}

void TestLog::formatLine() {
    QFETCH(QDateTime, when);
    QFETCH(QString, line);
    QFETCH(QString, file);
    base::Log::setFolder(QStringLiteral("/app"));
    QCOMPARE(base::Log::formatLine(when, QStringLiteral("hello")), line);
    // The path is the folder, then "log/", then the date followed by "Log.txt".
    QCOMPARE(base::Log::pathFor(when), QStringLiteral("/app/") + file);
}

void TestLog::writeLog_appendsPerDay_createsFolder() {
    QTemporaryDir tmp;
    base::Log::setFolder(tmp.path());  // no log folder yet
    // Starting two seconds before midnight: 23:59:58 and 23:59:59 land in the 1 March file, and
    // two more seconds give 00:00:01 in the 2 March file.
    QDateTime now(QDate(2015, 3, 1), QTime(23, 59, 58));
    base::Log::setClock([&] { return now; });
    base::writeLog(QStringLiteral("first"));
    now = now.addSecs(1);
    base::writeLog(QStringLiteral("  ---->  [x] \"InfoDlg调用错误\" ----> 错误单元： [E]"));
    now = now.addSecs(2);  // after midnight
    base::writeLog(QStringLiteral("next day"));

    // Each line ends in CRLF, and the expected bytes are the text in the local 8-bit encoding, the
    // Chinese included.
    QCOMPARE(readAll(tmp.filePath(QStringLiteral("log/2015-03-01Log.txt"))),
             QStringLiteral("2015-03-01 23:59:58  first\r\n2015-03-01 23:59:59    ---->  [x] \"InfoDlg调用错误\" ----> "
                            "错误单元： [E]\r\n")
                 .toLocal8Bit());
    QCOMPARE(readAll(tmp.filePath(QStringLiteral("log/2015-03-02Log.txt"))), QByteArray("2015-03-02 00:00:01  next day\r\n"));
}

void TestLog::writeLog_unwritable_throws() {
    QTemporaryDir tmp;
    // The log path is taken by a folder: the file cannot be opened.
    base::Log::setFolder(tmp.path());
    base::Log::setClock([] { return QDateTime(QDate(2020, 2, 2), QTime(2, 2, 2)); });
    // A folder made at the exact path of the day's file leaves nothing to open for appending, so
    // writeLog must throw LogError.
    QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("log/2020-02-02Log.txt"))));
    QVERIFY_THROWS_EXCEPTION(base::LogError, base::writeLog(QStringLiteral("lost")));
}

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
