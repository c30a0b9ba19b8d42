#pragma once

namespace tovik {

// Whether a network is reachable and whether it is Wi-Fi.
class NetworkInfo {
public:
    virtual ~NetworkInfo() = default;
    virtual bool isConnected() = 0;
    virtual bool isWiFi() = 0;
};

}  // namespace tovik
