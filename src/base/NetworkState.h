#pragma once

#include <functional>

namespace examora::base {

// Whether the system has a network connection configured and up: the platform's network information when a
// backend can tell, otherwise any running interface other than loopback that has an address.
bool networkAvailable();

// Tests decide the answer; an empty probe restores the system's.
void setNetworkProbe(std::function<bool()> probe);

}  // namespace examora::base
