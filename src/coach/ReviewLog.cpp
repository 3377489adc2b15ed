/*
 * Keeps the append-only review log in tbl_review_log and a cache of each question's current memory
 * in tbl_memory_state in step with it. An append rates the attempt, inserts the row and, under one
 * savepoint, either advances the cached state by one review or replays the question's events since
 * its last restart. The MEMORY_MODEL setting records the model the cache was built with;
 * memoryStatesCurrent compares counts and that key, and ensureMemoryStatesCurrent rebuilds the
 * whole cache by replay when they disagree. Due counts and due lists read only the cache, with
 * recall predicted at the time asked.
 */
#include "ReviewLog.h"

#include "CoachLogging.h"
#include "store/Database.h"
#include "store/OwnTables.h"
#include "store/QuestionCorrection.h"

#include <QUuid>

#include <algorithm>

namespace examora::coach {

// With a usual time of 10 s, a right answer taking more than kSlowFactor × 10 s is Hard; an
// unknown time or no usual time gives Good.
Rating RatingRule::rate(bool right, std::int64_t msSpent, std::optional<std::int64_t> usualMs) {
    if (!right) return Rating::Again;
    if (msSpent > 0 && usualMs && *usualMs > 0 && static_cast<double>(msSpent) > kSlowFactor * *usualMs)
        return Rating::Hard;
    return Rating::Good;
}

ReviewLog::ReviewLog(Database& db, const Fsrs& model) : m_db(db), m_model(model) { ensureOwnTables(m_db); }

// The median of this kind's most recent kUsualWindow timed answers rated above Again; fewer than
// kUsualMinimum of them give none.
std::optional<std::int64_t> ReviewLog::usualMs(int itemKind) {
    Statement st = m_db.prepare(
        QStringLiteral("select MS_SPENT from tbl_review_log where LEVEL_TYPE=? and RATING>1 and MS_SPENT>0 "
                       "order by REVIEWED_AT desc limit ?"));
    st.bindAll(itemKind, RatingRule::kUsualWindow);
    std::vector<std::int64_t> times;
    while (st.next()) times.push_back(st.int64(0));
    if (static_cast<int>(times.size()) < RatingRule::kUsualMinimum) return std::nullopt;
    // For an even count this takes the upper middle: of four times, the third smallest.
    const std::size_t mid = times.size() / 2;
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(mid), times.end());
    return times[mid];
}

LoggedReview ReviewLog::append(const Attempt& attempt) {
    LoggedReview review;
    review.reviewId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    review.itemId = attempt.itemId;
    review.itemKind = attempt.itemKind;
    review.atMs = attempt.atMs;
    review.msSpent = std::max<std::int64_t>(0, attempt.msSpent);
    review.source = attempt.source;
    // Opened before the usual time is read so the rating, the insert and the memory update are
    // written together.
    Savepoint unit(m_db);
    review.rating =
        RatingRule::rate(attempt.right, review.msSpent, attempt.right ? usualMs(attempt.itemKind) : std::nullopt);
    insert(review);
    updateMemory(review.itemKind, review.itemId, review.atMs, review.rating);
    unit.release();
    return review;
}

bool ReviewLog::appendLogged(const LoggedReview& review) {
    Savepoint unit(m_db);
    // A REVIEW_ID already in the log returns false without writing, so merging the same reviews
    // twice adds nothing.
    if (m_db.scalar(QStringLiteral("select 1 from tbl_review_log where REVIEW_ID=?"), review.reviewId).isValid())
        return false;
    insert(review);
    updateMemory(review.itemKind, review.itemId, review.atMs, review.rating);
    unit.release();
    return true;
}

void ReviewLog::insert(const LoggedReview& r) {
    // Checked once per ReviewLog object; insert or ignore leaves an existing key untouched, so a
    // cache marked with other weights still fails memoryStatesCurrent.
    if (!m_modelNoted) {
        // A cache begun by these appends is built with this model; one built with another stays marked as such.
        Statement key =
            m_db.prepare(QStringLiteral("insert or ignore into tbl_coach_setting (NAME, VALUE) values (?, ?)"));
        key.bindAll(QStringLiteral("MEMORY_MODEL"), modelKey());
        key.exec();
        m_modelNoted = true;
    }
    Statement st = m_db.prepare(
        QStringLiteral("insert into tbl_review_log (REVIEW_ID, LEVEL_ID, LEVEL_TYPE, REVIEWED_AT, RATING, MS_SPENT, "
                       "SOURCE) values (?, ?, ?, ?, ?, ?, ?)"));
    st.bindAll(r.reviewId, r.itemId, r.itemKind, r.atMs, static_cast<int>(r.rating), r.msSpent,
               static_cast<int>(r.source));
    st.exec();
}

