// The memory model: replayed histories against values of the reference scheduler, calendar days, and the order of
// the four ratings' intervals.

#include "coach/Fsrs.h"
#include "coach/ReviewReplay.h"

#include <QtTest>

using namespace examora::coach;

namespace {

// 2026-03-01 00:00:00 UTC
constexpr qint64 kBaseMs = 1772323200000;
// Review times in these tests are whole minutes after kBaseMs, so 1440 is exactly one day later.
constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kDayMs = Fsrs::kDayMs;

// "minutes:rating minutes:rating ..." after kBaseMs.
std::vector<ReviewEvent> parseReviews(const QString& text) {
    std::vector<ReviewEvent> events;
    // Tokens are split on spaces with empty parts skipped, so extra spaces do no harm; each token
    // is a minute count and a rating number joined by a colon.
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(':'));
        // Every event belongs to question 42 of kind 1, and the rating integer is cast straight to
        // Rating; for example "600:3" becomes an event at kBaseMs + 36,000,000 ms rated 3.
        events.push_back({42, 1, kBaseMs + f[0].toLongLong() * kMinuteMs, static_cast<Rating>(f[1].toInt())});
    }
    return events;
}

}  // namespace

class TestFsrs : public QObject {
    Q_OBJECT
private slots:
    void replay_matchesReferenceScheduler_data();
    void replay_matchesReferenceScheduler();
    void replay_separatesQuestions_ordersByKindThenId();
    void calendarDaysBetween_countsUtcDates_data();
    void calendarDaysBetween_countsUtcDates();
    void review_intervalsOrderedByRating_recallFallsToTargetAtDue();
};

// Expected values printed by the reference scheduler (long-term, no fuzz, default weights) for these histories.
void TestFsrs::replay_matchesReferenceScheduler_data() {
    QTest::addColumn<QString>("reviews");
    QTest::addColumn<double>("stability");
    QTest::addColumn<double>("difficulty");
    QTest::addColumn<qint64>("dueMs");
    // The four first reviews are due 1, 2, 3 and 8 days plus the review's 10 hours after kBaseMs.
    // For example 1772445600000 − kBaseMs = 122,400,000 ms = 34 h, so an interval counts whole
    // days from the review time.
    QTest::newRow("first Again") << "600:1" << 0.212 << 6.4133 << qint64(1772445600000);
    QTest::newRow("first Hard: a day more than Again") << "600:2" << 1.2931 << 5.11217071 << qint64(1772532000000);
    QTest::newRow("first Good") << "600:3" << 2.3065 << 2.11810397 << qint64(1772618400000);
    QTest::newRow("first Easy") << "600:4" << 8.2956 << 1.0 << qint64(1773050400000);
    QTest::newRow("Again later the same day") << "600:3 1080:1" << 0.52337685 << 7.39450274 << qint64(1772474400000);
    // Reviews at 23:59 and 00:01 are two minutes apart but fall on different UTC dates, so the
    // second one counts as a review one day later.
    QTest::newRow("two minutes across midnight is a day")
        << "1439:3 1441:3" << 7.31530068 << 2.11121424 << qint64(1773014460000);
    QTest::newRow("lapse after a run of Good")
        << "0:3 4320:3 18720:3 61920:3 177120:1" << 4.1607907 << 7.38771571 << qint64(1783296000000);
    // Six Easy answers spaced further and further apart drive stability up to 36500, where it
    // stops growing.
    QTest::newRow("stability capped at the maximum interval")
        << "0:4 4320000:4 12960000:4 28800000:4 57600000:4 115200000:4" << 36500.0 << 1.0 << qint64(11838096000000);
    QTest::newRow("Hard each day") << "0:2 1440:2 2880:2 7200:2" << 7.35263813 << 8.53896785 << qint64(1773360000000);
    QTest::newRow("Again within minutes, then Good")
        << "0:1 5:1 10:1 1440:1 1500:3" << 0.01593388 << 9.83678405 << qint64(1772672400000);
}

void TestFsrs::replay_matchesReferenceScheduler() {
    QFETCH(QString, reviews);
    QFETCH(double, stability);
    QFETCH(double, difficulty);
    QFETCH(qint64, dueMs);
    std::vector<ReviewEvent> events = parseReviews(reviews);
    std::reverse(events.begin(), events.end());  // a log in any order is replayed in time order
    const std::vector<QuestionMemory> out = replayReviews(events, Fsrs());
    // All events share one question, so the replay must give exactly one entry.
    QCOMPARE(out.size(), std::size_t(1));
    // The tolerance is 1e-8 against the printed reference values; on failure the message shows the
    // actual value to eight decimals.
    QVERIFY2(qAbs(out[0].state.stability - stability) < 1e-8,
             qPrintable(QString::number(out[0].state.stability, 'f', 8)));
    QVERIFY2(qAbs(out[0].state.difficulty - difficulty) < 1e-8,
             qPrintable(QString::number(out[0].state.difficulty, 'f', 8)));
    QCOMPARE(out[0].state.dueMs, dueMs);
    // Each event counts as one review, including those made minutes apart on the same day.
    QCOMPARE(out[0].state.reviews, static_cast<int>(events.size()));
}

