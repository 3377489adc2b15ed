// The coach's review log: tables made on open, answers rated by the documented rule and appended for good, the
// memory cache equal to a replay of the log whatever the order of arrival, and today's queue.

#include "TestSupport.h"
#include "coach/ReviewLog.h"
#include "store/BankSchema.h"
#include "store/QuestionCorrection.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace examora;
using namespace examora::coach;

namespace {
// 2026-03-02 09:00 UTC
constexpr std::int64_t kMorningMs = 1772442000000;
constexpr std::int64_t kDayMs = Fsrs::kDayMs;
}  // namespace

class TestReviewLog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void bankWithoutTables_createdOnOpen_logAppendOnly();
    void rate_byAnswerAndUsualTime_data();
    void rate_byAnswerAndUsualTime();
    void append_slowRightAnswer_isHardOnlyAgainstItsOwnKind();
    void append_cacheEqualsReplay_inAnyOrderOfArrival();
    void staleCache_detectedAndRebuilt();
    void restart_forgetsEarlierReviews_logKept();
    void dueQueue_wrongAnswerDueNextDay_rightAnswerMovesItLater();
    void dueQueue_weakestFirst();

private:
    Attempt attempt(std::int64_t id, std::int64_t atMs, bool right, std::int64_t msSpent = 20'000, int kind = 1) {
        return {id, kind, atMs, right, msSpent, ReviewSource::Practice};
    }
    QTemporaryDir m_tmp;
    Database m_db;
};

void TestReviewLog::init() {
    m_db.close();
    openBank(m_db, test::makeEmptyBank(m_tmp.path()));
}

