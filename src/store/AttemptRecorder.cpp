#include "AttemptRecorder.h"

#include <algorithm>

namespace examora {

AttemptRecorder::AttemptRecorder(AnswerStore& store, std::function<std::int64_t()> clock)
    : m_store(store), m_clock(std::move(clock)) {}

void AttemptRecorder::pageShown() { m_since = m_clock(); }

void AttemptRecorder::judged(PracticeAnswer a) {
    const std::int64_t now = m_clock();
    const std::int64_t since = m_since.value_or(now);
    const std::int64_t stretch = std::clamp<std::int64_t>(now - since, 0, kStretchCapMs);
    m_since = now;
    if (!m_open || m_open->itemKind != a.itemKind || m_open->itemId != a.itemId)
        m_open = OpenAttempt{a.itemKind, a.itemId, 0, std::min(since, now), 0};
    m_open->msSpent += stretch;
    a.startedAtMs = m_open->startedAtMs;
    a.answeredAtMs = now;
    a.msSpent = m_open->msSpent;
    if (m_open->answerId != 0)
        m_store.amend(m_open->answerId, a);
    else
        m_open->answerId = m_store.record(a);
}

}  // namespace examora
