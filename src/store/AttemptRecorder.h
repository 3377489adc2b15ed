#pragma once

#include "AnswerStore.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace examora {

// Turns the judgments of one window into attempts (rows of tbl_practice_answer). The judgments of a question with
// no other question answered in between are one attempt: the first is recorded, the next ones amend it with their
// answer, verdict and time. The time spent counts from the moment the page came into view, or from the previous
// judgment, each stretch up to kStretchCapMs, so that a window left open does not count as study.
class AttemptRecorder final {
public:
    static constexpr std::int64_t kStretchCapMs = 5 * 60 * 1000;

    // `clock`: milliseconds since 1970 (UTC).
    AttemptRecorder(AnswerStore& store, std::function<std::int64_t()> clock);

    void setClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }
    // The page came into view: time counts from now.
    void pageShown();

    // A judged answer: `answer` names the question, the letters, the verdict and the source; the times are set
    // here. Throws when the store cannot write; the time is counted all the same, and the next judgment of the
    // question tries again.
    void judged(PracticeAnswer answer);

private:
    struct OpenAttempt {
        int itemKind = 0;
        std::int64_t itemId = 0;
        std::int64_t answerId = 0;  // 0 while the attempt is not in the store
        std::int64_t startedAtMs = 0;
        std::int64_t msSpent = 0;
    };

    AnswerStore& m_store;
    std::function<std::int64_t()> m_clock;
    std::optional<std::int64_t> m_since;  // the page coming into view or the previous judgment
    std::optional<OpenAttempt> m_open;
};

}  // namespace examora
