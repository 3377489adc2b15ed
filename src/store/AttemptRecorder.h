#pragma once

#include "AnswerStore.h"

#include <cstdint>
#include <functional>
#include <optional>

#include <QtGlobal>

namespace examora {

// An attempt that will not change any more, as the attempt feed receives it: its last answer, verdict and times, and
// the verdict of its first judgment.
struct FinishedAttempt {
    PracticeAnswer answer;
    bool firstRight = false;
};

// Where finished attempts go (the review coach's log): called with the bank the attempt was recorded in. One feed
// for the whole program, set once at start-up; none by default. A feed that throws is logged and loses only that
// attempt's event, never the attempt itself.
using AttemptFeed = std::function<void(Database& db, const FinishedAttempt& attempt)>;
void setAttemptFeed(AttemptFeed feed);

// Turns the judgments of one window into attempts (rows of tbl_practice_answer). The judgments of a question with
// no other question answered in between are one attempt: the first is recorded, the next ones amend it with their
// answer, verdict and time. The time spent counts from the moment the page came into view, or from the previous
// judgment, each stretch up to kStretchCapMs, so that a window left open does not count as study.
//
// An attempt is final when the window moves on: the next judgment is of another question, or the recorder ends with
// its window. Only then does it go to the attempt feed, once, so that a multiple-choice answer built up box by box
// counts as the answer it became.
class AttemptRecorder final {
public:
    static constexpr std::int64_t kStretchCapMs = 5 * 60 * 1000;

    // `clock`: milliseconds since 1970 (UTC).
    AttemptRecorder(AnswerStore& store, std::function<std::int64_t()> clock);
    ~AttemptRecorder();
    Q_DISABLE_COPY_MOVE(AttemptRecorder)

    void setClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }
    // The page came into view: time counts from now.
    void pageShown();

    // A judged answer: `answer` names the question, the letters, the verdict and the source; the times are set
    // here. Throws when the store cannot write; the time is counted all the same, and the next judgment of the
    // question tries again.
    void judged(PracticeAnswer answer);
    // The open attempt is final (the window closes or leaves its page): it goes to the attempt feed.
    void finish();

private:
    struct OpenAttempt {
        int itemKind = 0;
        std::int64_t itemId = 0;
        std::int64_t answerId = 0;  // 0 while the attempt is not in the store
        std::int64_t startedAtMs = 0;
        std::int64_t msSpent = 0;
        bool firstRight = false;
        std::optional<PracticeAnswer> last;  // the last judgment the store holds
    };

    AnswerStore& m_store;
    std::function<std::int64_t()> m_clock;
    std::optional<std::int64_t> m_since;  // the page coming into view or the previous judgment
    std::optional<OpenAttempt> m_open;
};

}  // namespace examora
