#include "ptt/BlueToothLE.h"

#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"

#include <algorithm>

namespace tovik {
namespace {

using kit::bluetooth::BleError;
using kit::bluetooth::BleUuid;
using kit::bluetooth::Characteristic;
using kit::bluetooth::Peripheral;
using kit::bluetooth::Service;

constexpr const char* kBatteryService = "0x180f";
constexpr const char* kBatteryLevel = "0x2a19";
constexpr const char* kImmediateAlertService = "0x1802";
constexpr const char* kAlertLevel = "0x2a06";
constexpr const char* kGenericButtonService = "0xffe0";
constexpr const char* kGenericButtonCharacteristic = "0xffe1";
constexpr const char* kCodaModeService = "2320AE58-8394-4652-95F7-0A872AC0958F";
constexpr const char* kCodaModeCharacteristic = "481DE929-8D4C-4D9E-A574-772A73E63977";

// Only the constants above come here; each is a valid UUID text.
BleUuid uuid(const char* text) { return *BleUuid::fromString(text); }

bool startsWithAny(const std::string& name, std::initializer_list<const char*> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const char* prefix) { return text::startsWithIgnoreCase(name, prefix); });
}

bool isAllComFamily(const std::string& name) { return startsWithAny(name, {"Allcom Control", "APTT", "ASB"}); }

bool isVxiFamily(const std::string& name) {
    return text::equalsIgnoreCase(name, "VXi Parrott Button") || text::equalsIgnoreCase(name, "Vxi Canary");
}

std::string errorText(const std::optional<BleError>& error) {
    return error ? std::to_string(error->code) + " " + error->message : std::string("(null)");
}

std::string identityOrNull(const std::shared_ptr<Peripheral>& peripheral) {
    return peripheral && !peripheral->identifier().empty() ? peripheral->identifier() : std::string("Null");
}

}  // namespace

std::shared_ptr<BlueToothLE> BlueToothLE::create() {
    std::shared_ptr<BlueToothLE> manager(new BlueToothLE());
    manager->centralManager_ = kit::bluetooth::Central::make(manager);
    return manager;
}

int BlueToothLE::state() const { return centralManager_ ? centralManager_->state() : 0; }

std::string BlueToothLE::centralManagerStateToString(int state) {
    switch (state) {
        case 1: return "State resetting";
        case 2: return "State BLE unsupported";
        case 3: return "State unauthorized";
        case 4: return "State BLE powered off";
        case 5: return "State powered up and ready";
        default: return "State unknown";
    }
}

void BlueToothLE::sendEvent(int event, const std::any& data) {
    if (const auto delegate = delegate_.lock()) delegate->blueToothLE(*this, event, data);
}

// ---- Central state and scanning ---------------------------------------------------

void BlueToothLE::centralDidUpdateState(int state) {
    TLOG_INFO("[BTLE] Status of CoreBluetooth central manager changed {} ({})", state,
              centralManagerStateToString(state));
    if (state == kit::bluetooth::CentralStateUnsupported) supported_ = false;
    sendEvent(BLE_EVENT_CENTRAL_STATE, state);
}

void BlueToothLE::findBLEPeripherals(int seconds) {
    if (state() != kit::bluetooth::CentralStatePoweredOn) {
        TLOG_ERROR("[BTLE] CoreBluetooth not correctly initialized !");
        TLOG_ERROR("[BTLE] State = {} ({})", state(), centralManagerStateToString(state()));
        sendEvent(BLE_EVENT_CENTRAL_STATE, static_cast<int>(kit::bluetooth::CentralStatePoweredOff));
        return;
    }
    // Not kept: a scan's own timer always fires, also after an earlier stopScan().
    std::weak_ptr<BlueToothLE> weak = weak_from_this();
    kit::DispatchQueue::main()->after(seconds, [weak] {
        if (const auto self = weak.lock()) self->scanTimer();
    });
    sendEvent(BLE_EVENT_SCAN_STARTED);
    centralManager_->scan();
}

void BlueToothLE::scanTimer() {
    TLOG_INFO("[BTLE] Finished Scanning, known peripherals: {}", peripheralsEx_ ? peripheralsEx_->size() : 0);
    stopScan();
}

void BlueToothLE::stopScan() {
    if (!supported_) return;
    sendEvent(BLE_EVENT_SCAN_FINISHED);
    centralManager_->stopScan();
    updateKnownPeripherals();
}

