// Our replay against the reference scheduler (the npm package ts-fsrs, pinned and cached by the fixture
// fsrs_reference_package) on random logs: the bank tool's review-replay and the reference's own replay of the same
// file must agree on stability and difficulty within 1e-4 and on the due time exactly.

#include "TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace examora;

namespace {

// Holds one question's final memory as printed on an output line of either replay.
struct Replayed {
    double stability = 0;
    double difficulty = 0;
    qint64 dueMs = 0;
};

// Parses lines of four space-separated fields: id, stability, difficulty and due time in ms. Any
// line with a different field count or an unreadable number empties the result and sets *error, so
// a half-parsed output never reaches the comparison.
std::map<qint64, Replayed> parseReplay(const QByteArray& text, QString* error) {
    std::map<qint64, Replayed> out;
    for (const QByteArray& line : text.split('\n')) {
        // This skips the empty piece that the trailing newline leaves after split, as well as any
        // blank lines.
        if (line.isEmpty()) continue;
        const QList<QByteArray> f = line.split(' ');
        bool ok[4] = {false, false, false, false};
        if (f.size() == 4) {
            const qint64 id = f[0].toLongLong(&ok[0]);
            // If an id repeats, its last line wins.
            out[id] = {f[1].toDouble(&ok[1]), f[2].toDouble(&ok[2]), f[3].toLongLong(&ok[3])};
        }
        if (f.size() != 4 || !(ok[0] && ok[1] && ok[2] && ok[3])) {
            *error = QStringLiteral("unreadable line: ") + QString::fromUtf8(line);
            return {};
        }
    }
    return out;
}

// A random log: questions reviewed a few to many times, at gaps from minutes to years, some right around
// midnight UTC, lines shuffled.
QByteArray randomLog(quint32 seed, int questions, qint64 longestGapDays) {
    // The generator is seeded, so each data row writes the same log on every run and a failure can
    // be reproduced.
    QRandomGenerator rng(seed);
    QList<QByteArray> lines;
    const qint64 day = 86'400'000;
    for (int q = 0; q < questions; ++q) {
        // Ids are drawn from 1 to 1,999,999, so two questions can share an id; both replays then
        // read one merged history for it.
        const qint64 id = rng.bounded(1, 2'000'000);
        qint64 at = 1'600'000'000'000 + rng.bounded(0, 400) * day + rng.bounded(0, 86'400) * 1000;
        const int reviews = rng.bounded(1, 30);
        for (int r = 0; r < reviews; ++r) {
            const int roll = rng.bounded(100);
            // Rolls 0–19 give Again, 20–34 Hard, 35–89 Good and 90–99 Easy, which is 20, 15, 55
            // and 10 per cent.
            const int rating = roll < 20 ? 1 : roll < 35 ? 2 : roll < 90 ? 3 : 4;
            // Each line has the form id,time in ms,rating.
            lines << QByteArray::number(id) + ',' + QByteArray::number(at) + ',' + QByteArray::number(rating);
            // There are four equally likely cases and the default takes two of them, so half of
            // all gaps are whole days.
            switch (rng.bounded(4)) {
                case 0:  // the same day or the next, within hours
                    at += rng.bounded(0, 6 * 3600) * 1000;
                    break;
                case 1:  // to just before or after a midnight
                    // (at / day + 1) * day is the next UTC midnight; the new time lands 1 to 599
                    // seconds on either side of it.
                    at = (at / day + 1) * day + (rng.bounded(2) ? -1 : 1) * rng.bounded(1, 600) * 1000;
                    break;
                default:  // days to years
                    // The upper bounds of bounded are exclusive, so with longestGapDays 20 a gap
                    // is 1 to 19 days plus up to a day's worth of seconds.
                    at += rng.bounded(qint64(1), longestGapDays) * day + rng.bounded(0, 86'400) * 1000;
            }
        }
    }
    // This is a Fisher–Yates shuffle driven by the same generator, so the order stays reproducible
    // and both replays have to sort the events by time themselves.
    for (qsizetype i = lines.size() - 1; i > 0; --i) lines.swapItemsAt(i, rng.bounded(i + 1));
    return lines.join('\n') + '\n';
}

}  // namespace

class TestFsrsReference : public QObject {
    Q_OBJECT
private slots:
    void replay_agreesWithReference_data();
    void replay_agreesWithReference();
};

void TestFsrsReference::replay_agreesWithReference_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("questions");
    QTest::addColumn<qint64>("longestGapDays");
    QTest::newRow("short gaps") << 1u << 400 << qint64(20);
    QTest::newRow("mixed gaps") << 2u << 400 << qint64(400);
    QTest::newRow("long gaps") << 3u << 300 << qint64(5000);
    QTest::newRow("many questions") << 4u << 1500 << qint64(120);
}

void TestFsrsReference::replay_agreesWithReference() {
    QFETCH(quint32, seed);
    QFETCH(int, questions);
    QFETCH(qint64, longestGapDays);

    const QString node = QStringLiteral(EXAMORA_NODE);
    const QString package = QStringLiteral(EXAMORA_TSFSRS_PACKAGE);
    // The test fails rather than skips, so a missing Node.js or reference package cannot let it
    // pass silently.
    if (!QFileInfo(node).isExecutable())
        QFAIL(qPrintable(QStringLiteral("Node.js is needed for the reference check and was not found (%1)").arg(node)));
    if (!QFileInfo::exists(package + QStringLiteral("/dist/index.cjs")))
        QFAIL(qPrintable(QStringLiteral("the reference package is missing in %1: run the test fixture "
                                        "fsrs_reference_package (ctest -R fsrs_reference)")
                             .arg(package)));

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString logFile = tmp.filePath(QStringLiteral("log.csv"));
    QFile f(logFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(randomLog(seed, questions, longestGapDays));
    f.close();

    QByteArray ours, err;
    // The bank tool must exit with 0, and its standard output holds our replay.
    QCOMPARE(test::runBankTool({QStringLiteral("review-replay"), logFile}, &ours, &err), 0);

    QProcess ref;
    ref.start(node, {QStringLiteral(EXAMORA_FSRS_REFERENCE_SCRIPT), package, logFile});
    // The reference replay gets two minutes at most.
    QVERIFY(ref.waitForFinished(120'000));
    // The reference's standard error becomes the failure message.
    QVERIFY2(ref.exitStatus() == QProcess::NormalExit && ref.exitCode() == 0, ref.readAllStandardError().constData());

    QString error;
    const std::map<qint64, Replayed> mine = parseReplay(ours, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const std::map<qint64, Replayed> theirs = parseReplay(ref.readAllStandardOutput(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // This stops two empty outputs from agreeing trivially.
    QVERIFY(!theirs.empty());
    // Equal sizes, together with every reference id being found in ours, mean both sides cover the
    // same set of ids.
    QCOMPARE(mine.size(), theirs.size());
    for (const auto& [id, r] : theirs) {
        const auto it = mine.find(id);
        QVERIFY2(it != mine.end(), qPrintable(QStringLiteral("question %1 missing").arg(id)));
        const Replayed& m = it->second;
        // Reference values are printed to eight decimals and ours to six, which is enough to see a
        // gap of 1e-4.
        const QString where = QStringLiteral("question %1: ours S=%2 D=%3 due=%4, reference S=%5 D=%6 due=%7")
                                  .arg(id)
                                  .arg(m.stability, 0, 'f', 6)
                                  .arg(m.difficulty, 0, 'f', 6)
                                  .arg(m.dueMs)
                                  .arg(r.stability, 0, 'f', 8)
                                  .arg(r.difficulty, 0, 'f', 8)
                                  .arg(r.dueMs);
        QVERIFY2(qAbs(m.stability - r.stability) <= 1e-4, qPrintable(where));
        QVERIFY2(qAbs(m.difficulty - r.difficulty) <= 1e-4, qPrintable(where));
        // Due times must match to the millisecond.
        QVERIFY2(m.dueMs == r.dueMs, qPrintable(where));
    }
}

QTEST_GUILESS_MAIN(TestFsrsReference)
#include "tst_fsrsreference.moc"
