#pragma once

#include "Fsrs.h"

#include <cstdint>
#include <vector>

namespace examora::coach {

// One review of a question: the item it names (id and ItemKind, which together name a question), when it was
// answered (milliseconds since 1970, UTC) and how.
struct ReviewEvent {
    std::int64_t itemId = 0;
    int itemKind = 0;
    std::int64_t atMs = 0;
    Rating rating = Rating::Good;
};

// A question's memory after all its reviews.
struct QuestionMemory {
    std::int64_t itemId = 0;
    int itemKind = 0;
    MemoryState state;
};

// Replays a log in any order: each question's reviews are taken in time order (reviews at the same millisecond in
// the order given), and the result has one entry per question, ordered by ItemKind and then id.
std::vector<QuestionMemory> replayReviews(std::vector<ReviewEvent> events, const Fsrs& model);

}  // namespace examora::coach
