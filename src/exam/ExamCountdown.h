#pragma once

#include <QString>

namespace examora::exam {

// The 120-minute countdown of the exam window, ticked once a minute from the window's creation. When it
// reaches zero the paper is submitted and the countdown stops for good.
class ExamCountdown final {
public:
    static constexpr int kMinutes = 120;
    static constexpr int kTickMs = 60000;

    struct Tick {
        int minutesLeft = 0;
        QString label;        // the minutes-left label
        bool expired = false;  // true on the one tick that reaches zero: submit now
    };

    int minutesLeft() const { return m_minutes; }
    bool running() const { return m_minutes > 0; }
    QString label() const { return QString::number(m_minutes); }

    // One minute has passed. After expiry a tick changes nothing and reports no new expiry.
    Tick tick();

    static QString leadText() { return QStringLiteral("考试总时间是120分钟，剩余时间是："); }
    static QString unitText() { return QStringLiteral("分钟"); }

private:
    int m_minutes = kMinutes;
};

}  // namespace examora::exam
