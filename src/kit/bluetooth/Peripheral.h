/*
 * Holds what is known of a remote device as a tree: a peripheral owns its discovered services and
 * a service its characteristics, by shared pointer, while links back up and to delegates are weak.
 * The setters only store. A central fills the tree and changes the states, then tells the
 * PeripheralDelegate, so the data should be in place before the delegate is called. Services come
 * first, since characteristics are attached to a service that already exists.
 */
#pragma once

#include "kit/bluetooth/BleUuid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::bluetooth {

// Declared ahead because the back link and the delegate's signatures name these types before they
// are defined.
class Peripheral;
class Service;

// An error a radio operation reports; the codes the client reads.
struct BleError {
    static constexpr int kConnectionTimeout = 6;
    static constexpr int kPeripheralDisconnected = 7;
    int code = 0;
    std::string message;
};

// Characteristic property bits.
enum CharacteristicProperty : int {
    // One bit each, so they combine with | and are tested with &: read and notify together are
    // 0x02 | 0x10 = 0x12.
    PropertyRead = 0x02,
    PropertyWriteWithoutResponse = 0x04,
    PropertyWrite = 0x08,
    PropertyNotify = 0x10,
};

// One value of a service, with the last bytes stored for it and whether notifications are on. It
// is shared, so a holder sees later values through the same object.
class Characteristic {
public:
    Characteristic(BleUuid uuid, int properties, const std::shared_ptr<Service>& service)
        : uuid_(uuid), properties_(properties), service_(service) {}
    const BleUuid& uuid() const { return uuid_; }
    int properties() const { return properties_; }
    // The words of the property bits, such as "Read Write Notify".
    std::string propertiesText() const;
    const std::vector<uint8_t>& value() const { return value_; }
    // Replaces the bytes without telling anyone; the caller reports the update to the delegate.
    void setValue(std::vector<uint8_t> value) { value_ = std::move(value); }
    bool isNotifying() const { return notifying_; }
    void setNotifying(bool notifying) { notifying_ = notifying; }
    // Null once the service has been freed, for example after a rediscovery replaced it, so check
    // before use.
    std::shared_ptr<Service> service() const { return service_.lock(); }

private:
    BleUuid uuid_;
    int properties_;
    std::vector<uint8_t> value_;
    bool notifying_ = false;
    // Weak because the service owns this object: a strong link would form a cycle and neither
    // would be freed.
    std::weak_ptr<Service> service_;
};

// A group of characteristics under one UUID, handed out as a shared object that is filled in later
// by the discovery of its characteristics.
class Service {
public:
    explicit Service(BleUuid uuid) : uuid_(uuid) {}
    const BleUuid& uuid() const { return uuid_; }
    // Empty until the characteristics are discovered.
    const std::vector<std::shared_ptr<Characteristic>>& characteristics() const { return characteristics_; }
    // Replaces the whole list; characteristics from an earlier discovery live on only where
    // someone else holds them.
    void setCharacteristics(std::vector<std::shared_ptr<Characteristic>> list) { characteristics_ = std::move(list); }

private:
    BleUuid uuid_;
    std::vector<std::shared_ptr<Characteristic>> characteristics_;
};

// What a peripheral reports back; every call comes on the main run loop.
class PeripheralDelegate {
public:
    virtual ~PeripheralDelegate() = default;
    // As in the calls below, an empty error means success; the services are then read from the
    // peripheral.
    virtual void didDiscoverServices(const std::shared_ptr<Peripheral>& peripheral,
                                     const std::optional<BleError>& error) = 0;
    virtual void didDiscoverCharacteristics(const std::shared_ptr<Peripheral>& peripheral,
                                            const std::shared_ptr<Service>& service,
                                            const std::optional<BleError>& error) = 0;
    // A notification or the answer of a read.
    virtual void didUpdateValue(const std::shared_ptr<Peripheral>& peripheral,
                                const std::shared_ptr<Characteristic>& characteristic,
                                const std::optional<BleError>& error) = 0;
    virtual void didReadRSSI(const std::shared_ptr<Peripheral>& peripheral, int rssi,
                             const std::optional<BleError>& error) = 0;
    // This and the next have empty bodies rather than being pure, so a delegate that does not
    // follow writes or subscriptions need not override them.
    virtual void didWriteValue(const std::shared_ptr<Peripheral>&, const std::shared_ptr<Characteristic>&,
                               const std::optional<BleError>&) {}
    virtual void didUpdateNotificationState(const std::shared_ptr<Peripheral>&,
                                            const std::shared_ptr<Characteristic>&,
                                            const std::optional<BleError>&) {}
};

// A remote device as the central knows it. Its identifier is a UUID text, its
// connection state 0 disconnected, 1 connecting, 2 connected; its services are
// those discovered so far. Main thread.
class Peripheral {
public:
    static constexpr int kStateDisconnected = 0;
    static constexpr int kStateConnecting = 1;
    static constexpr int kStateConnected = 2;

    Peripheral(std::string name, std::string identifier) : name_(std::move(name)), identifier_(std::move(identifier)) {}

    const std::string& name() const { return name_; }
    const std::string& identifier() const { return identifier_; }
    int state() const { return state_; }
    // Stores the number unchecked and informs no one; the central reports connection changes to
    // its own delegate.
    void setState(int state) { state_ = state; }
    const std::vector<std::shared_ptr<Service>>& services() const { return services_; }
    void setServices(std::vector<std::shared_ptr<Service>> services) { services_ = std::move(services); }
    // Null when none was set or it has been destroyed. The returned pointer keeps the delegate
    // alive while it is being called.
    std::shared_ptr<PeripheralDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PeripheralDelegate> delegate) { delegate_ = std::move(delegate); }

private:
    std::string name_;
    std::string identifier_;
    int state_ = kStateDisconnected;
    std::vector<std::shared_ptr<Service>> services_;
    // Weak, so a peripheral never keeps its delegate alive.
    std::weak_ptr<PeripheralDelegate> delegate_;
};

}  // namespace tovik::kit::bluetooth
