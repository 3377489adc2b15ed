#pragma once

#include <QString>

#include <cstdint>

namespace examora::exam {

// A monotonic time source in milliseconds. The program uses the steady clock; tests use one they move by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() const = 0;
};

class SteadyClock final : public Clock {
public:
    std::int64_t nowMs() const override;
};

// The exam's 120-minute countdown and the cadence at which its time left is stored.
//
// The label shows the minutes begun; a minute ends kMinuteMs after the one before it, as measured by the clock.
// A resumed paper starts with the time it had left: the label shows the minutes begun, and the first minute ends
// when the part-minute under way is over. When the count reaches zero the paper is due for submission, reported
// once; the clock then stands still.
//
// The clock does nothing by itself: its owner asks for update() when msUntilNextEvent() has passed (or at any
// other moment) and shows what it reports.
class ExamClock final {
public:
    static constexpr int kMinutes = 120;
    static constexpr int kMinuteMs = 60000;
    static constexpr std::int64_t kExamMs = std::int64_t(kMinutes) * kMinuteMs;
    // How often the time left is stored while the paper is answered (it is stored at every minute too).
    static constexpr int kSaveIntervalMs = 10000;

    struct Update {
        bool minutesChanged = false;  // the label shows another figure
        bool saveDue = false;         // time to store the time left
        bool expired = false;         // the count has just reached zero: submit the paper now
    };

    explicit ExamClock(const Clock& clock) : m_clock(&clock) {}

    // Starts the count with `msLeft` of exam time. Without time left the count stands at zero at once and
    // update() reports no expiry: the caller submits the paper itself.
    void start(std::int64_t msLeft = kExamMs);
    bool running() const { return m_running; }

    // Brings the count up to the clock's now; several minutes may end in one update.
    Update update();
    // Ends the minute under way now, whatever the clock says; the next minute is a whole one.
    Update endMinute();
    // Milliseconds from now until update() has something to report; -1 once the count stands still.
    std::int64_t msUntilNextEvent() const;

    // Moves to another time source, keeping the time left.
    void setClock(const Clock& clock);

    int minutesLeft() const { return m_minutes; }
    QString label() const { return QString::number(m_minutes); }
    // Time left to the millisecond (at most that of the last update's minute).
    std::int64_t msLeft() const;

    static QString leadText() { return QStringLiteral("考试总时间是120分钟，剩余时间是："); }
    static QString unitText() { return QStringLiteral("分钟"); }

private:
    Update finish(Update u, std::int64_t now);

    const Clock* m_clock;
    int m_minutes = kMinutes;
    std::int64_t m_minuteEndsAt = 0;  // clock time at which the minute under way ends
    std::int64_t m_nextSaveAt = 0;
    bool m_running = false;
};

}  // namespace examora::exam
