// The exam clock on a clock the test moves: the minutes shown from the start or a resumed time left, the
// part-minute of a resumed paper, the one expiry at zero, the cadence of the time-left saves; and the answer
// states as the exam table stores them.

#include "FakeClock.h"
#include "exam/AnswerRecorder.h"
#include "exam/ExamClock.h"

#include <QtTest>

using namespace examora;
using namespace examora::exam;

class TestExamClock : public QObject {
    Q_OBJECT
private slots:
    void countdown_data();
    void countdown();
    void saves_keepTheirBeat();
    void endMinute_startsAWholeMinute();
    void noTimeLeft_standsAtZero_data();
    void noTimeLeft_standsAtZero();
    void setClock_keepsTimeLeft();
    void answerState_storedValues();
};

// Each step: "advance:label", with "!" when that update reports the expiry; the time left is checked after each.
void TestExamClock::countdown_data() {
    QTest::addColumn<qint64>("msLeft");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("startLabel");
    constexpr qint64 full = ExamClock::kExamMs;
    QTest::newRow("a new paper: 120, then a minute at a time") << full << "59999:120 1:119 60000:118 59999:118 1:117"
                                                               << "120";
    QTest::newRow("a late update catches up several minutes") << full << "185000:117 55000:116"
                                                              << "120";
    QTest::newRow("resumed mid-minute: the minutes begun, then the part-minute")
        << qint64(2 * 60000 + 30500) << "30499:3 1:2 60000:1 59999:1 1:0!"
        << "3";
    QTest::newRow("resumed on a whole minute") << qint64(60000) << "59999:1 1:0!"
                                               << "1";
    QTest::newRow("resumed with a millisecond") << qint64(1) << "0:1 1:0!"
                                                << "1";
    QTest::newRow("more than the exam's time is the exam's time") << full + 90000 << "60000:119"
                                                                  << "120";
    QTest::newRow("zero is reported once") << qint64(60000) << "60000:0! 60000:0 600000:0"
                                           << "1";
}

void TestExamClock::countdown() {
    QFETCH(qint64, msLeft);
    QFETCH(QString, steps);
    test::FakeClock now;
    ExamClock clock(now);
    clock.start(msLeft);
    QTEST(clock.label(), "startLabel");
    qint64 left = std::min<qint64>(msLeft, ExamClock::kExamMs);
    QCOMPARE(clock.msLeft(), left);
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        const qint64 advance = step.section(QLatin1Char(':'), 0, 0).toLongLong();
        QString label = step.section(QLatin1Char(':'), 1);
        const bool expires = label.endsWith(QLatin1Char('!'));
        label.remove(QLatin1Char('!'));
        now.advance(advance);
        const QString before = clock.label();
        const ExamClock::Update u = clock.update();
        QVERIFY2(u.expired == expires, qPrintable(step));
        QCOMPARE(clock.label(), label);
        QCOMPARE(clock.minutesLeft(), label.toInt());
        QCOMPARE(u.minutesChanged, label != before);
        left = std::max<qint64>(0, left - advance);
        QCOMPARE(clock.msLeft(), left);
        QCOMPARE(clock.running(), left > 0);
    }
}

// A save every ten seconds from the start and one at each minute's end; a long stall brings one save, not a burst.
void TestExamClock::saves_keepTheirBeat() {
    test::FakeClock now;
    ExamClock clock(now);
    clock.start();
    QCOMPARE(clock.msUntilNextEvent(), qint64(ExamClock::kSaveIntervalMs));
    QList<qint64> savedAt;
    for (qint64 t = 1000; t <= 65000; t += 1000) {
        now.advance(1000);
        if (clock.update().saveDue) savedAt << t;
    }
    QCOMPARE(savedAt, (QList<qint64>{10000, 20000, 30000, 40000, 50000, 60000}));
    QCOMPARE(clock.msUntilNextEvent(), qint64(5000));

    now.advance(10 * 60000);
    const ExamClock::Update stalled = clock.update();
    QVERIFY(stalled.saveDue && stalled.minutesChanged && !stalled.expired);
    QCOMPARE(clock.label(), QStringLiteral("109"));
    now.advance(1000);
    QVERIFY(!clock.update().saveDue);
    // The next event is the nearer of the next save and the minute's end.
    QVERIFY(clock.msUntilNextEvent() > 0 && clock.msUntilNextEvent() <= ExamClock::kSaveIntervalMs);
    now.advance(clock.msUntilNextEvent());
    QVERIFY(clock.update().saveDue);
}

