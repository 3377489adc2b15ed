#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>

namespace examora::exam {

// The 120-minute countdown of the exam window, ticked once a minute from the window's creation. When it
// reaches zero the paper is submitted and the countdown stops for good.
//
// A resumed paper starts with the time it had left: the label shows the minutes begun, and the first tick comes
// when the minute under way is over.
class ExamCountdown final {
public:
    static constexpr int kMinutes = 120;
    static constexpr int kTickMs = 60000;
    static constexpr std::int64_t kExamMs = std::int64_t(kMinutes) * kTickMs;

    struct Tick {
        int minutesLeft = 0;
        QString label;         // the minutes-left label
        bool expired = false;  // true on the one tick that reaches zero: submit now
    };

    int minutesLeft() const { return m_minutes; }
    bool running() const { return m_minutes > 0; }
    QString label() const { return QString::number(m_minutes); }

    // One minute has passed. After expiry a tick changes nothing and reports no new expiry.
    Tick tick();

    // Takes up a paper with `msLeft` of its time; returns the milliseconds until the next tick (0 when no time
    // is left: the paper is due for submission).
    int resume(std::int64_t msLeft);
    // The interval of the tick now awaited.
    int currentIntervalMs() const { return m_intervalMs; }
    // Time left, `elapsedMs` after the last tick (or the start).
    std::int64_t msLeft(std::int64_t elapsedMs) const {
        if (m_minutes <= 0) return 0;
        return std::int64_t(m_minutes - 1) * kTickMs + std::max<std::int64_t>(0, m_intervalMs - elapsedMs);
    }

    static QString leadText() { return QStringLiteral("考试总时间是120分钟，剩余时间是："); }
    static QString unitText() { return QStringLiteral("分钟"); }

private:
    int m_minutes = kMinutes;
    int m_intervalMs = kTickMs;
};

}  // namespace examora::exam