void TestFsrs::replay_separatesQuestions_ordersByKindThenId() {
    // Same id under two ItemKinds are two questions; an Again of one leaves the other alone.
    const std::vector<ReviewEvent> events = {
        {5, 2, kBaseMs, Rating::Good},
        {9, 1, kBaseMs, Rating::Good},
        {5, 1, kBaseMs + 3 * Fsrs::kDayMs, Rating::Again},
        {5, 1, kBaseMs, Rating::Good},
    };
    // Question (1, 5) arrives out of time order, and its Again three days after the Good is
    // replayed last, which makes one lapse.
    const std::vector<QuestionMemory> out = replayReviews(events, Fsrs());
    // The output is sorted by kind, then id: (1, 5), (1, 9), (2, 5).
    QCOMPARE(out.size(), std::size_t(3));
    QCOMPARE(out[0].itemKind, 1);
    QCOMPARE(out[0].itemId, 5);
    QCOMPARE(out[0].state.reviews, 2);
    QCOMPARE(out[0].state.lapses, 1);
    QCOMPARE(out[1].itemId, 9);
    QCOMPARE(out[2].itemKind, 2);
    QCOMPARE(out[2].state.reviews, 1);
    // Question 5 of kind 2 and question 9 each had a single Good at kBaseMs, so they reach the
    // same stability.
    QCOMPARE(out[2].state.stability, out[1].state.stability);
}

void TestFsrs::calendarDaysBetween_countsUtcDates_data() {
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<qint64>("days");
    QTest::newRow("same day, first and last minute") << kBaseMs << kBaseMs + 1439 * kMinuteMs << qint64(0);
    QTest::newRow("23:59 to 00:01") << kBaseMs - kMinuteMs << kBaseMs + kMinuteMs << qint64(1);
    // This runs from 10:00 to 09:00 the next day: 23 hours, less than a full day, yet one calendar
    // day.
    QTest::newRow("23 hours, next date") << kBaseMs + 600 * kMinuteMs << kBaseMs + 1980 * kMinuteMs << qint64(1);
    // The count is signed, so a "to" earlier than "from" gives a negative number.
    QTest::newRow("backwards") << kBaseMs + 3 * kDayMs << kBaseMs << qint64(-3);
    // Here −1 ms falls on the previous UTC date, so days must be floored; truncating toward zero
    // would put both times in day 0.
    QTest::newRow("across the epoch") << qint64(-1) << qint64(0) << qint64(1);
}

void TestFsrs::calendarDaysBetween_countsUtcDates() {
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(qint64, days);
    QCOMPARE(Fsrs::calendarDaysBetween(from, to), days);
}

void TestFsrs::review_intervalsOrderedByRating_recallFallsToTargetAtDue() {
    const Fsrs model;
    // States reached by assorted histories, reviewed again after assorted gaps.
    const int ratings[] = {1, 3, 3, 2, 4, 1, 3, 3, 3, 4};
    // The state starts empty, so the first pass through the loop rates the first review of a new
    // question.
    std::optional<MemoryState> state;
    std::int64_t at = kBaseMs;
    // Ten steps times five gaps times four ratings gives 200 reviews, each made from a state built
    // by the ratings list.
    for (int step = 0; step < 10; ++step) {
        for (const std::int64_t gapDays : {0, 1, 4, 30, 400}) {
            // The extra 7 minutes make a gap of 0 days a same-day review a little after the
            // state's time.
            const std::int64_t when = at + gapDays * Fsrs::kDayMs + 7 * kMinuteMs;
            int intervals[4];
            for (int g = 1; g <= 4; ++g) {
                const MemoryState next = model.review(state, when, static_cast<Rating>(g));
                intervals[g - 1] = next.intervalDays;
                // The due time is the review time plus whole days, not the start of a date.
                QCOMPARE(next.dueMs, when + next.intervalDays * Fsrs::kDayMs);
                QVERIFY(next.intervalDays >= 1);
                // Recall is exactly 1 at the moment of the review itself.
                QCOMPARE(model.recallAt(next, when), 1.0);
                // Recall has fallen to about the target on the due date and goes on falling.
                const double atDue = model.recallAt(next, next.dueMs);
                // Only an upper bound is checked: recall on the due date must be below 0.95.
                QVERIFY2(atDue < 0.95, qPrintable(QString::number(atDue)));
                QVERIFY(model.recallAt(next, next.dueMs + 10 * Fsrs::kDayMs) < atDue);
            }
            // Again and Hard may give the same interval, but Hard, Good and Easy must strictly
            // increase.
            QVERIFY(intervals[0] <= intervals[1]);
            QVERIFY(intervals[1] < intervals[2]);
            QVERIFY(intervals[2] < intervals[3]);
        }
        // Each step moves on five days and commits one rating from the list, so the next step
        // tests states that come from a longer history.
        at += 5 * Fsrs::kDayMs;
        state = model.review(state, at, static_cast<Rating>(ratings[step]));
    }
}

QTEST_GUILESS_MAIN(TestFsrs)
#include "tst_fsrs.moc"