// ---- Discovery --------------------------------------------------------------------

void BlueToothLE::centralDidDiscover(const PeripheralPtr& peripheral,
                                     const kit::bluetooth::Advertisement& advertisement, int rssi) {
    TLOG_VERBOSE("[BTLE]didDiscoverPeripheral:\n  Name: {}\n  UUID:{}]\n  RSSI: {}\n  Data:{}", peripheral->name(),
                 peripheral->identifier(), rssi, advertisement.serviceUuids ? "services" : "");
    if (advertisement.serviceUuids) {
        std::string list;
        for (const auto& service : *advertisement.serviceUuids) list += service.toString() + " ";
        TLOG_INFO("[BTLE]didDiscoverPeripheral: kCBAdvDataServiceUUIDs {} for {}", list, peripheral->name());
    } else {
        TLOG_INFO("[BTLE]didDiscoverPeripheral: AdvertismentData missing kCBAdvDataServiceUUIDs for {}",
                  peripheral->name());
    }
    addDiscoveredPeripheral(peripheral, rssi, advertisement.serviceUuids);
    updateKnownPeripherals();
}

bool BlueToothLE::sameIdentity(const PeripheralPtr& held, const PeripheralPtr& seen) {
    if (!held->identifier().empty()) return held->identifier() == seen->identifier();
    return text::equalsIgnoreCase(held->name(), seen->name());
}

void BlueToothLE::addDiscoveredPeripheral(const PeripheralPtr& peripheral, std::optional<int> rssi,
                                          const std::optional<BlePeripheralDetails::Uuids>& serviceUuids) {
    auto details = std::make_shared<BlePeripheralDetails>(peripheral, rssi.value_or(0));
    if (serviceUuids && !serviceUuids->empty()) details->setArrayAdvertisedServices(serviceUuids);
    if (peripheral->name().empty() && peripheral->identifier().empty()) {
        TLOG_INFO("[BTLE] addDiscoveredPeripheral Missing UUIDString and name {}", "?");
        return;
    }
    if (!peripheralsEx_) {
        peripheralsEx_.emplace(DetailsList{details});
        TLOG_INFO("[BTLE] New UUID, adding {}", peripheral->name());
        return;
    }
    for (auto& held : *peripheralsEx_) {
        if (!sameIdentity(held->peripheral(), peripheral)) continue;
        if (held->arrayAdvertisedServices() && !details->arrayAdvertisedServices())
            details->setArrayAdvertisedServices(held->arrayAdvertisedServices());
        if (!held->peripheral()->identifier().empty()) {
            TLOG_INFO("[BTLE] Duplicate UUID [{}] found updating ...", peripheral->identifier());
        } else {
            TLOG_INFO("[BTLE] Duplicate UUID (name) [{}] found updating ...", peripheral->name());
        }
        held = details;
        return;
    }
    peripheralsEx_->push_back(details);
    centralManager_->readRSSI(peripheral);
    TLOG_INFO("[BTLE] New UUID, adding {}", peripheral->name());
}

void BlueToothLE::printPeripheralInfo(const PeripheralPtr& peripheral) const {
    if (peripheral->name().empty()) {
        TLOG_VERBOSE("[BTLE] printPeripheralInfo - Missing name for peripheral {}", peripheral->identifier());
        return;
    }
    TLOG_INFO("[BTLE]  Name : {} UUID : {}", peripheral->name(), peripheral->identifier());
    TLOG_INFO("[BTLE]  isConnected : {}", isPeripheralConnected(peripheral) ? 1 : 0);
}

void BlueToothLE::updateKnownPeripherals() {
    if (!peripheralsEx_) return;
    DetailsList selected;
    for (const auto& details : *peripheralsEx_) {
        const auto& peripheral = details->peripheral();
        printPeripheralInfo(peripheral);
        if (isKnownByName(peripheral) || isKnownByService(peripheral) || isKnownByAdvertisedService(*details)) {
            selected.push_back(details);
        } else {
            TLOG_VERBOSE("[BTLE] Skipping unknown device {} {}",
                         peripheral->name().empty() ? std::string("?") : peripheral->name(), peripheral->identifier());
        }
    }
    if (selected.empty()) return;
    if (const auto delegate = delegate_.lock()) delegate->blueToothLE(*this, selected);
}

