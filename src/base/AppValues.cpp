/*
 * Keeps the shared application values and the replaceable clock as function-local statics, each
 * created on first use.
 */
#include "AppValues.h"

namespace examora::base {

AppValues& appValues() {
    static AppValues values;
    return values;
}

}  // namespace examora::base

namespace examora::base {

namespace {
// The clock is empty until a clock is set; an empty clock means the system time is used.
std::function<QDateTime()>& clock() {
    static std::function<QDateTime()> c;
    return c;
}
}  // namespace

QDateTime appNow() { return clock() ? clock()() : QDateTime::currentDateTime(); }
void setAppClock(std::function<QDateTime()> c) { clock() = std::move(c); }

}  // namespace examora::base
