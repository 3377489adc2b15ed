#include "AppValues.h"

namespace examora {

AppValues& appValues() {
    static AppValues values;
    return values;
}

}  // namespace examora

namespace examora {

namespace {
std::function<QDateTime()>& clock() {
    static std::function<QDateTime()> c;
    return c;
}
}  // namespace

QDateTime appNow() { return clock() ? clock()() : QDateTime::currentDateTime(); }
void setAppClock(std::function<QDateTime()> c) { clock() = std::move(c); }

}  // namespace examora