BlueToothLE::DetailsList BlueToothLE::discoveredPeripherals() const { return peripheralsEx_.value_or(DetailsList()); }

// ---- The table --------------------------------------------------------------------

std::shared_ptr<BleDeviceEntry> BlueToothLE::getKnownPeripheralEntry(const PeripheralPtr& peripheral) const {
    return arrayKnownDevices_.getKnownPeripheralEntry(peripheral->name(), peripheral->services());
}

bool BlueToothLE::isKnownByName(const PeripheralPtr& peripheral) const {
    return arrayKnownDevices_.isKnownByName(peripheral->name());
}

bool BlueToothLE::isKnownByService(const PeripheralPtr& peripheral) const {
    return arrayKnownDevices_.isKnownByService(peripheral->services());
}

bool BlueToothLE::isKnownByAdvertisedService(const BlePeripheralDetails& details) const {
    const auto& advertised = details.arrayAdvertisedServices();
    return advertised && !advertised->empty() && arrayKnownDevices_.isKnownByAdvertisedService(*advertised);
}

bool BlueToothLE::isCodaFamily(const PeripheralPtr& peripheral) {
    return peripheral && startsWithAny(peripheral->name(), {"CODAWheel", "CODAClick", "Milicom PTT Button"});
}

void BlueToothLE::updateKnownPeripheralList(const std::vector<std::shared_ptr<BleDeviceEntry>>& rows) {
    arrayKnownDevices_.updateKnownPeripheralList(rows);
}

// ---- Connections ------------------------------------------------------------------

std::string BlueToothLE::UUIDStringFromPeripheral(const PeripheralPtr& peripheral) {
    return peripheral ? peripheral->identifier() : std::string();
}

bool BlueToothLE::isPeripheralConnected(const PeripheralPtr& peripheral) {
    return peripheral && peripheral->state() == Peripheral::kStateConnected;
}

std::optional<std::string> BlueToothLE::getConnectedPeripheralName() const {
    const auto peripheral = getConnectedPeripheral();
    return peripheral ? std::optional<std::string>(peripheral->name()) : std::nullopt;
}

bool BlueToothLE::isUUIDConnected(const std::string& identifier) const {
    const auto peripheral = getConnectedPeripheral();
    return peripheral && peripheral->identifier() == identifier;
}

void BlueToothLE::connectPeripheral(const PeripheralPtr& peripheral) {
    TLOG_INFO("[BTLE] Connecting to peripheral with UUID : {}", peripheral->identifier());
    const auto active = getConnectedPeripheral();
    if (isPeripheralConnected(active)) {
        userDisconnect_ = true;
        centralManager_->cancelConnection(active);
    }
    sendEvent(BLE_EVENT_CONNECTING);
    centralManager_->connect(peripheral);
}

bool BlueToothLE::connectSavedPeripheral(const std::string& identifier) {
    if (savedPeripheral_) {
        TLOG_INFO("[BTLE] getSavedPeripheral - Connection to {} already in progress", identifier);
        return false;
    }
    const auto found = centralManager_->retrievePeripherals({identifier});
    if (found.empty()) {
        TLOG_INFO("[BTLE] getSavedPeripheral - NOT found");
        return false;
    }
    TLOG_VERBOSE("[BTLE] connectSavedPeripheral - savedPeripheral - found!!!");
    savedPeripheral_ = found.front();
    connectPeripheral(savedPeripheral_);
    return true;
}

void BlueToothLE::connectPeripheralByUUIDString(const std::string& identifier) {
    for (const auto& details : discoveredPeripherals()) {
        const auto& peripheral = details->peripheral();
        TLOG_INFO("[BTLE] Matching {} to  {} [{}]", identifier, peripheral->identifier(), peripheral->name());
        if (peripheral->identifier() != identifier) continue;
        const auto active = getConnectedPeripheral();
        if (active == peripheral) {
            TLOG_INFO("[BTLE]connectToPeripheral: {} already connected", identifier);
        } else if (active) {
            disconnectActivePeripheral();
            connectPeripheral(peripheral);
            TLOG_INFO("[BTLE] Found {}, connecting..", identifier);
        } else {
            connectPeripheral(peripheral);
            TLOG_INFO("[BTLE] Found {}, connecting..(2)", identifier);
        }
        return;
    }
    TLOG_INFO("[BTLE] Didn't find {},", identifier);
}

