#pragma once

#include "transport/NetworkInfo.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace tovik {

// The device's network from the reachability and telephony stand-ins
// (kit/net/Reachability.h). One per process (instance()); every query refreshes
// the fields under the instance's lock, so the main, command and transport
// threads see them consistent.
class NetworkInfoImpl : public NetworkInfo {
public:
    enum NetworkType : int32_t { NetworkTypeNone = 0, NetworkTypeWiFi = 1, NetworkTypeCellular = 2 };

    static NetworkInfoImpl& instance();

    void update();
    bool isConnected() override;
    bool isWiFi() override;
    int32_t getType();
    // "None", "WiFi", else the radio technology without its "CTRadioAccessTechnology"
    // prefix ("LTE"), or "3G" when there is none or it lacks the prefix.
    std::string connectionTypeName();
    // "<carrier> - <country code>", or "N/A" without a cellular provider.
    std::string cellularProvider();

    bool connected() const;
    int32_t currentNetworkType() const;

private:
    NetworkInfoImpl() = default;

    mutable std::mutex mutex_;
    bool connected_ = false;
    int32_t currentNetworkType_ = NetworkTypeNone;
};

}  // namespace tovik
