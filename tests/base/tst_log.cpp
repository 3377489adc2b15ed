// The daily log file: line format, one file per day, appending, and a missing log folder; Qt's warnings and
// caught exceptions reaching it.

#include "base/ErrorTrace.h"
#include "base/Log.h"
#include "base/LogHandler.h"
#include "store/DbError.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace examora;
using namespace examora::base;

// Rows hold the exception behind a shared_ptr to std::exception. Each row can then carry its own
// derived type (DbError, runtime_error), and the test uses it through *error without slicing.
Q_DECLARE_METATYPE(std::shared_ptr<std::exception>)

namespace {
// An unopenable or missing file gives empty bytes, so "nothing was written" compares equal to an
// empty expected text.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class TestLog : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and row. It removes the handler and clears the injected clock, so a
    // fixed time or a handler left by one test cannot reach the next.
    void cleanup() {
        removeLogHandler();
        Log::setClock({});
    }
    void formatLine_data();
    void formatLine();
    void writeLog_appendsPerDay_createsFolder();
    void writeLog_unwritable_throws();
    void logHandler_warningsAndWorse_data();
    void logHandler_warningsAndWorse();
    void logHandler_logUnwritable_messageStillPassedOn();
    void logCaught_classAndText_data();
    void logCaught_classAndText();
};

// The rows cover the 24-hour clock and zero padding of month, day and hour. The file path is the
// folder, then "log/", then the date, then "Log.txt".
void TestLog::formatLine_data() {
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("file");
    QTest::newRow("evening, 24-hour clock")
        << QDateTime(QDate(2015, 3, 1), QTime(21, 5, 7)) << "2015-03-01 21:05:07  hello"
        << "log/2015-03-01Log.txt";
    QTest::newRow("morning, padded") << QDateTime(QDate(2026, 1, 9), QTime(9, 0, 3)) << "2026-01-09 09:00:03  hello"
                                     << "log/2026-01-09Log.txt";
}

void TestLog::formatLine() {
    QFETCH(QDateTime, when);
    QFETCH(QString, line);
    QFETCH(QString, file);
    // formatLine and pathFor only build text here, so "/app" is never created.
    Log::setFolder(QStringLiteral("/app"));
    QCOMPARE(Log::formatLine(when, QStringLiteral("hello")), line);
    QCOMPARE(Log::pathFor(when), QStringLiteral("/app/") + file);
}

void TestLog::writeLog_appendsPerDay_createsFolder() {
    QTemporaryDir tmp;
    Log::setFolder(tmp.path());  // no log folder yet
    // Starts two seconds before midnight. The third write, three seconds later at 00:00:01, must
    // therefore land in the next day's file while the first two share one file.
    QDateTime now(QDate(2015, 3, 1), QTime(23, 59, 58));
    Log::setClock([&] { return now; });
    writeLog(QStringLiteral("first"));
    now = now.addSecs(1);
    // Quotes, Chinese and leading spaces pass through unchanged after the two-space separator that
    // follows the time stamp.
    writeLog(QStringLiteral("  ---->  [x] \"InfoDlg调用错误\" ----> 错误单元： [E]"));
    now = now.addSecs(2);  // after midnight
    writeLog(QStringLiteral("next day"));

    // Lines end in CRLF, and the expected text is converted with toLocal8Bit to match the bytes in
    // the file.
    QCOMPARE(readAll(tmp.filePath(QStringLiteral("log/2015-03-01Log.txt"))),
             QStringLiteral("2015-03-01 23:59:58  first\r\n2015-03-01 23:59:59    ---->  [x] \"InfoDlg调用错误\" ----> "
                            "错误单元： [E]\r\n")
                 .toLocal8Bit());
    QCOMPARE(readAll(tmp.filePath(QStringLiteral("log/2015-03-02Log.txt"))),
             QByteArray("2015-03-02 00:00:01  next day\r\n"));
}

void TestLog::writeLog_unwritable_throws() {
    QTemporaryDir tmp;
    // The log path is taken by a folder: the file cannot be opened.
    Log::setFolder(tmp.path());
    Log::setClock([] { return QDateTime(QDate(2020, 2, 2), QTime(2, 2, 2)); });
    // A folder created at the log file's own path makes the file impossible to open, and writeLog
    // must report that by throwing LogError.
    QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("log/2020-02-02Log.txt"))));
    QVERIFY_THROWS_EXCEPTION(LogError, writeLog(QStringLiteral("lost")));
}

void TestLog::logHandler_warningsAndWorse_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("message");
    // An empty logged value means the handler must write no line at all for that level.
    QTest::addColumn<QString>("logged");  // the line's text after the time stamp; empty: no line
    QTest::newRow("qWarning") << int(QtWarningMsg) << "default"
                              << "磁盘已满"
                              << "warning: 磁盘已满";
    QTest::newRow("category, critical") << int(QtCriticalMsg) << "examora.maint"
                                        << "x"
                                        << "critical examora.maint: x";
    // LF and CRLF alike become " | ", so a message of several lines stays one log line.
    QTest::newRow("several lines, one log line") << int(QtWarningMsg) << "examora.store"
                                                 << "a\nb\r\nc"
                                                 << "warning examora.store: a | b | c";
    QTest::newRow("info stays out") << int(QtInfoMsg) << "examora.app"
                                    << "started"
                                    << "";
    QTest::newRow("debug stays out") << int(QtDebugMsg) << "examora.browser"
                                     << "console"
                                     << "";
}