void BlueToothLE::connectPeripheralByName(const std::string& name) {
    TLOG_INFO("[BTLE]connectToPeripheral: Trying to connect to {}", name);
    if (const auto active = getConnectedPeripheralName(); active && text::equalsIgnoreCase(*active, name)) {
        TLOG_ERROR("[BTLE]connectToPeripheral: already connected to {}", name);
        return;
    }
    for (const auto& details : discoveredPeripherals()) {
        if (!text::equalsIgnoreCase(details->peripheral()->name(), name)) continue;
        disconnectActivePeripheral();
        connectPeripheral(details->peripheral());
        TLOG_INFO("[BTLE] Found {}, connecting..", name);
        return;
    }
    TLOG_INFO("[BTLE] Didn't find {},", name);
}

void BlueToothLE::disconnectActivePeripheral() {
    if (const auto active = getConnectedPeripheral()) {
        userDisconnect_ = true;
        sendEvent(BLE_EVENT_DISCONNECTING);
        centralManager_->cancelConnection(active);
    } else if (savedPeripheral_) {
        userDisconnect_ = true;
        centralManager_->cancelConnection(savedPeripheral_);
    }
}

void BlueToothLE::disconnectPeripheral(const PeripheralPtr& peripheral) {
    TLOG_INFO("[BTLE] Disconnecting from peripheral with UUID : {}", peripheral->identifier());
    userDisconnect_ = true;
    sendEvent(BLE_EVENT_DISCONNECTING);
    centralManager_->cancelConnection(peripheral);
}

void BlueToothLE::clearSavedConnection() {
    TLOG_DEBUG("[BTLE] ClearSavedConnection");
    savedPeripheral_.reset();
}

void BlueToothLE::clearActiveEntry() {
    activePeripheralEntry_->setPeripheral(nullptr);
    activePeripheralEntry_->setBatteryLevel(0);
    activePeripheralEntry_->setRSSI(0);
}

void BlueToothLE::centralDidConnect(const PeripheralPtr& peripheral) {
    TLOG_INFO("[BTLE] Connection to peripheral with UUIDString : {} successfull", peripheral->identifier());
    savedPeripheral_.reset();
    activePeripheralEntry_->setPeripheral(peripheral);
    peripheral->setDelegate(weak_from_this());
    const auto row = getKnownPeripheralEntry(peripheral);
    centralManager_->readRSSI(peripheral);
    sendEvent(BLE_EVENT_CONNECTED);
    std::vector<BleUuid> filter;
    if (row) filter = {row->buttonService(), uuid(kBatteryService), uuid(kImmediateAlertService)};
    if (isCodaFamily(peripheral)) filter.push_back(uuid(kCodaModeService));
    centralManager_->discoverServices(peripheral, filter);
    addDiscoveredPeripheral(peripheral, std::nullopt, std::nullopt);
}

void BlueToothLE::centralDidDisconnect(const PeripheralPtr& peripheral, const std::optional<BleError>& error) {
    TLOG_INFO("[BTLE] Disconnected from peripheral with UUID : {} - Error: {}", identityOrNull(peripheral),
              errorText(error));
    savedPeripheral_.reset();
    if (text::startsWithIgnoreCase(peripheral->name(), "Kensington Eureka C336") && !userDisconnect_) {
        TLOG_INFO("Reconnecting Kensington Eureka C336 - ");
        clearActiveEntry();
        connectPeripheralByName(peripheral->name());
        userDisconnect_ = false;
        updateKnownPeripherals();
        return;
    }
    const auto activeName = getConnectedPeripheralName().value_or("");
    if (!text::equalsIgnoreCase(peripheral->name(), activeName)) {
        TLOG_INFO("didDisconnectPeripheral: disconnected peripheral {} doesn't match active {}", peripheral->name(),
                  activeName);
    }
    clearActiveEntry();
    sendEvent(BLE_EVENT_DISCONNECTED_PERIPHERAL, error ? std::any(*error) : std::any());
    userDisconnect_ = false;
    updateKnownPeripherals();
}

void BlueToothLE::centralDidFailToConnect(const PeripheralPtr& peripheral, const std::optional<BleError>& error) {
    TLOG_ERROR("[BTLE] Failed to connect to peripheral {} with UUID : {} - Error: {}", peripheral->name(),
               identityOrNull(peripheral), errorText(error));
    clearActiveEntry();
    sendEvent(BLE_EVENT_DISCONNECTED_PERIPHERAL, error ? std::any(*error) : std::any());
}

