#pragma once

#include "kit/bluetooth/Peripheral.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::bluetooth {

// The central's states.
enum CentralState : int {
    CentralStateUnknown = 0,
    CentralStateResetting = 1,
    CentralStateUnsupported = 2,
    CentralStateUnauthorized = 3,
    CentralStatePoweredOff = 4,
    CentralStatePoweredOn = 5,
};

// One advertisement: the service UUIDs it carried, if any.
struct Advertisement {
    std::optional<std::vector<BleUuid>> serviceUuids;
};

// What the central reports; every call comes on the main run loop.
class CentralDelegate {
public:
    virtual ~CentralDelegate() = default;
    virtual void centralDidUpdateState(int state) = 0;
    virtual void centralDidDiscover(const std::shared_ptr<Peripheral>& peripheral, const Advertisement& advertisement,
                                    int rssi) = 0;
    virtual void centralDidConnect(const std::shared_ptr<Peripheral>& peripheral) = 0;
    // Without an error the disconnection was asked for here.
    virtual void centralDidDisconnect(const std::shared_ptr<Peripheral>& peripheral,
                                      const std::optional<BleError>& error) = 0;
    virtual void centralDidFailToConnect(const std::shared_ptr<Peripheral>& peripheral,
                                         const std::optional<BleError>& error) = 0;
};

// The Bluetooth LE central: scanning (unfiltered), connections, and the GATT
// operations on a connected peripheral, whose outcomes arrive as delegate calls
// on the main run loop, never inside the call that asked. The default one has no
// radio: it stays powered off and finds nothing. Main thread.
class Central {
public:
    virtual ~Central() = default;

    // The installed test central, else the default.
    static std::shared_ptr<Central> make(std::weak_ptr<CentralDelegate> delegate);
    // Tests: make() answers this one until it is uninstalled (nullptr).
    static void install(std::shared_ptr<Central> central);

    virtual int state() const = 0;
    virtual void scan() = 0;
    virtual void stopScan() = 0;
    virtual void connect(const std::shared_ptr<Peripheral>& peripheral) = 0;
    virtual void cancelConnection(const std::shared_ptr<Peripheral>& peripheral) = 0;
    // The known peripherals of those identifiers (an identifier that is no UUID
    // text finds none).
    virtual std::vector<std::shared_ptr<Peripheral>> retrievePeripherals(const std::vector<std::string>& identifiers) = 0;

    // An empty filter discovers every service.
    virtual void discoverServices(const std::shared_ptr<Peripheral>& peripheral, const std::vector<BleUuid>& filter) = 0;
    virtual void discoverCharacteristics(const std::shared_ptr<Peripheral>& peripheral,
                                         const std::shared_ptr<Service>& service) = 0;
    virtual void setNotifyValue(const std::shared_ptr<Peripheral>& peripheral,
                                const std::shared_ptr<Characteristic>& characteristic, bool on) = 0;
    virtual void readValue(const std::shared_ptr<Peripheral>& peripheral,
                           const std::shared_ptr<Characteristic>& characteristic) = 0;
    virtual void writeValue(const std::shared_ptr<Peripheral>& peripheral,
                            const std::shared_ptr<Characteristic>& characteristic, const std::vector<uint8_t>& data,
                            bool withResponse) = 0;
    virtual void readRSSI(const std::shared_ptr<Peripheral>& peripheral) = 0;

    void setDelegate(std::weak_ptr<CentralDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<CentralDelegate> delegate() const { return delegate_.lock(); }

protected:
    // Runs the call on the main run loop, later.
    static void onMain(std::function<void()> call);

private:
    std::weak_ptr<CentralDelegate> delegate_;
};

}  // namespace tovik::kit::bluetooth
