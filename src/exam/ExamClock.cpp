/*
 * Implements a minute countdown that advances only when it polls a Clock, alongside a separate
 * cadence for saving the time left. start() sets the minute count and the end of the first,
 * possibly partial, minute. update() and endMinute() advance the count and share finish(), which
 * flags saves and expiry.
 */
#include "ExamClock.h"

#include <algorithm>
#include <chrono>

namespace examora::exam {

std::int64_t SteadyClock::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ExamClock::start(std::int64_t msLeft) {
    const std::int64_t now = m_clock->nowMs();
    msLeft = std::min(msLeft, kExamMs);
    m_nextSaveAt = now + kSaveIntervalMs;
    if (msLeft <= 0) {
        m_minutes = 0;
        m_minuteEndsAt = now;
        m_running = false;
        return;
    }
    // Minutes are rounded up: 90500 ms left gives 2 minutes, and the first of them ends 30500 ms
    // from now.
    m_minutes = static_cast<int>((msLeft + kMinuteMs - 1) / kMinuteMs);
    m_minuteEndsAt = now + msLeft - std::int64_t(m_minutes - 1) * kMinuteMs;
    m_running = true;
}

ExamClock::Update ExamClock::update() {
    if (!m_running) return {};
    const std::int64_t now = m_clock->nowMs();
    Update u;
    // A late poll catches up on every minute that has ended since the previous poll.
    while (m_minutes > 0 && now >= m_minuteEndsAt) {
        --m_minutes;
        m_minuteEndsAt += kMinuteMs;
        u.minutesChanged = true;
    }
    return finish(u, now);
}

ExamClock::Update ExamClock::endMinute() {
    if (!m_running) return {};
    const std::int64_t now = m_clock->nowMs();
    --m_minutes;
    m_minuteEndsAt = now + kMinuteMs;
    Update u;
    u.minutesChanged = true;
    return finish(u, now);
}

ExamClock::Update ExamClock::finish(Update u, std::int64_t now) {
    // Every minute is stored as it ends; between minutes the saves keep their own beat.
    if (u.minutesChanged) u.saveDue = true;
    if (now >= m_nextSaveAt) {
        u.saveDue = true;
        while (m_nextSaveAt <= now) m_nextSaveAt += kSaveIntervalMs;
    }
    if (m_minutes == 0) {
        m_running = false;
        u.expired = true;
    }
    return u;
}

std::int64_t ExamClock::msUntilNextEvent() const {
    if (!m_running) return -1;
    const std::int64_t now = m_clock->nowMs();
    return std::max<std::int64_t>(0, std::min(m_minuteEndsAt, m_nextSaveAt) - now);
}

void ExamClock::setClock(const Clock& clock) {
    // Both deadlines shift by the difference between the two clocks' readings, which keeps the
    // same time remaining.
    const std::int64_t shift = clock.nowMs() - m_clock->nowMs();
    m_clock = &clock;
    m_minuteEndsAt += shift;
    m_nextSaveAt += shift;
}

std::int64_t ExamClock::msLeft() const {
    if (m_minutes <= 0) return 0;
    // Clamped so that a late poll never reads more than one minute or a negative time for the
    // minute under way.
    const std::int64_t partLeft = std::clamp<std::int64_t>(m_minuteEndsAt - m_clock->nowMs(), 0, kMinuteMs);
    return std::int64_t(m_minutes - 1) * kMinuteMs + partLeft;
}

}  // namespace examora::exam
