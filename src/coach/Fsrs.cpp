/*
 * Implements the memory model's arithmetic. The constructor clips the weights into their ranges
 * and derives the decay, the forgetting curve's factor and the interval modifier from them and the
 * requested retention. review() turns a prior state, a time and a rating into the next state: it
 * computes the candidate memories of the ratings needed, turns their stabilities into whole-day
 * intervals and puts those intervals in order. The difficulty and stability steps read only the
 * clipped weights and derived constants, so a state depends only on the constructor's arguments
 * and the events replayed.
 */
#include "Fsrs.h"

#include <algorithm>
#include <cmath>

namespace examora::coach {

namespace {

constexpr double kMinStability = 0.001;
constexpr double kMaxStability = 36500;

// Rounds half up, as the reference scheduler does (half-way cases go towards positive infinity).
double roundHalfUp(double x) {
    const double f = std::floor(x);
    // A fraction of 0.5 or more goes up: 2.5 gives 3, and -2.5 gives -2 because its floor is -3
    // and the fraction 0.5.
    return x - f >= 0.5 ? f + 1 : f;
}

double round8(double x) { return roundHalfUp(x * 1e8) / 1e8; }

double clampTo(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// Range of each weight, as the long-term scheduler clips them (short-term stability off).
constexpr std::array<std::array<double, 2>, 21> kWeightRanges = {{
    {kMinStability, 100},
    {kMinStability, 100},
    {kMinStability, 100},
    {kMinStability, 100},
    {1, 10},
    {0.001, 4},
    {0.001, 4},
    {0.001, 0.75},
    {0, 4.5},
    {0, 0.8},
    {0.001, 3.5},
    {0.001, 5},
    {0.001, 0.25},
    {0.001, 0.9},
    {0, 4},
    {0, 1},
    {1, 6},
    {0, 2},
    {0, 2},
    {0, 0.8},
    {0.1, 0.8},
}};

// Integer division truncates towards zero; this steps the quotient down when the signs differ and
// there is a remainder, so -1 ms over a day gives -1, the day before 1970, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

// at() throws std::out_of_range for an index of 21 or more.
std::array<double, 2> fsrsWeightRange(std::size_t index) { return kWeightRanges.at(index); }

const FsrsWeights& defaultFsrsWeights() {
    static const FsrsWeights w = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
                                  1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
    return w;
}

Fsrs::Fsrs(const FsrsWeights& weights, double requestRetention, int maximumInterval)
    : m_retention(std::clamp(requestRetention, 0.01, 1.0)), m_maximumInterval(std::max(1, maximumInterval)) {
    for (std::size_t i = 0; i < m_w.size(); ++i) {
        // A NaN or infinite weight becomes 0 before clipping, so it ends at its range's lower end,
        // or at 0 where 0 is in range.
        const double v = std::isfinite(weights[i]) ? weights[i] : 0.0;
        m_w[i] = clampTo(v, kWeightRanges[i][0], kWeightRanges[i][1]);
    }
    // Weight 20 is clipped to 0.1..0.8, so the decay lies in -0.8..-0.1 and is never zero for the
    // divisions by it below.
    m_decay = -m_w[20];
    // Chosen so that recall(s, s) is 0.9: (1 + factor)^decay = 0.9 gives factor = 0.9^(1/decay) -
    // 1.
    m_factor = round8(std::exp(std::pow(m_decay, -1.0) * std::log(0.9)) - 1);
    // Solving recall(t, s) = retention for t gives t = s * (retention^(1/decay) - 1) / factor; at
    // retention 0.9 the numerator equals the factor, so the modifier is about 1 and the interval
    // about the stability.
    m_intervalModifier = round8((std::pow(m_retention, 1 / m_decay) - 1) / m_factor);
    m_easyInitDifficulty = initDifficulty(4);
}

std::int64_t Fsrs::calendarDaysBetween(std::int64_t fromMs, std::int64_t toMs) {
    return floorDiv(toMs, kDayMs) - floorDiv(fromMs, kDayMs);
}

double Fsrs::recall(double elapsedDays, double stability) const {
    // At zero elapsed days this is 1; at elapsedDays equal to stability it is 0.9, and it falls
    // further as time passes.
    return round8(std::pow(1 + m_factor * elapsedDays / stability, m_decay));
}

double Fsrs::recallAt(const MemoryState& state, std::int64_t atMs) const {
    // A state with no reviews or no stability predicts 0 rather than dividing by a zero stability.
    if (state.reviews == 0 || state.stability <= 0) return 0;
    const double t = static_cast<double>(std::max<std::int64_t>(0, calendarDaysBetween(state.lastReviewMs, atMs)));
    return recall(t, state.stability);
}

int Fsrs::intervalFor(double stability) const {
    // With modifier 1, stability 3.4 rounds to 3 days and 0.2 rounds to 0, which is raised to the
    // one-day minimum; no result exceeds the maximum interval.
    const double days =
        std::min(std::max(1.0, roundHalfUp(stability * m_intervalModifier)), static_cast<double>(m_maximumInterval));
    return static_cast<int>(days);
}

// Grade 1 gives exactly w4; higher grades subtract a growing exponential, since w5 is at least
// 0.001, so Easy starts with the lowest difficulty.
double Fsrs::initDifficulty(int grade) const { return round8(m_w[4] - std::exp((grade - 1) * m_w[5]) + 1); }

double Fsrs::nextDifficulty(double d, int grade) const {
    // Again adds 2*w6, Hard adds w6, Good adds nothing, Easy subtracts w6; the (10 - d)/9 damping
    // shrinks the step as d nears 10.
    const double delta = -m_w[6] * (grade - 3);
    const double damped = round8(delta * (10 - d) / 9);
    const double next = d + damped;
    // Mean reversion: a share w7 of the result is pulled towards Easy's initial difficulty before
    // clipping to 1..10.
    const double reverted = round8(m_w[7] * m_easyInitDifficulty + (1 - m_w[7]) * next);
    return clampTo(reverted, 1, 10);
}

double Fsrs::recallStability(double d, double s, double r, int grade) const {
    // Hard scales growth by w15, clipped to at most 1, and Easy by w16, at least 1.
    const double hardPenalty = grade == 2 ? m_w[15] : 1;
    const double easyBonus = grade == 4 ? m_w[16] : 1;
    // Every factor is positive except the last bracket, which is zero at recall 1 and grows as
    // recall falls, so for recall at most 1 a pass never lowers stability and grows it most for
    // easy, young, half-forgotten questions.
    const double growth = std::exp(m_w[8]) * (11 - d) * std::pow(s, -m_w[9]) * (std::exp((1 - r) * m_w[10]) - 1) *
                          hardPenalty * easyBonus;
    return round8(clampTo(s * (1 + growth), kMinStability, kMaxStability));
}

double Fsrs::forgetStability(double d, double s, double r) const {
    const double v = m_w[11] * std::pow(d, -m_w[12]) * (std::pow(s + 1, m_w[13]) - 1) * std::exp((1 - r) * m_w[14]);
    return round8(clampTo(v, kMinStability, kMaxStability));
}

Fsrs::Memory Fsrs::nextMemory(const std::optional<Memory>& prior, double elapsedDays, int grade, double r) const {
    (void)elapsedDays;  // the long-term model reads elapsed time through the recall only
    // A first review takes its difficulty from the grade and its stability from the grade's weight
    // w0..w3, at least 0.1.
    if (!prior) return {clampTo(initDifficulty(grade), 1, 10), std::max(m_w[grade - 1], 0.1)};
    const double d = prior->difficulty;
    const double s = prior->stability;
    double nextS;
    if (grade == 1) {
        // After a lapse stability never grows: at most what it was before.
        nextS = clampTo(round8(s), kMinStability, forgetStability(d, s, r));
    } else {
        nextS = recallStability(d, s, r, grade);
    }
    return {nextDifficulty(d, grade), nextS};
}

MemoryState Fsrs::review(const std::optional<MemoryState>& prior, std::int64_t atMs, Rating rating) const {
    // A rating cast from stored data outside 1..4 is pulled into range.
    const int grade = std::clamp(static_cast<int>(rating), 1, 4);
    std::optional<Memory> before;
    double elapsed = 0;
    double r = 1;
    // A prior with zero reviews counts as none: no memory, elapsed 0 and recall 1.
    if (prior && prior->reviews > 0) {
        before = Memory{prior->difficulty, prior->stability};
        elapsed = static_cast<double>(std::max<std::int64_t>(0, calendarDaysBetween(prior->lastReviewMs, atMs)));
        r = recall(elapsed, prior->stability);
    }

    // The four ratings' intervals, each at least a day more than the one below it.
    // A rating's interval depends on those below it (and Again's on Hard's), so only those are worked out.
    const int needed = std::max(grade, 2);
    std::array<Memory, 4> next{};
    std::array<int, 4> interval{};
    for (int g = 1; g <= needed; ++g) {
        next[g - 1] = nextMemory(before, elapsed, g, r);
        interval[g - 1] = intervalFor(next[g - 1].stability);
    }
    // E.g. intervals 3, 2, 2 for Again, Hard, Good become 2, then Hard max(2, 3) = 3, then Good
    // max(2, 4) = 4.
    interval[0] = std::min(interval[0], interval[1]);
    interval[1] = std::max(interval[1], interval[0] + 1);
    if (needed >= 3) interval[2] = std::max(interval[2], interval[1] + 1);
    if (needed >= 4) interval[3] = std::max(interval[3], interval[2] + 1);

    MemoryState out;
    out.difficulty = next[grade - 1].difficulty;
    out.stability = next[grade - 1].stability;
    out.intervalDays = interval[grade - 1];
    out.lastReviewMs = atMs;
    // Due exactly whole multiples of 24 hours after the review time, not at a day boundary.
    out.dueMs = atMs + static_cast<std::int64_t>(out.intervalDays) * kDayMs;
    out.reviews = (prior ? prior->reviews : 0) + 1;
    // A lapse counts only when Again follows an earlier review; an Again on the first review adds
    // none.
    out.lapses = (prior ? prior->lapses : 0) + (grade == 1 && before ? 1 : 0);
    return out;
}

}  // namespace examora::coach
