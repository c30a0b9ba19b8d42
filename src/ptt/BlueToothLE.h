#pragma once

#include "kit/bluetooth/Central.h"
#include "ptt/BlePeripheralDetails.h"
#include "ptt/BlueToothLEDelegate.h"
#include "ptt/KnownBleDeviceTable.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// The Bluetooth LE central for push-to-talk buttons: scans, keeps the discovered
// peripherals that the known-device table knows, connects one at a time,
// subscribes to its button characteristic and decodes each value by family into
// a button state for the delegate; reads battery level and signal strength and
// writes the alert and CODA mode commands.
//
// Main thread: every operation, and every callback of the central, which arrive
// there. The known-device table is also merged from the hub's command thread and
// has its own lock.
class BlueToothLE : public kit::bluetooth::CentralDelegate,
                    public kit::bluetooth::PeripheralDelegate,
                    public std::enable_shared_from_this<BlueToothLE> {
public:
    using PeripheralPtr = std::shared_ptr<kit::bluetooth::Peripheral>;
    using DetailsList = std::vector<std::shared_ptr<BlePeripheralDetails>>;

    // A manager with its central (installed by tests, else the default) and the
    // built-in known-device rows.
    static std::shared_ptr<BlueToothLE> create();

    void setDelegate(std::weak_ptr<BlueToothLEDelegate> delegate) { delegate_ = std::move(delegate); }

    // The central's state number.
    int state() const;
    // YES until the central reports itself unsupported.
    bool supported() const { return supported_; }
    static std::string centralManagerStateToString(int state);

    // A scan that ends itself after that many seconds.
    void findBLEPeripherals(int seconds);
    void stopScan();
    void connectPeripheral(const PeripheralPtr& peripheral);
    void disconnectPeripheral(const PeripheralPtr& peripheral);
    void disconnectActivePeripheral();
    // NO while a saved-peripheral connection is under way or when the central
    // knows no peripheral of that identifier.
    bool connectSavedPeripheral(const std::string& identifier);
    void connectPeripheralByUUIDString(const std::string& identifier);
    void connectPeripheralByName(const std::string& name);
    void clearSavedConnection();
    bool isUUIDConnected(const std::string& identifier) const;
    // Always present; its peripheral is set while one is connected.
    const std::shared_ptr<BlePeripheralDetails>& getActiveEntry() const { return activePeripheralEntry_; }
    PeripheralPtr getConnectedPeripheral() const { return activePeripheralEntry_->peripheral(); }
    std::optional<std::string> getConnectedPeripheralName() const;
    std::string getButtonModeString(const PeripheralPtr& peripheral) const;
    void refreshPeripheralData();
    // Asks the peripheral for its signal strength; the answer comes as BLE_EVENT_RSSI_UPDATED.
    void readRSSI(const PeripheralPtr& peripheral);
    void alertTovikButton();
    void setCodaToTovikMode();
    // A copy of the discovered list (empty before the first discovery).
    DetailsList discoveredPeripherals() const;

    static std::string UUIDStringFromPeripheral(const PeripheralPtr& peripheral);
    static bool isPeripheralConnected(const PeripheralPtr& peripheral);

    // The known-device table.
    std::shared_ptr<BleDeviceEntry> getKnownPeripheralEntry(const PeripheralPtr& peripheral) const;
    bool isKnownByName(const PeripheralPtr& peripheral) const;
    bool isKnownByService(const PeripheralPtr& peripheral) const;
    bool isKnownByAdvertisedService(const BlePeripheralDetails& details) const;
    static bool isCodaFamily(const PeripheralPtr& peripheral);
    // Any thread (the hub's command thread).
    void updateKnownPeripheralList(const std::vector<std::shared_ptr<BleDeviceEntry>>& rows);
    const KnownBleDeviceTable& knownDevices() const { return arrayKnownDevices_; }
    static std::string getAllComControlName() { return "Allcom Control"; }
    static std::string getAinaControlName() { return "APTT"; }
    static std::string getMilliComControlName() { return "Milicom PTT Button"; }
    static std::string getAsbControlName() { return "ASB"; }

    // The central's callbacks.
    void centralDidUpdateState(int state) override;
    void centralDidDiscover(const PeripheralPtr& peripheral, const kit::bluetooth::Advertisement& advertisement,
                            int rssi) override;
    void centralDidConnect(const PeripheralPtr& peripheral) override;
    void centralDidDisconnect(const PeripheralPtr& peripheral,
                              const std::optional<kit::bluetooth::BleError>& error) override;
    void centralDidFailToConnect(const PeripheralPtr& peripheral,
                                 const std::optional<kit::bluetooth::BleError>& error) override;
    // The peripheral's callbacks.
    void didDiscoverServices(const PeripheralPtr& peripheral,
                             const std::optional<kit::bluetooth::BleError>& error) override;
    void didDiscoverCharacteristics(const PeripheralPtr& peripheral,
                                    const std::shared_ptr<kit::bluetooth::Service>& service,
                                    const std::optional<kit::bluetooth::BleError>& error) override;
    void didUpdateValue(const PeripheralPtr& peripheral,
                        const std::shared_ptr<kit::bluetooth::Characteristic>& characteristic,
                        const std::optional<kit::bluetooth::BleError>& error) override;
    void didReadRSSI(const PeripheralPtr& peripheral, int rssi,
                     const std::optional<kit::bluetooth::BleError>& error) override;
    void didWriteValue(const PeripheralPtr& peripheral,
                       const std::shared_ptr<kit::bluetooth::Characteristic>& characteristic,
                       const std::optional<kit::bluetooth::BleError>& error) override;
    void didUpdateNotificationState(const PeripheralPtr& peripheral,
                                    const std::shared_ptr<kit::bluetooth::Characteristic>& characteristic,
                                    const std::optional<kit::bluetooth::BleError>& error) override;

private:
    BlueToothLE() = default;

    void readValue(const std::string& service, const std::string& characteristic, const PeripheralPtr& peripheral);
    void writeValue(const std::string& service, const std::string& characteristic, const PeripheralPtr& peripheral,
                    const std::vector<uint8_t>& data);
    void notification(const std::string& service, const std::string& characteristic, const PeripheralPtr& peripheral,
                      bool on);
    std::shared_ptr<kit::bluetooth::Characteristic> findCharacteristic(const std::string& service,
                                                                       const std::string& characteristic,
                                                                       const PeripheralPtr& peripheral) const;
    void addDiscoveredPeripheral(const PeripheralPtr& peripheral, std::optional<int> rssi,
                                 const std::optional<BlePeripheralDetails::Uuids>& serviceUuids);
    void updateKnownPeripherals();
    void batteryLevelReceived(const PeripheralPtr& peripheral, int level);
    // The button state a value of the row reports, or none; under the table's lock.
    std::optional<int> decodeButtonValue(BleDeviceEntry& row, const std::vector<uint8_t>& value) const;
    void scanTimer();
    void clearActiveEntry();
    void printPeripheralInfo(const PeripheralPtr& peripheral) const;
    void sendEvent(int event, const std::any& data = {});
    static bool sameIdentity(const PeripheralPtr& a, const PeripheralPtr& b);

    std::weak_ptr<BlueToothLEDelegate> delegate_;
    std::atomic<bool> supported_{true};
    std::optional<DetailsList> peripheralsEx_;
    std::shared_ptr<kit::bluetooth::Central> centralManager_;
    const std::shared_ptr<BlePeripheralDetails> activePeripheralEntry_ = std::make_shared<BlePeripheralDetails>();
    KnownBleDeviceTable arrayKnownDevices_;
    PeripheralPtr savedPeripheral_;
    bool userDisconnect_ = false;
};

}  // namespace tovik