// The cached state moves on by one review when it was built from every earlier review of the question and the new
// one is not older than the last; otherwise (a merge, a clock set back, a stale cache) the question is replayed.
void ReviewLog::updateMemory(int itemKind, std::int64_t itemId, std::int64_t atMs, Rating rating) {
    // The count includes the row just inserted, so logged == 1 means this is the question's first
    // review.
    Statement counts = m_db.prepare(
        QStringLiteral("select count(*), coalesce(max(SOURCE = ?), 0) from tbl_review_log where LEVEL_TYPE=? and "
                       "LEVEL_ID=?"));
    counts.bindAll(kReviewSourceRestart, itemKind, itemId);
    counts.next();
    const std::int64_t logged = counts.int64(0);
    // Any restart row for the question forces a replay, which drops everything before its last
    // restart.
    const bool restarted = counts.int64(1) != 0;
    const std::optional<MemoryState> cached = memoryOf(itemKind, itemId);
    // E.g. 5 logged rows and a cache of 4 reviews whose last is not later than atMs: step on by
    // one. A cache of 3 reviews or a review older than the cache's last forces a replay.
    if (!restarted && (logged == 1 || (cached && cached->reviews == logged - 1 && atMs >= cached->lastReviewMs))) {
        // For a first review any cached row is ignored and the state starts fresh.
        storeMemory(itemKind, itemId, m_model.review(logged == 1 ? std::nullopt : cached, atMs, rating));
        return;
    }
    std::vector<ReviewEvent> events;
    Statement st = m_db.prepare(
        QStringLiteral("select REVIEWED_AT, RATING, SOURCE from tbl_review_log where LEVEL_TYPE=? and LEVEL_ID=? "
                       "order by REVIEWED_AT, rowid"));
    st.bindAll(itemKind, itemId);
    while (st.next()) {
        // What came before a restart no longer counts.
        if (st.int64(2) == kReviewSourceRestart)
            events.clear();
        else
            events.push_back({itemId, itemKind, st.int64(0), static_cast<Rating>(st.int64(1))});
    }
    // A question whose log ends with a restart has no memory, so its cached row is removed.
    if (events.empty()) {
        Statement drop = m_db.prepare(QStringLiteral("delete from tbl_memory_state where LEVEL_TYPE=? and LEVEL_ID=?"));
        drop.bindAll(itemKind, itemId);
        drop.exec();
        return;
    }
    const std::vector<QuestionMemory> replayed = replayReviews(std::move(events), m_model);
    // Only this question's events were passed, so the front entry is taken as its state.
    storeMemory(itemKind, itemId, replayed.front().state);
}

bool ReviewLog::hasRestarts() {
    // The literal lets the partial index of restarts answer.
    return m_db
        .scalar(QStringLiteral("select 1 from tbl_review_log where SOURCE = %1 limit 1").arg(kReviewSourceRestart))
        .isValid();
}

