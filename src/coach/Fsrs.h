#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace examora::coach {

// Ratings of a review, as the memory model knows them.
enum class Rating : int { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// The 21 weights of the memory model (FSRS-6). The defaults are the published ones, fitted on a large public
// collection of reviews.
using FsrsWeights = std::array<double, 21>;
const FsrsWeights& defaultFsrsWeights();
// The range the model clips each weight to: {lowest, highest}.
std::array<double, 2> fsrsWeightRange(std::size_t index);

// A question's memory after its reviews so far: stability in days (the interval after which recall falls to 90%),
// difficulty 1..10, the time of the last review and when it is next due (milliseconds since 1970, UTC).
struct MemoryState {
    double stability = 0;
    double difficulty = 0;
    std::int64_t lastReviewMs = 0;
    std::int64_t dueMs = 0;
    int intervalDays = 0;
    int reviews = 0;
    int lapses = 0;
};

// The FSRS-6 memory model with the long-term scheduler: every review, even the first and one on the same day,
// schedules in whole days; no learning steps and no fuzz, so a log replays to the same states on every machine.
// Elapsed time is counted in UTC calendar days (a review at 23:59 and one at 00:01 are a day apart). The four
// ratings' intervals are kept in order (Again <= Hard < Good < Easy), as the scheduler proposes them together.
//
// The arithmetic follows the reference scheduler step by step, including its rounding of intermediate values to
// eight decimals and its round-half-up, so that replays agree with it to the last printed digit.
class Fsrs final {
public:
    static constexpr double kDefaultRetention = 0.9;
    static constexpr int kMaximumInterval = 36500;
    static constexpr std::int64_t kDayMs = 86'400'000;

    explicit Fsrs(const FsrsWeights& weights = defaultFsrsWeights(), double requestRetention = kDefaultRetention,
                  int maximumInterval = kMaximumInterval);

    // The state after a review with `rating` at `atMs`; `prior` is empty for a question never reviewed. A review
    // earlier than the last one counts as on the same day.
    MemoryState review(const std::optional<MemoryState>& prior, std::int64_t atMs, Rating rating) const;

    // Probability of recall `elapsedDays` after a review that left `stability`.
    double recall(double elapsedDays, double stability) const;
    // Predicted recall of the question at `atMs` (calendar days since its last review).
    double recallAt(const MemoryState& state, std::int64_t atMs) const;
    // Whole days until recall falls to the requested retention, 1..maximum interval.
    int intervalFor(double stability) const;

    // Calendar days (UTC) from the day of `fromMs` to the day of `toMs`.
    static std::int64_t calendarDaysBetween(std::int64_t fromMs, std::int64_t toMs);

    const FsrsWeights& weights() const { return m_w; }
    double requestRetention() const { return m_retention; }
    int maximumInterval() const { return m_maximumInterval; }

private:
    struct Memory {
        double difficulty;
        double stability;
    };
    Memory nextMemory(const std::optional<Memory>& prior, double elapsedDays, int grade, double recall) const;
    double initDifficulty(int grade) const;
    double nextDifficulty(double d, int grade) const;
    double recallStability(double d, double s, double r, int grade) const;
    double forgetStability(double d, double s, double r) const;

    FsrsWeights m_w;
    double m_retention;
    int m_maximumInterval;
    double m_decay;
    double m_factor;
    double m_intervalModifier;
    double m_easyInitDifficulty;  // the mean difficulty reverts to
};

}  // namespace examora::coach
