/*
 * Decides when a review log is large enough to fit personal memory-model weights, and fits them.
 * fitWeights splits the log by time, replays the earlier part question by question through
 * trainLoss to get a mean log loss, and moves the weights by Adam with finite-difference gradients
 * in a space scaled to each weight's range, keeping the best point seen. The default and the
 * fitted weights are then both scored on the later part, and WeightFit::better compares those two
 * scores.
 */
#include "WeightFit.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace examora::coach {

bool FitThreshold::reached(const std::vector<ReviewEvent>& events) {
    // Below kMinimumReviews the days are not counted at all.
    if (static_cast<std::int64_t>(events.size()) < kMinimumReviews) return false;
    std::set<std::int64_t> days;
    for (const ReviewEvent& e : events) {
        // Each review maps to its day number counted from time 0, so the set's size is the number
        // of distinct calendar days; the loop returns as soon as that reaches kMinimumDays.
        days.insert(Fsrs::calendarDaysBetween(0, e.atMs));
        if (static_cast<int>(days.size()) >= kMinimumDays) return true;
    }
    return false;
}

bool WeightFit::better() const {
    // Needs a judged later part (fitted.reviews above 0), a strictly lower log loss and an RMSE
    // over bins no higher; a cancelled fit never wins.
    return !cancelled && fitted.reviews > 0 && fitted.logLoss < defaults.logLoss &&
           fitted.rmseBins <= defaults.rmseBins;
}

namespace {

// Mean log loss of the model on a log sorted by question and time, every scored review counted (as
// scorePredictions counts them).
double trainLoss(const std::vector<ReviewEvent>& sorted, const Fsrs& model) {
    double loss = 0;
    std::int64_t n = 0;
    std::optional<MemoryState> state;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const ReviewEvent& e = sorted[i];
        // The state restarts whenever the question changes, which is why the log must come sorted
        // by kind, id and time; a question's first review is never scored.
        if (i == 0 || sorted[i - 1].itemId != e.itemId || sorted[i - 1].itemKind != e.itemKind) state.reset();
        if (state) {
            const std::int64_t days = Fsrs::calendarDaysBetween(state->lastReviewMs, e.atMs);
            // Reviews on the same calendar day as the previous one are not scored, yet they still
            // update the state below.
            if (days > 0) {
                // The clamp keeps both logarithms finite: the most one review can add is
                // -ln(1e-4), about 9.21.
                const double p = std::clamp(model.recall(static_cast<double>(days), state->stability), 1e-4, 1 - 1e-4);
                // Only Again counts as forgotten; every other rating counts as recalled.
                loss -= e.rating != Rating::Again ? std::log(p) : std::log(1 - p);
                ++n;
            }
        }
        state = model.review(state, e.atMs, e.rating);
    }
    return n > 0 ? loss / static_cast<double>(n) : 0;
}

}  // namespace

