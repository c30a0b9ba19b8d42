#pragma once

#include <string>

namespace tovik {

// The current network as the problem report names it. Least form: a desktop's
// network counts as Wi-Fi and there is no carrier; the network-type subsystem
// fills in the real detection.
class NetworkInfoImpl {
public:
    static std::string connectionTypeName();
    // The cellular provider's name and country, or the empty text without one.
    static std::string cellularProvider();
};

}  // namespace tovik