void TestReviewLog::bankWithoutTables_createdOnOpen_logAppendOnly() {
    m_db.exec(QStringLiteral("drop table tbl_review_log; drop table tbl_memory_state"));
    const QString path = m_db.path();
    m_db.close();
    openBank(m_db, path);
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from sqlite_master where name in ('tbl_review_log', "
                                        "'tbl_memory_state', 'trg_review_log_append_only', 'idx_memory_state_due')"))
                 .toInt(),
             4);

    ReviewLog log(m_db);
    const LoggedReview a = log.append(attempt(7, kMorningMs, false));
    const LoggedReview b = log.append(attempt(7, kMorningMs + 60'000, true));
    QVERIFY(!QUuid::fromString(a.reviewId).isNull());
    QVERIFY(a.reviewId != b.reviewId);
    QCOMPARE(a.rating, Rating::Again);
    QCOMPARE(log.size(), 2);

    // A row is never rewritten; a review merged from elsewhere is added once.
    QVERIFY_THROWS_EXCEPTION(DbError, m_db.exec(QStringLiteral("update tbl_review_log set RATING=3")));
    QCOMPARE(m_db.scalar(QStringLiteral("select RATING from tbl_review_log where REVIEW_ID=?"), a.reviewId).toInt(), 1);
    LoggedReview merged = b;
    QVERIFY(!log.appendLogged(merged));
    merged.reviewId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    merged.atMs += kDayMs;
    QVERIFY(log.appendLogged(merged));
    QCOMPARE(log.size(), 3);
    QCOMPARE(log.memoryOf(1, 7)->reviews, 3);
}

void TestReviewLog::rate_byAnswerAndUsualTime_data() {
    QTest::addColumn<bool>("right");
    QTest::addColumn<qint64>("msSpent");
    QTest::addColumn<qint64>("usual");  // -1: not known yet
    QTest::addColumn<int>("rating");
    QTest::newRow("wrong, quick") << false << qint64(5'000) << qint64(20'000) << 1;
    QTest::newRow("wrong, slow") << false << qint64(90'000) << qint64(20'000) << 1;
    QTest::newRow("right in the usual time") << true << qint64(20'000) << qint64(20'000) << 3;
    QTest::newRow("right, exactly twice the usual") << true << qint64(40'000) << qint64(20'000) << 3;
    QTest::newRow("right, more than twice the usual") << true << qint64(40'001) << qint64(20'000) << 2;
    QTest::newRow("right, slow, usual not known") << true << qint64(90'000) << qint64(-1) << 3;
    QTest::newRow("right, time not known") << true << qint64(0) << qint64(20'000) << 3;
}

void TestReviewLog::rate_byAnswerAndUsualTime() {
    QFETCH(bool, right);
    QFETCH(qint64, msSpent);
    QFETCH(qint64, usual);
    QFETCH(int, rating);
    const std::optional<std::int64_t> usualMs = usual < 0 ? std::nullopt : std::optional<std::int64_t>(usual);
    QCOMPARE(static_cast<int>(RatingRule::rate(right, msSpent, usualMs)), rating);
}

void TestReviewLog::append_slowRightAnswer_isHardOnlyAgainstItsOwnKind() {
    ReviewLog log(m_db);
    // Nine timed right answers of kind 1 are not yet enough to know the usual time; the tenth is.
    for (int i = 0; i < 9; ++i) log.append(attempt(100 + i, kMorningMs + i * 60'000, true, 18'000 + i * 1'000));
    log.append(attempt(200, kMorningMs + 9 * 60'000, false, 500'000));  // a wrong answer does not count
    QVERIFY(!log.usualMs(1));
    QCOMPARE(log.append(attempt(300, kMorningMs + 10 * 60'000, true, 100'000)).rating, Rating::Good);
    QVERIFY(log.usualMs(1));
    QVERIFY(*log.usualMs(1) < 30'000);
    QCOMPARE(log.append(attempt(301, kMorningMs + 11 * 60'000, true, 100'000)).rating, Rating::Hard);
    QCOMPARE(log.append(attempt(302, kMorningMs + 12 * 60'000, true, 30'000)).rating, Rating::Good);
    QCOMPARE(log.append(attempt(303, kMorningMs + 13 * 60'000, true, 100'000, 2)).rating, Rating::Good);
    QCOMPARE(log.append(attempt(304, kMorningMs + 14 * 60'000, false, 100'000)).rating, Rating::Again);
}

void TestReviewLog::append_cacheEqualsReplay_inAnyOrderOfArrival() {
    ReviewLog log(m_db);
    QRandomGenerator rng(7);
    // Reviews of 40 questions over two months arrive mostly in time order, some late (merged, clock set back).
    std::int64_t clock = kMorningMs;
    Transaction tx(m_db);  // each append is a unit inside the caller's transaction too
    for (int i = 0; i < 600; ++i) {
        clock += rng.bounded(0, 4 * 3'600'000);
        const std::int64_t at = rng.bounded(10) == 0 ? clock - rng.bounded(1, 20) * kDayMs : clock;
        LoggedReview r;
        r.reviewId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        r.itemId = rng.bounded(1, 41);
        r.itemKind = 1 + rng.bounded(2);
        r.atMs = at;
        r.rating = static_cast<Rating>(1 + rng.bounded(4));
        if (i % 3 == 0)
            log.append(attempt(r.itemId, at, r.rating != Rating::Again, 10'000, r.itemKind));
        else
            QVERIFY(log.appendLogged(r));
    }
    tx.commit();
    QVERIFY(log.memoryStatesCurrent());

    auto snapshot = [this] {
        QStringList rows;
        Statement st = m_db.prepare(QStringLiteral("select * from tbl_memory_state order by LEVEL_TYPE, LEVEL_ID"));
        while (st.next()) {
            QStringList cells;
            for (int c = 0; c < st.columnCount(); ++c) cells << st.value(c).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    };
    const QStringList incremental = snapshot();
    QCOMPARE(log.rebuildMemoryStates(), incremental.size());
    QCOMPARE(snapshot(), incremental);
    // And the rebuilt cache is what the replay of the log gives.
    const std::vector<QuestionMemory> replayed = replayReviews(log.events(), log.model());
    QCOMPARE(replayed.size(), static_cast<std::size_t>(incremental.size()));
    for (const QuestionMemory& q : replayed) {
        const std::optional<MemoryState> cached = log.memoryOf(q.itemKind, q.itemId);
        QVERIFY(cached);
        QCOMPARE(cached->stability, q.state.stability);
        QCOMPARE(cached->difficulty, q.state.difficulty);
        QCOMPARE(cached->dueMs, q.state.dueMs);
        QCOMPARE(cached->lapses, q.state.lapses);
    }
}

void TestReviewLog::staleCache_detectedAndRebuilt() {
    ReviewLog log(m_db);
    for (int i = 0; i < 5; ++i) log.append(attempt(i + 1, kMorningMs + i * kDayMs, i % 2 == 0));
    QVERIFY(log.memoryStatesCurrent());
    m_db.exec(QStringLiteral("delete from tbl_memory_state where LEVEL_ID=3"));
    QVERIFY(!log.memoryStatesCurrent());
    // The next review of a question missing from the cache replays it in full.
    log.append(attempt(3, kMorningMs + 9 * kDayMs, true));
    QCOMPARE(log.memoryOf(1, 3)->reviews, 2);
    m_db.exec(QStringLiteral("update tbl_memory_state set REVIEWS=REVIEWS+1 where LEVEL_ID=1"));
    QVERIFY(!log.memoryStatesCurrent());
    QCOMPARE(log.rebuildMemoryStates(), 5);
    QVERIFY(log.memoryStatesCurrent());
    QVERIFY(!log.ensureMemoryStatesCurrent());

    // A cache built with other weights is not current for these, and the other way round.
    FsrsWeights other = defaultFsrsWeights();
    other[2] = 4.0;  // a first right answer remembered longer
    ReviewLog personal(m_db, Fsrs(other));
    QVERIFY(!personal.memoryStatesCurrent());
    const double before = log.memoryOf(1, 5)->stability;
    QVERIFY(personal.ensureMemoryStatesCurrent());
    QVERIFY(personal.memoryStatesCurrent());
    QVERIFY(personal.memoryOf(1, 5)->stability > before);
    QVERIFY(!log.memoryStatesCurrent());
}

// A question whose key was corrected starts its memory again: the restart is appended, the log is never rewritten, and
// the reviews before it count no more, in the cache, in the events the coach reads, and after a rebuild.
void TestReviewLog::restart_forgetsEarlierReviews_logKept() {
    ReviewLog log(m_db);
    for (int i = 0; i < 3; ++i) log.append(attempt(7, kMorningMs + i * kDayMs, true));
    log.append(attempt(8, kMorningMs, true));
    const double settled = log.memoryOf(1, 7)->stability;
    restartQuestionMemory(m_db, ItemKind::Single, 7, kMorningMs + 5 * kDayMs);
    QCOMPARE(log.size(), 5);
    QVERIFY(!log.memoryOf(1, 7));
    QCOMPARE(log.events().size(), std::size_t(1));
    QVERIFY(log.memoryStatesCurrent());

    // The next answer is the question's first.
    log.append(attempt(7, kMorningMs + 6 * kDayMs, true));
    const MemoryState fresh = *log.memoryOf(1, 7);
    QCOMPARE(fresh.reviews, 1);
    QVERIFY(fresh.stability < settled);
    QVERIFY(log.memoryStatesCurrent());
    QCOMPARE(log.rebuildMemoryStates(), 2);
    QCOMPARE(log.memoryOf(1, 7)->stability, fresh.stability);
    QCOMPARE(log.memoryOf(1, 7)->reviews, 1);
    QVERIFY(log.memoryStatesCurrent());
}

void TestReviewLog::dueQueue_wrongAnswerDueNextDay_rightAnswerMovesItLater() {
    ReviewLog log(m_db);
    const std::int64_t endOfToday = (kMorningMs / kDayMs + 1) * kDayMs - 1;
    log.append(attempt(5, kMorningMs, false));
    log.append(attempt(6, kMorningMs, true));
    QVERIFY(log.dueQuestions(kMorningMs, endOfToday).empty());

    // Tomorrow the wrongly answered question has fallen below the target; the right one has not.
    const std::int64_t tomorrow = kMorningMs + kDayMs;
    std::vector<DueQuestion> due = log.dueQuestions(tomorrow, endOfToday + kDayMs);
    QCOMPARE(due.size(), std::size_t(1));
    QCOMPARE(due[0].itemId, 5);
    QVERIFY(due[0].recall < log.model().requestRetention());

    // Answered right, it leaves the queue for more than a day.
    log.append(attempt(5, tomorrow + 3'600'000, true));
    QVERIFY(log.dueQuestions(tomorrow, endOfToday + kDayMs).empty());
    QVERIFY(log.dueQuestions(tomorrow + kDayMs, endOfToday + 2 * kDayMs).empty());
    QVERIFY(log.memoryOf(1, 5)->dueMs > tomorrow + 2 * kDayMs);
}

void TestReviewLog::dueQueue_weakestFirst() {
    ReviewLog log(m_db);
    // Question 1: wrong twice (weakest); 2: right then wrong; 3: right once, long ago; 4: not due.
    log.append(attempt(1, kMorningMs - 3 * kDayMs, false));
    log.append(attempt(1, kMorningMs - 2 * kDayMs, false));
    log.append(attempt(2, kMorningMs - 9 * kDayMs, true));
    log.append(attempt(2, kMorningMs - 2 * kDayMs, false));
    log.append(attempt(3, kMorningMs - 4 * kDayMs, true));
    log.append(attempt(4, kMorningMs - 3'600'000, true));
    const std::vector<DueQuestion> due = log.dueQuestions(kMorningMs, kMorningMs + 12 * 3'600'000);
    QCOMPARE(due.size(), std::size_t(3));
    QCOMPARE(due[0].itemId, 1);
    QCOMPARE(due[1].itemId, 2);
    QCOMPARE(due[2].itemId, 3);
    QVERIFY(due[0].recall <= due[1].recall && due[1].recall <= due[2].recall);
    QCOMPARE(log.dueQuestions(kMorningMs, kMorningMs + 12 * 3'600'000, 2).size(), std::size_t(2));
    QCOMPARE(log.dueCount(kMorningMs + 12 * 3'600'000), 3);
}

QTEST_GUILESS_MAIN(TestReviewLog)
#include "tst_reviewlog.moc"
