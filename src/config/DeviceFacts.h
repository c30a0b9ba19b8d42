#pragma once

#include "kit/ProcessSlot.h"

#include <memory>
#include <string>

namespace tovik {

// What the client knows of the device that lower layers report or send: the device id
// (Tovik::getDID), for the device report (SystemInformation::dump) and the requests'
// bodies, and the network's type and cellular provider (NetworkInfoImpl). The hub
// installs its source; without one each answers the empty text. Callable from any
// thread.
class DeviceFacts {
public:
    virtual ~DeviceFacts() = default;
    virtual std::string deviceId() = 0;
    // "None", "WiFi" or the radio technology ("LTE", "3G").
    virtual std::string connectionTypeName() = 0;
    // "<carrier> - <country code>", or "N/A".
    virtual std::string cellularProvider() = 0;

    // Replaces the process-wide source (nullptr removes it).
    static void install(std::shared_ptr<DeviceFacts> source) {
        kit::ProcessSlot<DeviceFacts>::set(std::move(source));
    }
    static std::shared_ptr<DeviceFacts> installed() { return kit::ProcessSlot<DeviceFacts>::get(); }
    // The installed source's device id, or the empty text without one.
    static std::string currentDeviceId() {
        const auto source = installed();
        return source ? source->deviceId() : std::string();
    }
};

}  // namespace tovik
