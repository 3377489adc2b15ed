#pragma once

#include "Fsrs.h"
#include "PredictionScore.h"
#include "ReviewReplay.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace examora::coach {

// When the candidate's own log is large enough to fit personal weights: at least kMinimumReviews reviews spread
// over at least kMinimumDays calendar days. A smaller log says too little about forgetting over weeks, and the
// defaults (fitted on a large public collection) predict better than weights fitted to noise.
struct FitThreshold {
    static constexpr std::int64_t kMinimumReviews = 1000;
    static constexpr int kMinimumDays = 14;
    static bool reached(const std::vector<ReviewEvent>& events);
};

// The outcome of a fit: the weights found on the earlier part of the log (reviews before splitMs, kTrainShare of
// them by time) and how the defaults and they predict the later part (scorePredictions from splitMs). The fitted
// weights earn their place only when they predict it better: a lower log loss and an RMSE over bins no higher.
struct WeightFit {
    static constexpr double kTrainShare = 0.8;

    FsrsWeights weights{};
    std::int64_t splitMs = 0;
    std::int64_t trainReviews = 0;
    PredictionScore defaults;
    PredictionScore fitted;
    bool cancelled = false;
    bool better() const;
};

// Fits the 21 weights by Adam on the mean log loss of the earlier part of the log, with forward-difference
// gradients on each weight scaled to its range, clipped to the model's ranges and started from the defaults.
// `progress(done, total)` is told after each step and may return false to stop (the fit is then cancelled).
WeightFit fitWeights(std::vector<ReviewEvent> events, int steps = 40,
                     const std::function<bool(int, int)>& progress = {});

}  // namespace examora::coach
