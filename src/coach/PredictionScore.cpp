/*
 * Scores a model against a review log: the events are sorted per question and replayed through the
 * model, and before each qualifying review the recall predicted from the state so far is compared
 * with the outcome. Each prediction feeds both a running log-loss sum and a map of bins keyed on
 * elapsed days, prior reviews and prior lapses; the bins are reduced to a count-weighted RMSE at
 * the end.
 */
#include "PredictionScore.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace examora::coach {

namespace {

// The bin of a positive count on a logarithmic scale of `base`.
int logBin(double x, double base) { return static_cast<int>(std::floor(std::log(x) / std::log(base))); }

struct Bin {
    double predicted = 0;
    double right = 0;
    std::int64_t count = 0;
};

}  // namespace

PredictionScore scorePredictions(std::vector<ReviewEvent> events, const Fsrs& model, std::int64_t fromMs) {
    // Stable, so a question's events with the same time keep their input order.
    std::stable_sort(events.begin(), events.end(), [](const ReviewEvent& a, const ReviewEvent& b) {
        if (a.itemKind != b.itemKind) return a.itemKind < b.itemKind;
        if (a.itemId != b.itemId) return a.itemId < b.itemId;
        return a.atMs < b.atMs;
    });
    PredictionScore score;
    double lossSum = 0;
    std::map<std::tuple<int, int, int>, Bin> bins;
    std::optional<MemoryState> state;
    // Counts Agains on scored-eligible reviews of the current question, including those before
    // fromMs, so later bins see the full history.
    int lapses = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ReviewEvent& e = events[i];
        const bool newQuestion = i == 0 || events[i - 1].itemId != e.itemId || events[i - 1].itemKind != e.itemKind;
        if (newQuestion) {
            state.reset();
            lapses = 0;
        }
        const std::int64_t days = state ? Fsrs::calendarDaysBetween(state->lastReviewMs, e.atMs) : 0;
        // A question's first event and events on the same calendar day as the one before are
        // replayed but never scored.
        if (state && days > 0) {
            const bool right = e.rating != Rating::Again;
            if (e.atMs >= fromMs) {
                // Clamped to 1e-4..1-1e-4 so the logarithm of p or of 1 - p stays finite.
                const double p = std::clamp(model.recall(static_cast<double>(days), state->stability), 1e-4, 1 - 1e-4);
                lossSum -= right ? std::log(p) : std::log(1 - p);
                ++score.reviews;
                Bin& bin = bins[{logBin(static_cast<double>(days), 3.62), logBin(state->reviews, 1.89),
                                 lapses == 0 ? -1 : logBin(lapses, 1.73)}];
                bin.predicted += p;
                bin.right += right ? 1 : 0;
                ++bin.count;
            }
            if (!right) ++lapses;
        }
        state = model.review(state, e.atMs, e.rating);
    }
    // With nothing scored both scores stay 0 instead of dividing by zero.
    if (score.reviews == 0) return score;
    score.logLoss = lossSum / static_cast<double>(score.reviews);
    double squares = 0;
    for (const auto& [key, bin] : bins) {
        // A bin of 10 reviews with mean prediction 0.9 and 7 right adds 10 × 0.2² = 0.4 to the
        // sum.
        const double diff = bin.predicted / bin.count - bin.right / bin.count;
        squares += diff * diff * static_cast<double>(bin.count);
    }
    score.rmseBins = std::sqrt(squares / static_cast<double>(score.reviews));
    return score;
}

}  // namespace examora::coach
