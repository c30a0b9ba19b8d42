#pragma once

#include "kit/bluetooth/BleUuid.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

namespace kit::bluetooth {
class Service;
}

// How a button value becomes a button state, for rows outside the families that
// decode by name.
enum BleButtonMode : int {
    BleButtonModePushAndHold = 10,
    BleButtonModeToggle = 11,
    BleButtonModeSpecial = 12,
};

// One row of the known-device table: a kind of push-to-talk button, where its
// button sits and how its values read. Its fields are read and buttonState
// written under the table's lock.
class BleDeviceEntry {
public:
    BleDeviceEntry(std::string name, kit::bluetooth::BleUuid buttonService,
                   kit::bluetooth::BleUuid buttonCharacteristic, int buttonMode)
        : name_(std::move(name)),
          buttonService_(buttonService),
          buttonCharacteristic_(buttonCharacteristic),
          buttonMode_(buttonMode) {}

    const std::string& name() const { return name_; }
    const kit::bluetooth::BleUuid& buttonService() const { return buttonService_; }
    const kit::bluetooth::BleUuid& buttonCharacteristic() const { return buttonCharacteristic_; }
    int buttonMode() const { return buttonMode_; }
    // The last value reported for a row of the AllCom family; 0 when made.
    int buttonState() const { return buttonState_; }
    void setButtonState(int state) { buttonState_ = state; }

    // The advertised name is not empty and begins, ignoring case, with the row's.
    bool isMatch(std::string_view advertisedName) const;
    // The row's button service is among the services, the Battery service never
    // counting.
    bool containsService(const std::vector<std::shared_ptr<kit::bluetooth::Service>>& services) const;
    // The same row: the names are equal ignoring case.
    bool isSameRow(const BleDeviceEntry& other) const;
    std::string description() const;

private:
    std::string name_;
    kit::bluetooth::BleUuid buttonService_;
    kit::bluetooth::BleUuid buttonCharacteristic_;
    int buttonMode_;
    int buttonState_ = 0;
};

// The name of a Bluetooth audio device whose remote-control commands may work the
// push-to-talk button.
class BlueToothAllowedRcEntry {
public:
    explicit BlueToothAllowedRcEntry(std::string name) : name(std::move(name)) {}
    std::string name;
};

// The device list downloaded from the service: button rows and remote-control
// device names. Bad elements are skipped with a log line; the rest is read.
struct KnownPeripheralList {
    std::vector<std::shared_ptr<BleDeviceEntry>> rows;
    std::vector<BlueToothAllowedRcEntry> remoteControls;

    // A body that is no JSON object gives an empty list.
    static KnownPeripheralList parse(std::string_view body);
    // The same for a parsed root: anything but an object gives an empty list.
    static KnownPeripheralList fromJson(const nlohmann::json& root);
};

}  // namespace tovik
