#pragma once

#include "Fsrs.h"
#include "ReviewReplay.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace examora::coach {

// How well a model predicted the answers of a log.
struct PredictionScore {
    std::int64_t reviews = 0;  // the reviews scored
    double logLoss = 0;        // mean of -(y ln p + (1 - y) ln(1 - p)); lower is better
    double rmseBins = 0;       // RMSE over bins, weighted by the reviews in each bin; lower is better
};

// Replays each question's reviews in time order and scores, for every review at or after `fromMs` that is not the
// question's first nor on the same calendar day as the one before, the recall the model predicted from the memory
// before it (p) against whether the answer was right (y: any rating but Again). Earlier reviews still shape the
// memory, so a log split by time is scored on its later part with everything before it known.
//
// RMSE over bins, as the public benchmark of memory models measures it: reviews are grouped by the days since the
// last review, the number of earlier reviews and the number of earlier lapses (each on a roughly logarithmic
// scale: bases 3.62, 1.89 and 1.73); the score is the root of the mean squared difference between each group's
// mean prediction and its share of right answers, weighted by the group's size.
PredictionScore scorePredictions(std::vector<ReviewEvent> events, const Fsrs& model,
                                 std::int64_t fromMs = std::numeric_limits<std::int64_t>::min());

}  // namespace examora::coach
