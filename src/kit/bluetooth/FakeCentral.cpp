/*
 * Plays the radio in memory. Peripherals are kept in known_ together with their script and matched
 * by pointer; a request takes what it needs from there and queues the outcome through onMain, so
 * no delegate is called inside the request itself. The queued calls hold their objects by shared
 * pointer and look the delegate up only when they run, so one that has gone by then is skipped.
 * Scan, connection and power events go to the central's delegate, GATT outcomes to the
 * peripheral's. notify() finds its target only after discoverServices, discoverCharacteristics and
 * setNotifyValue, with the main loop run after each discovery.
 */
#include "kit/bluetooth/FakeCentral.h"

#include <algorithm>

namespace tovik::kit::bluetooth {

std::shared_ptr<FakeCentral> FakeCentral::install() {
    // Shared ownership is required: the queued calls use shared_from_this(), which throws on an
    // object no shared_ptr owns.
    auto central = std::make_shared<FakeCentral>();
    Central::install(central);
    return central;
}

std::shared_ptr<FakeCentral> FakeCentral::installWithButton(const std::string& name) {
    auto central = install();
    PeripheralSpec button{name, "7E570000-0000-4000-8000-00000000B770", {{"ffe0", {{"ffe1"}}}}};
    // Being in reach announces nothing yet; the button is first reported when scan() runs.
    button.inReach = true;
    central->addPeripheral(std::move(button));
    return central;
}

// Compares the pointer, not the identifier. The result points into known_, so addPeripheral() can
// invalidate it; use it at once and never capture it in a queued call.
FakeCentral::Known* FakeCentral::find(const std::shared_ptr<Peripheral>& peripheral) {
    for (auto& known : known_) {
        if (known.peripheral == peripheral) return &known;
    }
    return nullptr;
}

void FakeCentral::setState(int state) {
    state_ = state;
    // Any state but powered on ends the scan, and powering on again does not resume it: the client
    // has to call scan() again.
    if (state != CentralStatePoweredOn) scanning_ = false;
    // The state is captured, so two quick changes are reported with their own values, while
    // state() already answers the later one.
    onMain([self = shared_from_this(), state] {
        if (const auto delegate = self->delegate()) delegate->centralDidUpdateState(state);
    });
}

std::shared_ptr<Peripheral> FakeCentral::addPeripheral(PeripheralSpec spec) {
    // Name and identifier are copied here, before the next line moves the spec away.
    auto peripheral = std::make_shared<Peripheral>(spec.name, spec.identifier);
    known_.push_back({peripheral, std::move(spec)});
    return peripheral;
}

void FakeCentral::setRssi(const std::shared_ptr<Peripheral>& peripheral, int rssi) {
    // Affects later advertisements and RSSI readings; those already queued carry the value they
    // captured.
    if (auto* known = find(peripheral)) known->spec.rssi = rssi;
}

bool FakeCentral::advertise(const std::shared_ptr<Peripheral>& peripheral,
                            std::optional<std::vector<std::string>> serviceUuids) {
    const auto* known = find(peripheral);
    // True means only that the report was queued, not that a delegate heard it.
    if (!scanning_ || !known) return false;
    Advertisement advertisement;
    if (serviceUuids) {
        // A list that was passed but is empty stays distinct from none: the advertisement then
        // holds an empty vector instead of nullopt. Texts that are no UUID are left out.
        advertisement.serviceUuids.emplace();
        for (const auto& text : *serviceUuids) {
            if (const auto uuid = BleUuid::fromString(text)) advertisement.serviceUuids->push_back(*uuid);
        }
    }
    // The RSSI is copied now because the known pointer may no longer be valid when the call runs.
    onMain([self = shared_from_this(), peripheral, advertisement, rssi = known->spec.rssi] {
        if (const auto delegate = self->delegate()) delegate->centralDidDiscover(peripheral, advertisement, rssi);
    });
    return true;
}

bool FakeCentral::notify(const std::shared_ptr<Peripheral>& peripheral, const std::string& characteristic,
                         std::vector<uint8_t> value) {
    // A text that is no UUID gives nullopt, which matches nothing below, so the answer is false.
    const auto uuid = BleUuid::fromString(characteristic);
    for (const auto& service : peripheral->services()) {
        for (const auto& held : service->characteristics()) {
            if (!uuid || held->uuid() != *uuid || !held->isNotifying()) continue;
            // The value is in place as soon as notify() returns; the delegate call follows later.
            // Moving it inside the loop is fine because the first match returns.
            held->setValue(std::move(value));
            onMain([peripheral, held] {
                if (const auto delegate = peripheral->delegate()) delegate->didUpdateValue(peripheral, held, std::nullopt);
            });
            return true;
        }
    }
    return false;
}

void FakeCentral::drop(const std::shared_ptr<Peripheral>& peripheral, int code) {
    peripheral->setState(Peripheral::kStateDisconnected);
    onMain([self = shared_from_this(), peripheral, code] {
        // The error marks this as a loss; cancelConnection() reports the same event with nullopt.
        if (const auto delegate = self->delegate())
            delegate->centralDidDisconnect(peripheral, BleError{code, "dropped"});
    });
}

void FakeCentral::scan() {
    // Must come before the loop, since advertise() refuses while scanning_ is false.
    scanning_ = true;
    ++scansStarted_;
    // A switched-on button names its services in its advertisement: that is how a
    // scan tells a button whose name no list knows.
    for (const auto& known : known_) {
        if (!known.spec.inReach) continue;
        std::vector<std::string> services;
        for (const auto& service : known.spec.gatt) services.push_back(service.uuid);
        advertise(known.peripheral, services);
    }
}

void FakeCentral::connect(const std::shared_ptr<Peripheral>& peripheral) {
    connects_.push_back(peripheral->identifier());
    const auto failure = failNextConnect_;
    // A scripted failure serves one connect, whichever peripheral it is for; the one after it goes
    // through again.
    failNextConnect_.reset();
    // A connect that will fail never shows as connecting.
    peripheral->setState(failure ? Peripheral::kStateDisconnected : Peripheral::kStateConnecting);
    onMain([self = shared_from_this(), peripheral, failure] {
        const auto delegate = self->delegate();
        if (failure) {
            if (delegate) delegate->centralDidFailToConnect(peripheral, BleError{*failure, "connect failed"});
            return;
        }
        // A cancel before the connection came through wins.
        if (peripheral->state() != Peripheral::kStateConnecting) return;
        // Set before the delegate is told, so it finds the peripheral connected. If
        // cancelConnection() came between, the state went from 1 to 0 and the check above has
        // already returned.
        peripheral->setState(Peripheral::kStateConnected);
        if (delegate) delegate->centralDidConnect(peripheral);
    });
}

void FakeCentral::cancelConnection(const std::shared_ptr<Peripheral>& peripheral) {
    // Recorded even when there is nothing to cancel; in that case the delegate hears nothing.
    cancels_.push_back(peripheral->identifier());
    if (peripheral->state() == Peripheral::kStateDisconnected) return;
    peripheral->setState(Peripheral::kStateDisconnected);
    onMain([self = shared_from_this(), peripheral] {
        if (const auto delegate = self->delegate()) delegate->centralDidDisconnect(peripheral, std::nullopt);
    });
}

std::vector<std::shared_ptr<Peripheral>> FakeCentral::retrievePeripherals(const std::vector<std::string>& identifiers) {
    std::vector<std::shared_ptr<Peripheral>> found;
    for (const auto& identifier : identifiers) {
        if (!BleUuid::fromString(identifier)) continue;
        for (const auto& known : known_) {
            // The texts themselves are compared, not the parsed UUIDs. Results follow the order
            // asked for, and an identifier given twice is found twice.
            if (known.peripheral->identifier() == identifier) found.push_back(known.peripheral);
        }
    }
    return found;
}

void FakeCentral::discoverServices(const std::shared_ptr<Peripheral>& peripheral, const std::vector<BleUuid>& filter) {
    const auto* known = find(peripheral);
    std::vector<std::string> texts;
    for (const auto& uuid : filter) texts.push_back(uuid.toString());
    // An unfiltered request is recorded too, as an empty list.
    serviceFilters_.push_back(texts);
    std::vector<std::shared_ptr<Service>> services;
    // An unknown peripheral yields no services but still gets its delegate call, without an error.
    // The conditional makes a temporary vector, which the range-for keeps alive for the whole
    // loop.
    for (const auto& spec : known ? known->spec.gatt : std::vector<ServiceSpec>()) {
        const auto uuid = BleUuid::fromString(spec.uuid);
        if (!uuid) continue;
        if (!filter.empty() && std::find(filter.begin(), filter.end(), *uuid) == filter.end()) continue;
        // Each discovery makes new Service objects without characteristics, so after a rediscovery
        // the characteristics must be discovered and subscribed again before notify() works.
        services.push_back(std::make_shared<Service>(*uuid));
    }
    onMain([peripheral, services] {
        // The services appear on the peripheral only now, just before the delegate is told, as a
        // client of a real radio would see it.
        peripheral->setServices(services);
        if (const auto delegate = peripheral->delegate()) delegate->didDiscoverServices(peripheral, std::nullopt);
    });
}

void FakeCentral::discoverCharacteristics(const std::shared_ptr<Peripheral>& peripheral,
                                          const std::shared_ptr<Service>& service) {
    const auto* known = find(peripheral);
    std::vector<std::shared_ptr<Characteristic>> list;
    for (const auto& spec : known ? known->spec.gatt : std::vector<ServiceSpec>()) {
        // An unreadable UUID in the script gives nullopt, which is unequal to any UUID, so that
        // entry is skipped.
        if (BleUuid::fromString(spec.uuid) != service->uuid()) continue;
        for (const auto& characteristic : spec.characteristics) {
            const auto uuid = BleUuid::fromString(characteristic.uuid);
            if (!uuid) continue;
            auto made = std::make_shared<Characteristic>(*uuid, characteristic.properties, service);
            // Seeds the scripted value, so a read before any notification already has something to
            // answer.
            made->setValue(characteristic.value);
            list.push_back(std::move(made));
        }
        // The first entry with the service's UUID decides; a second one with the same UUID is not
        // merged in.
        break;
    }
    onMain([peripheral, service, list] {
        service->setCharacteristics(list);
        if (const auto delegate = peripheral->delegate())
            delegate->didDiscoverCharacteristics(peripheral, service, std::nullopt);
    });
}

void FakeCentral::setNotifyValue(const std::shared_ptr<Peripheral>& peripheral,
                                 const std::shared_ptr<Characteristic>& characteristic, bool on) {
    // Turning notifications off is recorded as well, with the same text as turning them on.
    notifySubscriptions_.push_back(characteristic->uuid().toString());
    // Takes effect at once, so notify() works before the delegate has heard of the change.
    characteristic->setNotifying(on);
    onMain([peripheral, characteristic] {
        if (const auto delegate = peripheral->delegate())
            delegate->didUpdateNotificationState(peripheral, characteristic, std::nullopt);
    });
}

void FakeCentral::readValue(const std::shared_ptr<Peripheral>& peripheral,
                            const std::shared_ptr<Characteristic>& characteristic) {
    reads_.push_back(characteristic->uuid().toString());
    // Nothing is fetched: the delegate finds the value the characteristic holds when the call
    // runs, scripted or last notified.
    onMain([peripheral, characteristic] {
        if (const auto delegate = peripheral->delegate())
            delegate->didUpdateValue(peripheral, characteristic, std::nullopt);
    });
}

void FakeCentral::writeValue(const std::shared_ptr<Peripheral>& peripheral,
                             const std::shared_ptr<Characteristic>& characteristic, const std::vector<uint8_t>& data,
                             bool withResponse) {
    // The bytes go only into the record; the characteristic keeps its value, so a later read does
    // not return them.
    writes_.push_back({characteristic->uuid().toString(), data, withResponse});
    onMain([peripheral, characteristic] {
        if (const auto delegate = peripheral->delegate())
            delegate->didWriteValue(peripheral, characteristic, std::nullopt);
    });
}

void FakeCentral::readRSSI(const std::shared_ptr<Peripheral>& peripheral) {
    const auto* known = find(peripheral);
    // An unknown peripheral reads as 0.
    onMain([peripheral, rssi = known ? known->spec.rssi : 0] {
        if (const auto delegate = peripheral->delegate()) delegate->didReadRSSI(peripheral, rssi, std::nullopt);
    });
}

}  // namespace tovik::kit::bluetooth
