#pragma once

#include "Fsrs.h"
#include "ReviewReplay.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace examora {
class Database;
}

namespace examora::coach {

// Where an answer was given; Restart is no answer but the word that the question's memory starts again from there
// (its key was corrected, or records were attached to it): the reviews before it no longer count.
enum class ReviewSource : int { Practice = 0, MockExam = 1, Restart = 2 };

// One judged answer, as practice and the mock exam report it.
struct Attempt {
    std::int64_t itemId = 0;
    int itemKind = 0;       // ItemKind (LEVEL_TYPE): with the id it names the question
    std::int64_t atMs = 0;  // milliseconds since 1970, UTC
    bool right = false;
    std::int64_t msSpent = 0;  // time on the question; 0 when unknown
    ReviewSource source = ReviewSource::Practice;
};

// One row of the review log.
struct LoggedReview {
    QString reviewId;  // a random UUID, unique across machines
    std::int64_t itemId = 0;
    int itemKind = 0;
    std::int64_t atMs = 0;
    Rating rating = Rating::Good;
    std::int64_t msSpent = 0;
    ReviewSource source = ReviewSource::Practice;
};

// A question due for review, with its predicted recall at the time asked.
struct DueQuestion {
    std::int64_t itemId = 0;
    int itemKind = 0;
    double recall = 0;
    double stability = 0;
    std::int64_t dueMs = 0;
};

// The rating of an answer, from what the candidate did:
// - wrong: Again (1);
// - right: Good (3);
// - right, but more than kSlowFactor times the candidate's usual time for that kind of question: Hard (2).
//   The usual time is the median time of the candidate's last kUsualWindow right answers of the same ItemKind
//   whose time is known; it is known once there are at least kUsualMinimum of them. Until then, and for an answer
//   whose time is unknown, a right answer is Good.
// Easy (4) is never given: a quick right answer is not evidence enough that the question is too easy to review.
struct RatingRule {
    static constexpr double kSlowFactor = 2.0;
    static constexpr int kUsualWindow = 50;
    static constexpr int kUsualMinimum = 10;
    static Rating rate(bool right, std::int64_t msSpent, std::optional<std::int64_t> usualMs);
};

// The review coach's store over the bank's own tables (see ensureOwnTables): the review log, appended to and
// never rewritten, and the memory state of every reviewed question, a cache that replaying the log rebuilds.
// Each write lands whole or not at all, also inside a caller's transaction. Throws DbError.
class ReviewLog final {
public:
    explicit ReviewLog(Database& db, const Fsrs& model = Fsrs());

    // Rates the attempt (RatingRule), appends it to the log and brings the question's memory state up to date.
    LoggedReview append(const Attempt& attempt);
    // Appends a review logged elsewhere (a merge of two machines' logs); a review whose id is in the log already
    // is left out. Returns whether it was added.
    bool appendLogged(const LoggedReview& review);

    // The candidate's usual time on a right answer of this ItemKind (see RatingRule); empty while unknown.
    std::optional<std::int64_t> usualMs(int itemKind);

    // Every review in the log that counts, each question's in time order: a question's reviews up to its last
    // restart are left out, and the restarts themselves.
    std::vector<ReviewEvent> events();
    std::int64_t size();

    // Replaces every memory state by a replay of the whole log; returns the number of questions.
    std::int64_t rebuildMemoryStates();
    // Whether the cache holds exactly what the log has (each review counted once) under this model's weights;
    // false after a foreign write or a change of weights.
    bool memoryStatesCurrent();
    // Rebuilds the cache when it is not current; returns whether it did.
    bool ensureMemoryStatesCurrent();
    std::optional<MemoryState> memoryOf(int itemKind, std::int64_t itemId);
    // The memory of every reviewed question (what the plan to the exam date starts from).
    std::vector<MemoryState> memoryStates();

    // The questions due by `untilMs` (typically the end of the candidate's day), weakest first: lowest predicted
    // recall at `nowMs`, then earliest due. At most `limit` of them when limit > 0.
    std::vector<DueQuestion> dueQuestions(std::int64_t nowMs, std::int64_t untilMs, int limit = 0);
    // How many questions are due by `untilMs` (the count "今日复习" shows).
    std::int64_t dueCount(std::int64_t untilMs);

    const Fsrs& model() const { return m_model; }
    // The model's weights, retention and maximum interval as text: what the cache was built with.
    QString modelKey() const;

private:
    // Whether any question of the log has been restarted (most logs have none, and read the simple way).
    bool hasRestarts();
    void insert(const LoggedReview& review);
    void updateMemory(int itemKind, std::int64_t itemId, std::int64_t atMs, Rating rating);
    void storeMemory(int itemKind, std::int64_t itemId, const MemoryState& state);

    Database& m_db;
    Fsrs m_model;
    bool m_modelNoted = false;
};

}  // namespace examora::coach