WeightFit fitWeights(std::vector<ReviewEvent> events, int steps, const std::function<bool(int, int)>& progress) {
    WeightFit fit;
    fit.weights = defaultFsrsWeights();
    // An empty log returns the defaults with zero scores, so better() is false.
    if (events.empty()) return fit;
    // The split by time: the earlier kTrainShare of the reviews to fit on, the rest to judge by.
    std::vector<std::int64_t> times;
    times.reserve(events.size());
    for (const ReviewEvent& e : events) times.push_back(e.atMs);
    // Example: 10 reviews give cut = min(9, 8) = 8, so splitMs is the ninth-earliest time; reviews
    // at exactly splitMs go to the judged part, since only earlier ones are trained on.
    const std::size_t cut = std::min(times.size() - 1, static_cast<std::size_t>(times.size() * WeightFit::kTrainShare));
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(cut), times.end());
    fit.splitMs = times[cut];

    std::vector<ReviewEvent> train;
    for (const ReviewEvent& e : events)
        if (e.atMs < fit.splitMs) train.push_back(e);
    // Stable sorting keeps reviews with equal times in their log order.
    std::stable_sort(train.begin(), train.end(), [](const ReviewEvent& a, const ReviewEvent& b) {
        if (a.itemKind != b.itemKind) return a.itemKind < b.itemKind;
        if (a.itemId != b.itemId) return a.itemId < b.itemId;
        return a.atMs < b.atMs;
    });
    fit.trainReviews = static_cast<std::int64_t>(train.size());

    // Adam in a space where each weight runs over 0..1 of its range.
    constexpr std::size_t kN = std::tuple_size_v<FsrsWeights>;
    std::array<double, kN> lo{}, width{}, x{}, m{}, v{};
    for (std::size_t i = 0; i < kN; ++i) {
        const auto range = fsrsWeightRange(i);
        lo[i] = range[0];
        width[i] = range[1] - range[0];
        // x holds each weight as a share of its range: a weight of 2 in a range of 0..10 becomes
        // 0.2.
        x[i] = (fit.weights[i] - lo[i]) / width[i];
    }
    const auto weightsOf = [&](const std::array<double, kN>& at) {
        FsrsWeights w{};
        for (std::size_t i = 0; i < kN; ++i) w[i] = lo[i] + std::clamp(at[i], 0.0, 1.0) * width[i];
        return w;
    };
    constexpr double kRate = 0.01, kBeta1 = 0.9, kBeta2 = 0.999, kEpsilon = 1e-8, kStep = 1e-4;
    std::array<double, kN> best = x;
    // The starting point (the defaults) is the first best, and best changes only on a strictly
    // lower loss, so the result is never worse than the defaults on the training part.
    double bestLoss = trainLoss(train, Fsrs(weightsOf(x)));
    for (int step = 1; step <= steps; ++step) {
        // `here` is the loss at x before this step's update; it serves both the best-point check
        // and as the base of every difference quotient, so each step costs kN + 1 replays of the
        // training log.
        const double here = trainLoss(train, Fsrs(weightsOf(x)));
        if (here < bestLoss) {
            bestLoss = here;
            best = x;
        }
        std::array<double, kN> grad{};
        for (std::size_t i = 0; i < kN; ++i) {
            std::array<double, kN> probe = x;
            // Towards the inside of the range at its upper edge.
            const double h = x[i] + kStep <= 1 ? kStep : -kStep;
            probe[i] += h;
            grad[i] = (trainLoss(train, Fsrs(weightsOf(probe))) - here) / h;
        }
        for (std::size_t i = 0; i < kN; ++i) {
            m[i] = kBeta1 * m[i] + (1 - kBeta1) * grad[i];
            v[i] = kBeta2 * v[i] + (1 - kBeta2) * grad[i] * grad[i];
            // Bias correction: on step 1, m is divided by 0.1 and v by 0.001, undoing their start
            // at zero.
            const double mHat = m[i] / (1 - std::pow(kBeta1, step));
            const double vHat = v[i] / (1 - std::pow(kBeta2, step));
            // Each weight moves by roughly kRate of its range per step, then is clamped back into
            // 0..1.
            x[i] = std::clamp(x[i] - kRate * mHat / (std::sqrt(vHat) + kEpsilon), 0.0, 1.0);
        }
        // Asked after the update; false stops the loop with cancelled set, and the weights and
        // scores below are still computed.
        if (progress && !progress(step, steps)) {
            fit.cancelled = true;
            break;
        }
    }
    // The point reached by the last update was never scored inside the loop, so it is checked once
    // here.
    if (trainLoss(train, Fsrs(weightsOf(x))) < bestLoss) best = x;
    fit.weights = weightsOf(best);
    // The defaults are scored first, while events is still whole; the next call consumes it.
    fit.defaults = scorePredictions(events, Fsrs(), fit.splitMs);
    fit.fitted = scorePredictions(std::move(events), Fsrs(fit.weights), fit.splitMs);
    return fit;
}

}  // namespace examora::coach