void TestLog::logHandler_warningsAndWorse() {
    QFETCH(int, type);
    QFETCH(QString, category);
    QFETCH(QString, message);
    QFETCH(QString, logged);
    QTemporaryDir tmp;
    Log::setFolder(tmp.path());
    const QDateTime when(QDate(2021, 5, 6), QTime(7, 8, 9));
    Log::setClock([&] { return when; });
    const QByteArray name = category.toUtf8();
    // QLoggingCategory keeps the name's pointer without copying it, so name must live at least as
    // long as cat. Both last to the end of the function.
    const QLoggingCategory cat(name.constData());
    const QMessageLogger logger;
    installLogHandler();
    // The message still reaches the handler installed before (here the test's own, which checks for it).
    QTest::ignoreMessage(QtMsgType(type), message.toUtf8().constData());
    switch (QtMsgType(type)) {
        case QtDebugMsg:
            logger.debug(cat).noquote() << message;
            break;
        case QtInfoMsg:
            logger.info(cat).noquote() << message;
            break;
        case QtWarningMsg:
            // The "default" row goes through qWarning, so the message reaches the default category
            // and is logged with no category name after the level.
            if (category == QLatin1String("default"))
                qWarning("%s", message.toUtf8().constData());
            else
                logger.warning(cat).noquote() << message;
            break;
        default:
            logger.critical(cat).noquote() << message;
            break;
    }
    removeLogHandler();
    // The expected line is built with formatLine at the fixed time, so each row differs only in
    // the text after the stamp. An empty row expects an empty file.
    const QString expected = logged.isEmpty() ? QString() : Log::formatLine(when, logged) + QStringLiteral("\r\n");
    QCOMPARE(QString::fromLocal8Bit(readAll(Log::pathFor(when))), expected);
    // Once removed, the handler writes nothing more.
    QTest::ignoreMessage(QtWarningMsg, "after");
    qWarning("after");
    QCOMPARE(QString::fromLocal8Bit(readAll(Log::pathFor(when))), expected);
}

void TestLog::logHandler_logUnwritable_messageStillPassedOn() {
    QTemporaryDir tmp;
    Log::setFolder(tmp.path());
    Log::setClock([] { return QDateTime(QDate(2020, 2, 2), QTime(2, 2, 2)); });
    // A folder takes the log file's path, as in writeLog_unwritable_throws, so every write attempt
    // fails.
    QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("log/2020-02-02Log.txt"))));
    installLogHandler();
    QTest::ignoreMessage(QtWarningMsg, "nowhere to write");
    // The handler must absorb the write failure instead of letting LogError escape, and it must
    // still pass the message on to QtTest.
    qWarning("nowhere to write");  // neither throws nor is lost
    removeLogHandler();

    // Before the program knows its folder nothing is written, not even beside the working directory.
    Log::setFolder(QString());
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp.path()));
    // rmpath removes the blocking folder and its now-empty parent "log", so the final check starts
    // from a folder with no log in it.
    QVERIFY(QDir().rmpath(QStringLiteral("log/2020-02-02Log.txt")));
    installLogHandler();
    QTest::ignoreMessage(QtWarningMsg, "too early");
    qWarning("too early");
    removeLogHandler();
    QDir::setCurrent(cwd);
    QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("log"))));
}

void TestLog::logCaught_classAndText_data() {
    QTest::addColumn<std::shared_ptr<std::exception>>("error");
    QTest::addColumn<QString>("logged");
    QTest::newRow("bank error")
        << std::shared_ptr<std::exception>(std::make_shared<DbError>(QStringLiteral("题库操作失败：busy")))
        << "warning examora.maint: backup to D:\\x: [examora::DbError] other 题库操作失败：busy";
    QTest::newRow("UTF-8 text") << std::shared_ptr<std::exception>(
                                       std::make_shared<std::runtime_error>("无法写入 D:\\x"))
                                << "warning examora.maint: backup to D:\\x: [std::runtime_error] other 无法写入 D:\\x";
}

void TestLog::logCaught_classAndText() {
    QFETCH(std::shared_ptr<std::exception>, error);
    QFETCH(QString, logged);
    QTemporaryDir tmp;
    Log::setFolder(tmp.path());
    const QDateTime when(QDate(2021, 5, 6), QTime(7, 8, 9));
    Log::setClock([&] { return when; });
    const QLoggingCategory maint("examora.maint");
    installLogHandler();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^backup to")));
    // The context "backup to D:\x" is plain text in the line. Only the exception supplies the
    // class, the cause and the message.
    logCaught(maint, QStringLiteral("backup to D:\\x"), *error);
    removeLogHandler();
    QCOMPARE(QString::fromLocal8Bit(readAll(Log::pathFor(when))),
             Log::formatLine(when, logged) + QStringLiteral("\r\n"));
}

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