// ---- Services and characteristics ------------------------------------------------

void BlueToothLE::didDiscoverServices(const PeripheralPtr& peripheral, const std::optional<BleError>& error) {
    if (error) {
        TLOG_ERROR("[BTLE] Service discovery was unsuccessfull! {}", errorText(error));
        return;
    }
    TLOG_VERBOSE("[BTLE] Services of peripheral with UUID : {} found", peripheral->identifier());
    for (const auto& service : peripheral->services()) {
        TLOG_VERBOSE("[BTLE] Retrieving characteristics for service with UUID : {}", service->uuid().toString());
        centralManager_->discoverCharacteristics(peripheral, service);
    }
}

void BlueToothLE::didDiscoverCharacteristics(const PeripheralPtr& peripheral, const std::shared_ptr<Service>& service,
                                             const std::optional<BleError>& error) {
    if (error) {
        TLOG_ERROR("[BTLE] Characteristic discovery unsuccessfull! Error {}", errorText(error));
        return;
    }
    const auto& name = peripheral->name();
    TLOG_DEBUG("[BTLE] ({}) Characteristics of service with UUID : {} found", name, service->uuid().toString());
    auto row = getKnownPeripheralEntry(peripheral);
    const bool genericService = service->uuid() == uuid(kGenericButtonService);
    bool genericButtonSeen = false;
    for (const auto& characteristic : service->characteristics()) {
        if (characteristic->uuid() == uuid(kGenericButtonCharacteristic)) genericButtonSeen = true;
        TLOG_INFO("[BTLE] ({}) Found characteristic [{}] Properties: [{}]  isNotifying: [{}]", name,
                  characteristic->uuid().toString(), characteristic->propertiesText(),
                  characteristic->isNotifying() ? "Yes" : "No");
        TLOG_VERBOSE("[BTLE] ServiceIn: {}", service->uuid().toString());
        if (genericButtonSeen && !row && genericService) {
            // Learned once: the new row is the row for the rest of this walk.
            row = std::make_shared<BleDeviceEntry>(name, uuid(kGenericButtonService),
                                                   uuid(kGenericButtonCharacteristic), BleButtonModePushAndHold);
            arrayKnownDevices_.append(row);
            notification(kGenericButtonService, kGenericButtonCharacteristic, peripheral, true);
            readValue(kBatteryService, kBatteryLevel, peripheral);
        } else if (row && service->uuid() == row->buttonService() &&
                   characteristic->uuid() == row->buttonCharacteristic()) {
            TLOG_INFO("[BTLE] ({}) Enabling notify on ButtonService and Characteristic : {} : {}", name,
                      row->buttonService().toString(), row->buttonCharacteristic().toString());
            notification(row->buttonService().toString(), row->buttonCharacteristic().toString(), peripheral, true);
            readValue(kBatteryService, kBatteryLevel, peripheral);
        } else if (service->uuid() == uuid(kBatteryService) && characteristic->uuid() == uuid(kBatteryLevel)) {
            readValue(kBatteryService, kBatteryLevel, peripheral);
        }
    }
    // Once per discovery: after the walk over the last service's characteristics.
    const auto& services = peripheral->services();
    if (!services.empty() && services.back()->uuid() == service->uuid()) {
        TLOG_INFO("[BTLE] ({}) Finished discovering characteristics ServiceIn: {} == service: {}", name,
                  services.back()->uuid().toString(), service->uuid().toString());
        if (isCodaFamily(peripheral)) {
            readValue(kCodaModeService, kCodaModeCharacteristic, peripheral);
            setCodaToTovikMode();
        }
    }
}

std::shared_ptr<Characteristic> BlueToothLE::findCharacteristic(const std::string& serviceText,
                                                                const std::string& characteristicText,
                                                                const PeripheralPtr& peripheral) const {
    const auto serviceUuid = BleUuid::fromString(serviceText);
    const auto characteristicUuid = BleUuid::fromString(characteristicText);
    std::shared_ptr<Service> service;
    for (const auto& candidate : peripheral->services()) {
        if (serviceUuid && candidate->uuid() == *serviceUuid) {
            service = candidate;
            break;
        }
    }
    if (!service) {
        TLOG_ERROR("[BTLE] Could not find service with UUID {} on peripheral with UUID {}", serviceText,
                   peripheral->identifier());
        return nullptr;
    }
    for (const auto& candidate : service->characteristics()) {
        if (characteristicUuid && candidate->uuid() == *characteristicUuid) return candidate;
    }
    TLOG_ERROR("[BTLE] Could not find characteristic with UUID {} on service with UUID {} on peripheral with UUID {}",
               characteristicText, serviceText, peripheral->identifier());
    return nullptr;
}

