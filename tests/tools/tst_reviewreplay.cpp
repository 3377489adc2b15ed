// examora-bank review-replay: the printed format, a log in any order, and bad logs refused with one line.

#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace examora;

// Drives examora-bank review-replay through test::runBankTool on logs written to a temporary
// directory, checking stdout, stderr and the exit code of each run.
class TestReviewReplayTool : public QObject {
    Q_OBJECT
private slots:
    void replay_printsOneLinePerQuestionAscending();
    void replay_badLog_oneLineAndFailure_data();
    void replay_badLog_oneLineAndFailure();

private:
    // Writes the text to log.csv in m_tmp, truncating it so each call replaces the previous log,
    // and returns the path; if the file cannot be opened it returns an empty path instead.
    QString writeLog(const QByteArray& text);
    // Lives as long as the test object, so every log of the run shares one directory, which
    // QTemporaryDir removes when destroyed.
    QTemporaryDir m_tmp;
};

QString TestReviewReplayTool::writeLog(const QByteArray& text) {
    const QString path = m_tmp.filePath(QStringLiteral("log.csv"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(text);
    return path;
}

void TestReviewReplayTool::replay_printsOneLinePerQuestionAscending() {
    // Shuffled lines, CR LF ends and a blank line; values as the reference scheduler gives them.
    const QString log = writeLog(
        "7,1700090000000,3\r\n"
        "3,1700086400000,1\r\n"
        "7,1703000000000,4\r\n"
        "\r\n"
        "7,1700000000000,3\r\n"
        "7,1700500000000,2\r\n"
        "3,1700000000000,1\r\n"
        "7,1700003600000,1\r\n"
        "12,1700000000000,3");
    QByteArray out, err;
    // Exit code 0 and an empty stderr mean the shuffled lines, the CR LF endings and the blank
    // line were all accepted.
    QCOMPARE(test::runBankTool({QStringLiteral("review-replay"), log}, &out, &err), 0);
    // Questions come out in numeric order, 3, 7, 12, not the text order 12, 3, 7; question 7
    // gathers its five lines although they are scattered through the file.
    QCOMPARE(out, QByteArray("3 0.100886 8.806304 1700172800000\n"
                             "7 37.228423 7.647126 1706196800000\n"
                             "12 2.306500 2.118104 1700259200000\n"));
    QVERIFY(err.isEmpty());

    // An empty log replays to nothing.
    QCOMPARE(test::runBankTool({QStringLiteral("review-replay"), writeLog("")}, &out, &err), 0);
    QVERIFY(out.isEmpty());
}

// Each row pairs a bad log with a fragment the single stderr line must contain; the ":N:" part is
// the 1-based number of the offending line.
void TestReviewReplayTool::replay_badLog_oneLineAndFailure_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("two fields") << QByteArray("1,1700000000000,3\n2,1700000000000\n") << QByteArray(":2: 2 field(s)");
    QTest::newRow("four fields") << QByteArray("1,1700000000000,3,9\n") << QByteArray(":1: more than three fields");
    QTest::newRow("id not a number") << QByteArray("q1,1700000000000,3\n") << QByteArray(":1: question_id");
    QTest::newRow("empty time") << QByteArray("1,,3\n") << QByteArray(":1: unix_ms is not");
    // A fractional time is refused with the same message as an empty one, so unix_ms must be a
    // whole number.
    QTest::newRow("time with a fraction") << QByteArray("1,1700000000000.5,3\n") << QByteArray(":1: unix_ms is not");
    QTest::newRow("negative time") << QByteArray("1,-5,3\n") << QByteArray(":1: unix_ms out of range");
    QTest::newRow("time past the last date")
        << QByteArray("1,9000000000000000,3\n") << QByteArray(":1: unix_ms out of range");
    QTest::newRow("rating 0") << QByteArray("1,1700000000000,0\n") << QByteArray(":1: rating must be");
    QTest::newRow("rating 5") << QByteArray("1,1,3\n1,1700000000000,5\n") << QByteArray(":2: rating must be");
    // A header line is not skipped; it fails on its first field.
    QTest::newRow("header line") << QByteArray("question_id,unix_ms,rating\n1,1,3\n") << QByteArray(":1: question_id");
}

void TestReviewReplayTool::replay_badLog_oneLineAndFailure() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, message);
    QByteArray out, err;
    // Exit code 1 with an empty stdout: a bad log prints no partial replay.
    QCOMPARE(test::runBankTool({QStringLiteral("review-replay"), writeLog(text)}, &out, &err), 1);
    QVERIFY(out.isEmpty());
    // stderr must start with the tool prefix, hold exactly one newline and contain the row's
    // fragment; QVERIFY2 prints stderr when this fails.
    QVERIFY2(err.startsWith("examora-bank: ") && err.count('\n') == 1 && err.contains(message), err.constData());
}

QTEST_GUILESS_MAIN(TestReviewReplayTool)
#include "tst_reviewreplay.moc"
