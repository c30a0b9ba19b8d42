#pragma once

#include "ptt/BleDeviceEntry.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

namespace kit::bluetooth {
class BleUuid;
class Service;
}  // namespace kit::bluetooth

// Which Bluetooth LE peripherals are push-to-talk buttons: the built-in rows, the
// downloaded list merged in (same name replaced in place, new names appended)
// and learned generic buttons. Rows are never removed. One recursive lock guards
// the rows; every lookup holds it for its whole walk. Any thread.
class KnownBleDeviceTable {
public:
    using Services = std::vector<std::shared_ptr<kit::bluetooth::Service>>;

    // The 17 built-in rows.
    KnownBleDeviceTable();

    // The first row, in table order, that matches the name or finds its button
    // service among the services (both tests on each row before the next).
    std::shared_ptr<BleDeviceEntry> getKnownPeripheralEntry(const std::string& name, const Services& services) const;
    bool isKnownByName(const std::string& name) const;
    // Some row's button service is among the services, the Battery service
    // included.
    bool isKnownByService(const Services& services) const;
    bool isKnownByAdvertisedService(const std::vector<kit::bluetooth::BleUuid>& advertised) const;
    // The row whose button characteristic it is, found as getKnownPeripheralEntry
    // finds one.
    std::shared_ptr<BleDeviceEntry> buttonRow(const kit::bluetooth::BleUuid& characteristic, const std::string& name,
                                              const Services& services) const;
    void updateKnownPeripheralList(const std::vector<std::shared_ptr<BleDeviceEntry>>& rows);
    void append(std::shared_ptr<BleDeviceEntry> row);
    // A copy of the rows in order.
    std::vector<std::shared_ptr<BleDeviceEntry>> rows() const;

    // Held while a value is decoded and reported.
    std::recursive_mutex& lock() const { return mutex_; }

private:
    mutable std::recursive_mutex mutex_;
    std::vector<std::shared_ptr<BleDeviceEntry>> rows_;  // under mutex_
};

}  // namespace tovik