void BlueToothLE::readValue(const std::string& service, const std::string& characteristic,
                            const PeripheralPtr& peripheral) {
    const auto found = findCharacteristic(service, characteristic, peripheral);
    if (!found) return;
    TLOG_VERBOSE("[BTLE] Reading characteristic with UUID {} on service with UUID {} on peripheral with UUID {}",
                 characteristic, service, peripheral->identifier());
    centralManager_->readValue(peripheral, found);
}

void BlueToothLE::writeValue(const std::string& service, const std::string& characteristic,
                             const PeripheralPtr& peripheral, const std::vector<uint8_t>& data) {
    const auto found = findCharacteristic(service, characteristic, peripheral);
    if (!found) return;
    TLOG_INFO("[BTLE] Writing characteristic with UUID {} on service with UUID {} on peripheral with UUID {}",
              characteristic, service, peripheral->identifier());
    centralManager_->writeValue(peripheral, found, data, found->uuid() == uuid(kCodaModeCharacteristic));
}

void BlueToothLE::notification(const std::string& service, const std::string& characteristic,
                               const PeripheralPtr& peripheral, bool on) {
    const auto found = findCharacteristic(service, characteristic, peripheral);
    if (!found) return;
    TLOG_VERBOSE("[BTLE] Setting Notify for characteristic with UUID {} on service with UUID {} on peripheral with "
                 "UUID {}",
                 characteristic, service, peripheral->identifier());
    centralManager_->setNotifyValue(peripheral, found, on);
}

void BlueToothLE::didWriteValue(const PeripheralPtr&, const std::shared_ptr<Characteristic>& characteristic,
                                const std::optional<BleError>& error) {
    TLOG_INFO("[BTLE] didWriteValueForCharacteristic [{}] Entry error {}", characteristic->uuid().toString(),
              errorText(error));
}

void BlueToothLE::didUpdateNotificationState(const PeripheralPtr& peripheral,
                                             const std::shared_ptr<Characteristic>& characteristic,
                                             const std::optional<BleError>& error) {
    const auto service = characteristic->service();
    const auto serviceText = service ? service->uuid().toString() : std::string();
    if (error) {
        TLOG_ERROR("[BTLE] ({}) Error in setting notification state for characteristic with UUID {} on service with "
                   " UUID {} on peripheral with UUID {} error: {}",
                   peripheral->name(), characteristic->uuid().toString(), serviceText, peripheral->identifier(),
                   errorText(error));
        return;
    }
    TLOG_INFO("[BTLE] ({}) Updated notification state for characteristic with UUID {} on service with  UUID {} on "
              "peripheral with UUID {}",
              peripheral->name(), characteristic->uuid().toString(), serviceText, peripheral->identifier());
}

// ---- Values -----------------------------------------------------------------------

