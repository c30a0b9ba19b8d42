#pragma once

#include "kit/bluetooth/Central.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::bluetooth {

// A scripted central for tests: peripherals with GATT tables, advertisements,
// notified values, drops, failed connects and power changes. Every outcome goes
// to the delegates on the main run loop, as from a radio; the operations asked of
// it are recorded. Main thread.
class FakeCentral : public Central, public std::enable_shared_from_this<FakeCentral> {
public:
    struct CharacteristicSpec {
        CharacteristicSpec(std::string uuid, int properties = PropertyRead | PropertyNotify,
                           std::vector<uint8_t> value = {})
            : uuid(std::move(uuid)), properties(properties), value(std::move(value)) {}
        std::string uuid;
        int properties;
        std::vector<uint8_t> value;
    };
    struct ServiceSpec {
        std::string uuid;
        std::vector<CharacteristicSpec> characteristics;
    };
    struct PeripheralSpec {
        std::string name;
        std::string identifier;
        std::vector<ServiceSpec> gatt;
        int rssi = -60;
        // In reach: advertises itself with its services whenever a scan starts, as a
        // switched-on button does.
        bool inReach = false;
    };
    struct Write {
        std::string characteristic;
        std::vector<uint8_t> data;
        bool withResponse = false;
    };

    // Makes one, powered on, and installs it for Central::make().
    static std::shared_ptr<FakeCentral> install();
    // install() with one push-to-talk button of the name in reach: its button service
    // "ffe0" with the notifying characteristic "ffe1". For tovik --ble-button, so that a
    // person reaches the button screens without a radio.
    static std::shared_ptr<FakeCentral> installWithButton(const std::string& name);

    // The state changes and the delegate hears it.
    void setState(int state);
    // A peripheral the central knows (retrievable by its identifier).
    std::shared_ptr<Peripheral> addPeripheral(PeripheralSpec spec);
    // Reports an advertisement of the peripheral while scanning; NO otherwise.
    bool advertise(const std::shared_ptr<Peripheral>& peripheral,
                   std::optional<std::vector<std::string>> serviceUuids = std::nullopt);
    // The characteristic (discovered, notifying) takes the value and the delegate
    // hears it; NO when it is not discovered or not notifying.
    bool notify(const std::shared_ptr<Peripheral>& peripheral, const std::string& characteristic,
                std::vector<uint8_t> value);
    // The peripheral drops the connection with the error code.
    void drop(const std::shared_ptr<Peripheral>& peripheral, int code);
    // The next connect fails with the error code.
    void failNextConnect(int code) { failNextConnect_ = code; }
    void setRssi(const std::shared_ptr<Peripheral>& peripheral, int rssi);

    bool scanning() const { return scanning_; }
    int scansStarted() const { return scansStarted_; }
    const std::vector<std::string>& connects() const { return connects_; }
    const std::vector<std::string>& cancels() const { return cancels_; }
    const std::vector<Write>& writes() const { return writes_; }
    const std::vector<std::string>& reads() const { return reads_; }
    const std::vector<std::string>& notifySubscriptions() const { return notifySubscriptions_; }
    const std::vector<std::vector<std::string>>& serviceFilters() const { return serviceFilters_; }

    int state() const override { return state_; }
    void scan() override;
    void stopScan() override { scanning_ = false; }
    void connect(const std::shared_ptr<Peripheral>& peripheral) override;
    void cancelConnection(const std::shared_ptr<Peripheral>& peripheral) override;
    std::vector<std::shared_ptr<Peripheral>> retrievePeripherals(const std::vector<std::string>& identifiers) override;
    void discoverServices(const std::shared_ptr<Peripheral>& peripheral, const std::vector<BleUuid>& filter) override;
    void discoverCharacteristics(const std::shared_ptr<Peripheral>& peripheral,
                                 const std::shared_ptr<Service>& service) override;
    void setNotifyValue(const std::shared_ptr<Peripheral>& peripheral,
                        const std::shared_ptr<Characteristic>& characteristic, bool on) override;
    void readValue(const std::shared_ptr<Peripheral>& peripheral,
                   const std::shared_ptr<Characteristic>& characteristic) override;
    void writeValue(const std::shared_ptr<Peripheral>& peripheral, const std::shared_ptr<Characteristic>& characteristic,
                    const std::vector<uint8_t>& data, bool withResponse) override;
    void readRSSI(const std::shared_ptr<Peripheral>& peripheral) override;

private:
    struct Known {
        std::shared_ptr<Peripheral> peripheral;
        PeripheralSpec spec;
    };
    Known* find(const std::shared_ptr<Peripheral>& peripheral);

    int state_ = CentralStatePoweredOn;
    bool scanning_ = false;
    int scansStarted_ = 0;
    std::optional<int> failNextConnect_;
    std::vector<Known> known_;
    std::vector<std::string> connects_, cancels_, reads_, notifySubscriptions_;
    std::vector<Write> writes_;
    std::vector<std::vector<std::string>> serviceFilters_;
};

}  // namespace tovik::kit::bluetooth
