/*
 * Replays each question's reviews through the model from no memory. The events are taken by value
 * and sorted by kind, id and time. The sort is stable, so reviews at the same millisecond keep
 * their given order.
 */
#include "ReviewReplay.h"

#include <algorithm>

namespace examora::coach {

std::vector<QuestionMemory> replayReviews(std::vector<ReviewEvent> events, const Fsrs& model) {
    std::stable_sort(events.begin(), events.end(), [](const ReviewEvent& a, const ReviewEvent& b) {
        if (a.itemKind != b.itemKind) return a.itemKind < b.itemKind;
        if (a.itemId != b.itemId) return a.itemId < b.itemId;
        return a.atMs < b.atMs;
    });
    std::vector<QuestionMemory> out;
    std::optional<MemoryState> state;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ReviewEvent& e = events[i];
        // Because the state is reset after each question, the first review of the next question
        // starts from nullopt.
        state = model.review(state, e.atMs, e.rating);
        // This boundary test relies on the sort having put each question's events side by side.
        const bool lastOfQuestion =
            i + 1 == events.size() || events[i + 1].itemId != e.itemId || events[i + 1].itemKind != e.itemKind;
        if (lastOfQuestion) {
            out.push_back({e.itemId, e.itemKind, *state});
            state.reset();
        }
    }
    return out;
}

}  // namespace examora::coach
