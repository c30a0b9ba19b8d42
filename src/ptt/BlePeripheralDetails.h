#pragma once

#include "kit/bluetooth/BleUuid.h"

#include <memory>
#include <optional>
#include <vector>

namespace tovik {

namespace kit::bluetooth {
class Peripheral;
}

// One discovered peripheral with its last signal strength, battery level and
// advertised services. Equal when they hold the same peripheral. Main thread.
class BlePeripheralDetails {
public:
    using Uuids = std::vector<kit::bluetooth::BleUuid>;

    BlePeripheralDetails() = default;
    BlePeripheralDetails(std::shared_ptr<kit::bluetooth::Peripheral> peripheral, int rssi)
        : peripheral_(std::move(peripheral)), rssi_(rssi) {}

    const std::shared_ptr<kit::bluetooth::Peripheral>& peripheral() const { return peripheral_; }
    void setPeripheral(std::shared_ptr<kit::bluetooth::Peripheral> peripheral) { peripheral_ = std::move(peripheral); }
    int RSSI() const { return rssi_; }
    void setRSSI(int rssi) { rssi_ = rssi; }
    int batteryLevel() const { return batteryLevel_; }
    void setBatteryLevel(int level) { batteryLevel_ = level; }
    const std::optional<Uuids>& arrayAdvertisedServices() const { return advertisedServices_; }
    void setArrayAdvertisedServices(std::optional<Uuids> services) { advertisedServices_ = std::move(services); }

    bool operator==(const BlePeripheralDetails& other) const { return peripheral_ == other.peripheral_; }

private:
    std::shared_ptr<kit::bluetooth::Peripheral> peripheral_;
    int rssi_ = 0;
    int batteryLevel_ = 0;
    std::optional<Uuids> advertisedServices_;
};

}  // namespace tovik