std::optional<int> BlueToothLE::decodeButtonValue(BleDeviceEntry& row, const std::vector<uint8_t>& value) const {
    auto first = [&](int fallback) { return value.empty() ? fallback : static_cast<int>(value.front()); };
    if (isAllComFamily(row.name())) {
        const int b = first(0);
        TLOG_DEBUG("[BTLE] AllCom BEEF char: 0x{:x}", b);
        if (b & 0x80) {
            TLOG_VERBOSE("[BTLE] AllCom ignore heartbeat");
            return std::nullopt;
        }
        if (b == row.buttonState()) {
            TLOG_VERBOSE("[BTLE] AllCom/Aina buttonState the same: 0x{:x}", b);
            return std::nullopt;
        }
        row.setButtonState(b);
        return b;
    }
    if (isVxiFamily(row.name())) {
        const int b = first(0);
        if (b == 0 || b == 1) return b;
        TLOG_VERBOSE("[BTLE] VXi ignore button press type: 0x{:x}", b);
        return std::nullopt;
    }
    switch (row.buttonMode()) {
        case BleButtonModePushAndHold: {
            const int b = first(1);
            TLOG_INFO("[BTLE]buttonPress: {}", b);
            return b;
        }
        case BleButtonModeToggle:
            TLOG_INFO("[BTLE]buttonPressSpecial: {}", first(2));
            return BleButtonModeToggle;
        case BleButtonModeSpecial: {
            const int b = first(2);
            TLOG_INFO("[BTLE]buttonPressSpecial: {}", b);
            return b != 0 ? std::optional<int>(BleButtonModeToggle) : std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

void BlueToothLE::didUpdateValue(const PeripheralPtr& peripheral, const std::shared_ptr<Characteristic>& characteristic,
                                 const std::optional<BleError>& error) {
    TLOG_INFO("[BTLE] ({}) Received characteristic: {} - {}", peripheral->name(), characteristic->uuid().toString(),
              characteristic->propertiesText());
    if (error) {
        TLOG_ERROR("[BTLE] ({}) updateValueForCharacteristic failed {}", peripheral->name(), errorText(error));
        return;
    }
    std::optional<int> buttonState;
    bool claimed = false;
    {
        // The row's stored state changes under the table's lock; the delegate
        // hears it after the lock is released, so the hub's reaction never runs
        // inside it. Values all come on this thread, so their order stays.
        std::lock_guard lock(arrayKnownDevices_.lock());
        if (const auto row = arrayKnownDevices_.buttonRow(characteristic->uuid(), peripheral->name(),
                                                          peripheral->services())) {
            claimed = true;
            buttonState = decodeButtonValue(*row, characteristic->value());
        }
    }
    if (claimed) {
        if (buttonState) {
            if (const auto delegate = delegate_.lock()) delegate->blueToothLE(*this, *buttonState);
        }
        return;
    }
    if (characteristic->uuid() == uuid(kBatteryLevel)) {
        const auto& value = characteristic->value();
        batteryLevelReceived(peripheral, value.empty() ? 0 : value.front());
        return;
    }
    TLOG_INFO("[BTLE] ({}) Received characteristic: {} for {}(Not handled)", peripheral->name(),
              characteristic->uuid().toString(), peripheral->identifier());
}

void BlueToothLE::batteryLevelReceived(const PeripheralPtr& peripheral, int level) {
    if (level == 0) return;
    // Only the connected button's level is the one shown.
    if (peripheral != getConnectedPeripheral()) return;
    activePeripheralEntry_->setBatteryLevel(level);
    sendEvent(BLE_EVENT_BATTERY_LEVEL, level);
}

void BlueToothLE::didReadRSSI(const PeripheralPtr& peripheral, int rssi, const std::optional<BleError>&) {
    if (peripheral != getConnectedPeripheral()) {
        TLOG_VERBOSE("[BTLE] didReadRSSI Doesn't match our active peripheral");
        return;
    }
    TLOG_VERBOSE("[BTLE] didReadRSSI");
    activePeripheralEntry_->setRSSI(rssi);
    sendEvent(BLE_EVENT_RSSI_UPDATED);
}

// ---- Commands ---------------------------------------------------------------------

std::string BlueToothLE::getButtonModeString(const PeripheralPtr& peripheral) const {
    const auto row = peripheral ? getKnownPeripheralEntry(peripheral) : nullptr;
    if (row && row->buttonMode() == BleButtonModePushAndHold) return SystemHelper::localize("text_push_hold");
    if (row && (row->buttonMode() == BleButtonModeToggle || row->buttonMode() == BleButtonModeSpecial))
        return SystemHelper::localize("text_toggle");
    return SystemHelper::localize("text_unknown");
}

void BlueToothLE::refreshPeripheralData() {
    const auto active = getConnectedPeripheral();
    if (isPeripheralConnected(active)) readValue(kBatteryService, kBatteryLevel, active);
}

void BlueToothLE::readRSSI(const PeripheralPtr& peripheral) {
    if (peripheral) centralManager_->readRSSI(peripheral);
}

void BlueToothLE::alertTovikButton() {
    if (const auto active = getConnectedPeripheral()) writeValue(kImmediateAlertService, kAlertLevel, active, {0x01});
}

void BlueToothLE::setCodaToTovikMode() {
    const auto active = getConnectedPeripheral();
    if (!active || !isCodaFamily(active)) return;
    writeValue(kCodaModeService, kCodaModeCharacteristic, active, {0x09, 0, 0, 0, 0, 0, 0, 0, 0});
}

}  // namespace tovik
