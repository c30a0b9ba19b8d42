#pragma once

#include <any>
#include <memory>
#include <vector>

namespace tovik {

class BlePeripheralDetails;
class BlueToothLE;

// The Bluetooth LE button manager's event codes. The data: the central state
// number (0; 4 for a refused scan), the discovered known peripherals (3, a
// std::vector<std::shared_ptr<BlePeripheralDetails>>), the battery level (5, an
// int), the platform error (9, a kit::bluetooth::BleError, or none).
enum BleEvent : int {
    BLE_EVENT_CENTRAL_STATE = 0,
    BLE_EVENT_SCAN_STARTED = 1,
    BLE_EVENT_SCAN_FINISHED = 2,
    BLE_EVENT_DISCOVERED_PERIPHERALS = 3,
    BLE_EVENT_RSSI_UPDATED = 4,
    BLE_EVENT_BATTERY_LEVEL = 5,
    BLE_EVENT_CONNECTING = 6,
    BLE_EVENT_CONNECTED = 7,
    BLE_EVENT_DISCONNECTING = 8,
    BLE_EVENT_DISCONNECTED_PERIPHERAL = 9,
};

// What the manager reports to its one delegate, the hub. Main thread.
class BlueToothLEDelegate {
public:
    virtual ~BlueToothLEDelegate() = default;
    virtual void blueToothLE(BlueToothLE& manager, int event, const std::any& data) = 0;
    // A decoded button value (a BleButtonState number).
    virtual void blueToothLE(BlueToothLE& manager, int buttonState) = 0;
    // The discovered peripherals that are known buttons; never empty.
    virtual void blueToothLE(BlueToothLE& manager,
                             const std::vector<std::shared_ptr<BlePeripheralDetails>>& discoveredDevices) = 0;
};

}  // namespace tovik
