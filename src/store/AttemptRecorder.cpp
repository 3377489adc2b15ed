/*
 * Groups one window's judgments into attempts, writes them through AnswerStore and hands each
 * finished attempt once to the program-wide feed. judged opens or continues an attempt, and
 * finish, also run by the destructor, closes it.
 */
#include "AttemptRecorder.h"

#include "StoreLogging.h"

#include <algorithm>
#include <exception>

namespace examora {

namespace {
// A function-local static, built on first use and empty until setAttemptFeed fills it.
AttemptFeed& feedSlot() {
    static AttemptFeed feed;
    return feed;
}
}  // namespace

void setAttemptFeed(AttemptFeed feed) { feedSlot() = std::move(feed); }

AttemptRecorder::AttemptRecorder(AnswerStore& store, std::function<std::int64_t()> clock)
    : m_store(store), m_clock(std::move(clock)) {}

AttemptRecorder::~AttemptRecorder() { finish(); }

void AttemptRecorder::pageShown() { m_since = m_clock(); }

void AttemptRecorder::finish() {
    if (!m_open) return;
    // Taken out and reset before the feed runs, so a throwing feed or a second finish never
    // delivers it again.
    const OpenAttempt done = std::move(*m_open);
    m_open.reset();
    // An attempt the store never held is no answer the candidate can find again: the log leaves it out too.
    if (!done.last || !feedSlot()) return;
    try {
        feedSlot()(m_store.db(), FinishedAttempt{*done.last, done.firstRight});
    } catch (const std::exception& e) {
        qCWarning(lcStore) << "a finished attempt did not reach the attempt feed:" << e.what();
    }
}

void AttemptRecorder::judged(PracticeAnswer a) {
    // Example: shown at 1,000 and judged at 400,000 gives 399,000, clamped to 300,000. A clock
    // that stepped back gives 0, and without pageShown since equals now.
    const std::int64_t now = m_clock();
    const std::int64_t since = m_since.value_or(now);
    const std::int64_t stretch = std::clamp<std::int64_t>(now - since, 0, kStretchCapMs);
    // Advanced before the store write, so the time counts even if the write throws.
    m_since = now;
    if (m_open && (m_open->itemKind != a.itemKind || m_open->itemId != a.itemId)) finish();
    if (!m_open) m_open = OpenAttempt{a.itemKind, a.itemId, 0, std::min(since, now), 0, a.right, std::nullopt};
    m_open->msSpent += stretch;
    a.startedAtMs = m_open->startedAtMs;
    a.answeredAtMs = now;
    a.msSpent = m_open->msSpent;
    // If record throws, answerId stays 0 and last stays unset, so the next judgment records again
    // and finish feeds nothing.
    if (m_open->answerId != 0)
        m_store.amend(m_open->answerId, a);
    else
        m_open->answerId = m_store.record(a);
    m_open->last = a;
}

}  // namespace examora