void ReviewLog::storeMemory(int itemKind, std::int64_t itemId, const MemoryState& s) {
    Statement st = m_db.prepare(
        QStringLiteral("insert or replace into tbl_memory_state (LEVEL_TYPE, LEVEL_ID, STABILITY, DIFFICULTY, "
                       "LAST_REVIEW_AT, DUE_AT, REVIEWS, LAPSES) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    st.bindAll(itemKind, itemId, s.stability, s.difficulty, s.lastReviewMs, s.dueMs, s.reviews, s.lapses);
    st.exec();
}

std::optional<MemoryState> ReviewLog::memoryOf(int itemKind, std::int64_t itemId) {
    Statement st = m_db.prepare(
        QStringLiteral("select STABILITY, DIFFICULTY, LAST_REVIEW_AT, DUE_AT, REVIEWS, LAPSES from tbl_memory_state "
                       "where LEVEL_TYPE=? and LEVEL_ID=?"));
    st.bindAll(itemKind, itemId);
    if (!st.next()) return std::nullopt;
    MemoryState s;
    s.stability = st.real(0);
    s.difficulty = st.real(1);
    s.lastReviewMs = st.int64(2);
    s.dueMs = st.int64(3);
    // intervalDays is not stored; it is recomputed as calendar days between the last review and
    // the due time.
    s.intervalDays = static_cast<int>(Fsrs::calendarDaysBetween(s.lastReviewMs, s.dueMs));
    s.reviews = static_cast<int>(st.int64(4));
    s.lapses = static_cast<int>(st.int64(5));
    return s;
}

std::vector<MemoryState> ReviewLog::memoryStates() {
    std::vector<MemoryState> out;
    Statement st = m_db.prepare(
        QStringLiteral("select STABILITY, DIFFICULTY, LAST_REVIEW_AT, DUE_AT, REVIEWS, LAPSES from tbl_memory_state"));
    while (st.next()) {
        MemoryState s;
        s.stability = st.real(0);
        s.difficulty = st.real(1);
        s.lastReviewMs = st.int64(2);
        s.dueMs = st.int64(3);
        s.reviews = static_cast<int>(st.int64(4));
        s.lapses = static_cast<int>(st.int64(5));
        out.push_back(s);
    }
    return out;
}

std::vector<ReviewEvent> ReviewLog::events() {
    std::vector<ReviewEvent> out;
    // Reserves for the whole log, an upper bound once restarts drop events.
    out.reserve(static_cast<std::size_t>(size()));
    const bool restarts = hasRestarts();
    Statement st =
        m_db.prepare(QStringLiteral("select LEVEL_TYPE, LEVEL_ID, REVIEWED_AT, RATING, SOURCE from tbl_review_log "
                                    "order by LEVEL_TYPE, LEVEL_ID, REVIEWED_AT, rowid"));
    std::size_t questionStart = 0;  // where the events of the question being read begin in `out`
    while (st.next()) {
        const ReviewEvent e{st.int64(1), static_cast<int>(st.int64(0)), st.int64(2), static_cast<Rating>(st.int64(3))};
        if (restarts) {
            // When a row of another question arrives, that question's events begin at the current
            // end of out.
            if (questionStart < out.size() &&
                (out[questionStart].itemKind != e.itemKind || out[questionStart].itemId != e.itemId))
                questionStart = out.size();
            if (st.int64(4) == kReviewSourceRestart) {
                // A restart cuts out back to the question's start and is not kept itself: events
                // a, b, restart, c leave only c.
                out.resize(questionStart);
                continue;
            }
        }
        out.push_back(e);
    }
    return out;
}

std::int64_t ReviewLog::size() {
    return m_db.scalar(QStringLiteral("select count(*) from tbl_review_log")).toLongLong();
}

// The replay runs before the savepoint; the delete, the inserts and the key are then written
// together.
std::int64_t ReviewLog::rebuildMemoryStates() {
    const std::vector<QuestionMemory> states = replayReviews(events(), m_model);
    Savepoint unit(m_db);
    m_db.exec(QStringLiteral("delete from tbl_memory_state"));
    Statement st = m_db.prepare(
        QStringLiteral("insert into tbl_memory_state (LEVEL_TYPE, LEVEL_ID, STABILITY, DIFFICULTY, LAST_REVIEW_AT, "
                       "DUE_AT, REVIEWS, LAPSES) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QuestionMemory& q : states) {
        const MemoryState& s = q.state;
        st.bindAll(q.itemKind, q.itemId, s.stability, s.difficulty, s.lastReviewMs, s.dueMs, s.reviews, s.lapses);
        st.exec();
        // reset lets the one prepared statement run again with fresh bindings.
        st.reset();
    }
    Statement key =
        m_db.prepare(QStringLiteral("insert or replace into tbl_coach_setting (NAME, VALUE) values (?, ?)"));
    // insert or replace: a rebuild stamps the cache with this model's key, where insert() only
    // adds a missing one.
    key.bindAll(QStringLiteral("MEMORY_MODEL"), modelKey());
    key.exec();
    unit.release();
    qCDebug(lcCoach) << "memory states rebuilt:" << states.size() << "questions";
    return static_cast<std::int64_t>(states.size());
}

bool ReviewLog::memoryStatesCurrent() {
    // The reviews that count, and the questions they are of: all of the log, or, once a question has been restarted,
    // what came after each question's last restart.
    const QString counted =
        hasRestarts() ? QStringLiteral(
                            "with r as (select LEVEL_TYPE, LEVEL_ID, max(REVIEWED_AT) as at from tbl_review_log where "
                            "SOURCE = %1 group by LEVEL_TYPE, LEVEL_ID), l as (select l.LEVEL_TYPE, l.LEVEL_ID from "
                            "tbl_review_log l left join r on r.LEVEL_TYPE = l.LEVEL_TYPE and r.LEVEL_ID = l.LEVEL_ID "
                            "where l.SOURCE <> %1 and (r.at is null or l.REVIEWED_AT > r.at)) select (select count(*) "
                            "from l), (select coalesce(sum(REVIEWS), 0) from tbl_memory_state), (select count(*) from "
                            "(select distinct LEVEL_TYPE, LEVEL_ID from l)), ")
                            .arg(kReviewSourceRestart)
                      : QStringLiteral(
                            "select (select count(*) from tbl_review_log), (select coalesce(sum(REVIEWS), 0) from "
                            "tbl_memory_state), (select count(*) from (select distinct LEVEL_TYPE, LEVEL_ID from "
                            "tbl_review_log)), ");
    Statement st = m_db.prepare(counted + QStringLiteral("(select count(*) from tbl_memory_state), (select VALUE from "
                                                         "tbl_coach_setting where NAME='MEMORY_MODEL')"));
    st.next();
    // Current means the counted reviews equal the sum of cached REVIEWS and the counted questions
    // equal the cache rows; 120 reviews of 30 questions need 30 rows summing to 120.
    if (st.int64(0) != st.int64(1) || st.int64(2) != st.int64(3)) return false;
    // An empty cache of an empty log is current under any weights.
    return st.int64(3) == 0 || st.text(4) == modelKey();
}

bool ReviewLog::ensureMemoryStatesCurrent() {
    if (memoryStatesCurrent()) return false;
    qCInfo(lcCoach) << "memory states do not match the review log; rebuilding";
    rebuildMemoryStates();
    return true;
}

// Weights, retention and maximum interval at 17 significant digits, so any change to the model
// changes the key.
QString ReviewLog::modelKey() const {
    QStringList parts;
    for (const double w : m_model.weights()) parts << QString::number(w, 'g', 17);
    parts << QString::number(m_model.requestRetention(), 'g', 17) << QString::number(m_model.maximumInterval());
    return parts.join(QLatin1Char(','));
}

std::int64_t ReviewLog::dueCount(std::int64_t untilMs) {
    // Counts every cached question due by untilMs, overdue ones included.
    return m_db.scalar(QStringLiteral("select count(*) from tbl_memory_state where DUE_AT <= ?"), untilMs).toLongLong();
}

std::vector<DueQuestion> ReviewLog::dueQuestions(std::int64_t nowMs, std::int64_t untilMs, int limit) {
    std::vector<DueQuestion> out;
    Statement st = m_db.prepare(
        QStringLiteral("select LEVEL_TYPE, LEVEL_ID, STABILITY, LAST_REVIEW_AT, DUE_AT from tbl_memory_state "
                       "where DUE_AT <= ?"));
    st.bind(1, untilMs);
    MemoryState s;
    // One state is reused for every row; reviews = 1 keeps recallAt from returning 0, and only
    // stability and last review are read.
    s.reviews = 1;
    while (st.next()) {
        s.stability = st.real(2);
        s.lastReviewMs = st.int64(3);
        out.push_back(
            {st.int64(1), static_cast<int>(st.int64(0)), m_model.recallAt(s, nowMs), s.stability, st.int64(4)});
    }
    // Lowest predicted recall first, then earliest due, then kind and id, so equal rows keep a
    // fixed order.
    std::sort(out.begin(), out.end(), [](const DueQuestion& a, const DueQuestion& b) {
        if (a.recall != b.recall) return a.recall < b.recall;
        if (a.dueMs != b.dueMs) return a.dueMs < b.dueMs;
        if (a.itemKind != b.itemKind) return a.itemKind < b.itemKind;
        return a.itemId < b.itemId;
    });
    // A limit of 0 or less returns every due question.
    if (limit > 0 && static_cast<int>(out.size()) > limit) out.resize(static_cast<std::size_t>(limit));
    return out;
}

}  // namespace examora::coach
