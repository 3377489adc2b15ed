/*
 * Answers whether the machine has a network connection by asking, in order, a probe set by tests,
 * the platform's reachability backend, and finally a scan of the network interfaces. The probe
 * lives in a function-local static, so setNetworkProbe and networkAvailable share it whatever
 * order globals are built in.
 */
#include "NetworkState.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace examora::base {

namespace {
std::function<bool()>& probe() {
    static std::function<bool()> p;
    return p;
}

// An interface counts only when it is both up and running, is not loopback, and has at least one
// address; an adapter that is up but not running is skipped.
bool anyInterfaceUp() {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : interfaces) {
        const auto flags = i.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)) continue;
        if (flags & QNetworkInterface::IsLoopBack) continue;
        if (!i.addressEntries().isEmpty()) return true;
    }
    return false;
}
}  // namespace

void setNetworkProbe(std::function<bool()> p) { probe() = std::move(p); }

bool networkAvailable() {
    if (probe()) return probe()();
    // The backend is loaded once, on the first call made without a probe; a failed load is
    // remembered and never retried.
    static const bool backend = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (backend) {
        if (const QNetworkInformation* info = QNetworkInformation::instance()) {
            switch (info->reachability()) {
                case QNetworkInformation::Reachability::Disconnected:
                    return false;
                case QNetworkInformation::Reachability::Local:
                case QNetworkInformation::Reachability::Site:
                case QNetworkInformation::Reachability::Online:
                    return true;
                // Unknown falls through to the interface scan, as do a missing backend and a
                // missing instance.
                case QNetworkInformation::Reachability::Unknown:
                    break;
            }
        }
    }
    return anyInterfaceUp();
}

}  // namespace examora::base