void TestExamClock::endMinute_startsAWholeMinute() {
    test::FakeClock now;
    ExamClock clock(now);
    clock.start(2 * 60000 + 15000);
    now.advance(5000);
    const ExamClock::Update u = clock.endMinute();
    QVERIFY(u.minutesChanged && u.saveDue && !u.expired);
    QCOMPARE(clock.label(), QStringLiteral("2"));
    QCOMPARE(clock.msLeft(), qint64(2 * 60000));
    now.advance(59999);
    QVERIFY(!clock.update().minutesChanged);
    QVERIFY(clock.endMinute().minutesChanged);
    QVERIFY(clock.endMinute().expired);
    QCOMPARE(clock.label(), QStringLiteral("0"));
    // Standing at zero, nothing more happens.
    const ExamClock::Update after = clock.endMinute();
    QVERIFY(!after.expired && !after.minutesChanged && !after.saveDue);
    QCOMPARE(clock.minutesLeft(), 0);
}

// A paper that had no time left stands at zero from the start; the window submits it itself, so no expiry is
// reported and no wake-up is asked for.
void TestExamClock::noTimeLeft_standsAtZero_data() {
    QTest::addColumn<qint64>("msLeft");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("overdrawn") << qint64(-4000);
}

void TestExamClock::noTimeLeft_standsAtZero() {
    QFETCH(qint64, msLeft);
    test::FakeClock now;
    ExamClock clock(now);
    clock.start(msLeft);
    QCOMPARE(clock.label(), QStringLiteral("0"));
    QVERIFY(!clock.running());
    QCOMPARE(clock.msUntilNextEvent(), qint64(-1));
    now.advance(120000);
    const ExamClock::Update u = clock.update();
    QVERIFY(!u.expired && !u.saveDue && !u.minutesChanged);
    QCOMPARE(clock.msLeft(), qint64(0));
}

void TestExamClock::setClock_keepsTimeLeft() {
    test::FakeClock first, second;
    second.advance(-700'000);
    ExamClock clock(first);
    clock.start(5 * 60000 + 20000);
    first.advance(7000);
    clock.setClock(second);
    QCOMPARE(clock.msLeft(), qint64(5 * 60000 + 13000));
    second.advance(13000);
    QVERIFY(clock.update().minutesChanged);
    QCOMPARE(clock.label(), QStringLiteral("5"));
    // The save beat moved along with the minutes: the next save is ten seconds after the last one.
    QCOMPARE(clock.msUntilNextEvent(), qint64(ExamClock::kSaveIntervalMs));
}

void TestExamClock::answerState_storedValues() {
    const QList<std::pair<AnswerState, int>> states{
        {AnswerState::Open, 0}, {AnswerState::Right, 1}, {AnswerState::Wrong, 2}};
    for (const auto& [state, stored] : states) {
        QCOMPARE(storedAnswerState(state), stored);
        QCOMPARE(answerStateFromStored(stored), state);
    }
    for (const qint64 odd : {qint64(-1), qint64(3), qint64(99)})
        QCOMPARE(answerStateFromStored(odd), AnswerState::Open);
    QCOMPARE(answerStateOf(QStringLiteral("right")), AnswerState::Right);
    QCOMPARE(answerStateOf(QStringLiteral("error")), AnswerState::Wrong);
    QCOMPARE(answerStateOf(QStringLiteral("Right")), AnswerState::Open);
    QCOMPARE(answerStateOf(QString()), AnswerState::Open);
}

QTEST_APPLESS_MAIN(TestExamClock)
#include "tst_examclock.moc"
