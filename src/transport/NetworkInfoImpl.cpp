#include "transport/NetworkInfoImpl.h"

#include "kit/net/Reachability.h"

#include <string_view>

namespace tovik {

using kit::net::Reachability;

// Never destroyed: the hub's command thread, which the process does not join, asks it
// while the process ends.
NetworkInfoImpl& NetworkInfoImpl::instance() {
    static NetworkInfoImpl* const info = new NetworkInfoImpl;
    return *info;
}

void NetworkInfoImpl::update() {
    std::lock_guard lock(mutex_);
    currentNetworkType_ = NetworkTypeNone;
    switch (Reachability::currentStatus()) {
        case Reachability::Status::Cellular:
            currentNetworkType_ = NetworkTypeCellular;
            connected_ = true;
            break;
        case Reachability::Status::WiFi:
            currentNetworkType_ = NetworkTypeWiFi;
            connected_ = true;
            break;
        case Reachability::Status::NotReachable:
            connected_ = false;
            break;
    }
}

bool NetworkInfoImpl::isConnected() {
    update();
    return connected();
}

bool NetworkInfoImpl::isWiFi() {
    update();
    return currentNetworkType() == NetworkTypeWiFi;
}

int32_t NetworkInfoImpl::getType() {
    update();
    return currentNetworkType();
}

std::string NetworkInfoImpl::connectionTypeName() {
    if (!isConnected()) return "None";
    if (currentNetworkType() == NetworkTypeWiFi) return "WiFi";
    // Not a std::string: a thread the process does not join may ask while it ends.
    constexpr std::string_view prefix = "CTRadioAccessTechnology";
    auto technology = Reachability::radioAccessTechnology();
    if (!technology || technology->rfind(prefix, 0) != 0) return "3G";
    return technology->substr(prefix.size());
}

std::string NetworkInfoImpl::cellularProvider() {
    auto carrier = Reachability::carrier();
    if (!carrier) return "N/A";
    return carrier->name + " - " + carrier->isoCountryCode;
}

bool NetworkInfoImpl::connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

int32_t NetworkInfoImpl::currentNetworkType() const {
    std::lock_guard lock(mutex_);
    return currentNetworkType_;
}

}  // namespace tovik
