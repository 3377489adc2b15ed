#pragma once

#include "exam/ExamClock.h"

namespace examora::test {

// A clock that stands still until the test moves it.
class FakeClock final : public exam::Clock {
public:
    std::int64_t nowMs() const override { return m_now; }
    void advance(std::int64_t ms) { m_now += ms; }

private:
    std::int64_t m_now = 1'000'000;
};

}  // namespace examora::test
