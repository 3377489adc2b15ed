#include "ExamCountdown.h"

namespace examora::exam {

ExamCountdown::Tick ExamCountdown::tick() {
    if (m_minutes <= 0) return {0, label(), false};
    --m_minutes;
    return {m_minutes, label(), m_minutes == 0};
}

}  // namespace examora::exam
