/*
 * Counts down whole minutes on ticks from outside. resume() rounds the time left up, so 90500 ms
 * gives 2 minutes and a first tick after 30500 ms.
 */
#include "ExamCountdown.h"

namespace examora::exam {

ExamCountdown::Tick ExamCountdown::tick() {
    if (m_minutes <= 0) return {0, label(), false};
    --m_minutes;
    m_intervalMs = kTickMs;
    return {m_minutes, label(), m_minutes == 0};
}

int ExamCountdown::resume(std::int64_t msLeft) {
    if (msLeft <= 0) {
        m_minutes = 0;
        m_intervalMs = kTickMs;
        return 0;
    }
    msLeft = std::min(msLeft, kExamMs);
    m_minutes = static_cast<int>((msLeft + kTickMs - 1) / kTickMs);
    m_intervalMs = static_cast<int>(msLeft - std::int64_t(m_minutes - 1) * kTickMs);
    return m_intervalMs;
}

}  // namespace examora::exam
