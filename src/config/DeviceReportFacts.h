#pragma once

#include "kit/ProcessSlot.h"

#include <memory>
#include <string>

namespace tovik {

// What the device report (SystemInformation::dump) names that the client knows: the
// device id (Tovik::getDID) and the network's type and cellular provider
// (NetworkInfoImpl). The hub installs its source; without one each answers the empty
// text. Callable from any thread.
class DeviceReportFacts {
public:
    virtual ~DeviceReportFacts() = default;
    virtual std::string deviceId() = 0;
    // "None", "WiFi" or the radio technology ("LTE", "3G").
    virtual std::string connectionTypeName() = 0;
    // "<carrier> - <country code>", or "N/A".
    virtual std::string cellularProvider() = 0;

    // Replaces the process-wide source (nullptr removes it).
    static void install(std::shared_ptr<DeviceReportFacts> source) {
        kit::ProcessSlot<DeviceReportFacts>::set(std::move(source));
    }
    static std::shared_ptr<DeviceReportFacts> installed() { return kit::ProcessSlot<DeviceReportFacts>::get(); }
};

}  // namespace tovik
