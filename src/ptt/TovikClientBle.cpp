// The hub's Bluetooth LE section: the button manager's start and stop, the
// reconnection of the chosen button, each button state's action and the relay
// of the manager's events to the screens.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/Text.h"
#include "hub/Command.h"
#include "hub/CommandDispatchTable.h"
#include "hub/Tovik.h"
#include "hub/events/NoticeEvents.h"
#include "kit/bluetooth/Central.h"
#include "kit/log/Log.h"
#include "ptt/BlueToothLE.h"
#include "ptt/PttInputSource.h"

namespace tovik {
namespace {

// The contact type of a link that names no contact.
constexpr int kNoContactType = 5;

// The same button state can mean different things on different button models, and the model is
// told by how the connected button's name begins.
bool nameStartsWith(const std::string& name, std::initializer_list<std::string> prefixes) {
    for (const auto& prefix : prefixes) {
        if (text::startsWithIgnoreCase(name, prefix)) return true;
    }
    return false;
}

}  // namespace

void addBlueToothLeCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::BLUETOOTH_LE_EVENT, [](TovikClient& hub, const CommandValue& data) {
        // The payload comes as a shared pointer to a std::any, as bluetoothLeEvent packed it. An
        // event queued without a payload arrives here as an empty std::any.
        const auto held = data["bluetooth_data"].asObject<std::any>();
        hub.doBluetoothLeEvent(static_cast<int>(data["bluetooth_event"].asInteger()), held ? *held : std::any());
    });
}

// Brings the manager in line with the setting. It is made the first time the setting is found on
// and kept when the setting goes off, so a later switch-on reuses it.
void TovikClient::startStopBlueToothLe() {
    const bool on = TovikConfig::get()->blueToothLe();
    std::shared_ptr<BlueToothLE> manager;
    bool made = false;
    {
        // One lock covers the test and the creation, so two calls at once cannot make two
        // managers. It ends before the manager is called, which leaves stateMutex_ free for a
        // callback that goes through getBlueToothLe.
        std::lock_guard lock(stateMutex_);
        if (!blueToothHelper_ && on) {
            blueToothHelper_ = BlueToothLE::create();
            made = true;
        }
        manager = blueToothHelper_;
    }
    if (made) {
        manager->setDelegate(std::static_pointer_cast<BlueToothLEDelegate>(shared_from_this()));
        // Made once per process, so the list of known buttons downloads once.
        getKnownPeripheralListFromServer();
    }
    if (on || !manager) return;
    // Scan and connection are touched only while the radio is on; the device list below is emptied
    // in either case.
    if (manager->state() == kit::bluetooth::CentralStatePoweredOn) {
        manager->stopScan();
        manager->disconnectActivePeripheral();
    }
    std::lock_guard lock(blueToothDevicesMutex_);
    arrayBlueToothLeDevices_.clear();
}

std::shared_ptr<BlueToothLE> TovikClient::getBlueToothLe() const {
    std::lock_guard lock(stateMutex_);
    return blueToothHelper_;
}

bool TovikClient::blueToothLeSupported() const {
    const auto manager = getBlueToothLe();
    // Before a manager exists there is nothing to ask, and the answer is true.
    return !manager || manager->supported();
}

void TovikClient::blueToothScan() {
    if (const auto manager = getBlueToothLe()) manager->findBLEPeripherals(10);
}

std::vector<std::shared_ptr<BlePeripheralDetails>> TovikClient::getBlueToothDevices() const {
    std::lock_guard lock(blueToothDevicesMutex_);
    return arrayBlueToothLeDevices_;
}

// Handles the connection side of an event, then passes the event on to the screens. The branches
// leave the switch by break, not return, so the relay at the end runs for unknown events and for
// payloads of the wrong type too.
void TovikClient::blueToothLE(BlueToothLE& manager, int event, const std::any& data) {
    const auto chosen = TovikConfig::get()->getActiveBlueToothPeripheral();
    switch (event) {
        case BLE_EVENT_DISCONNECTED_PERIPHERAL: {
            // On a pointer any_cast gives nullptr for an empty payload or one of another type;
            // such a disconnection logs -1 and starts no reconnection.
            const auto* error = std::any_cast<kit::bluetooth::BleError>(&data);
            TLOG_INFO("[QC] blueToothLE BLE_EVENT_DISCONNECTED_PERIPHERAL {}", error ? error->code : -1);
            // A drop by time-out or by the button itself; a local disconnection has no error.
            if (error && !chosen.empty() &&
                (error->code == kit::bluetooth::BleError::kConnectionTimeout ||
                 error->code == kit::bluetooth::BleError::kPeripheralDisconnected)) {
                manager.connectSavedPeripheral(chosen);
            }
            break;
        }
        case BLE_EVENT_SCAN_FINISHED:
            // The flag limits this to one attempt: a saved connection that works sets it, and one
            // that fails sets it too and turns to a connection by UUID. Later scans then leave the
            // button alone until a power-on writes the flag anew.
            if (!chosen.empty() && !manager.isUUIDConnected(chosen) && !blueToothLeHasConnectedAtStartup_) {
                blueToothLeHasConnectedAtStartup_ = manager.connectSavedPeripheral(chosen);
                if (!blueToothLeHasConnectedAtStartup_) {
                    blueToothLeHasConnectedAtStartup_ = true;
                    manager.connectPeripheralByUUIDString(chosen);
                }
            }
            break;
        case BLE_EVENT_CENTRAL_STATE: {
            const auto* state = std::any_cast<int>(&data);
            if (!state) break;
            if (*state == kit::bluetooth::CentralStateResetting || *state == kit::bluetooth::CentralStatePoweredOff) {
                manager.clearSavedConnection();
            } else if (*state == kit::bluetooth::CentralStatePoweredOn) {
                // The result is stored even when false, so a failed attempt here lets the end of
                // the next scan try again.
                if (!chosen.empty()) blueToothLeHasConnectedAtStartup_ = manager.connectSavedPeripheral(chosen);
                if (getBlueToothDevices().empty()) blueToothScan();
            }
            break;
        }
        default:
            break;
    }
    bluetoothLeEvent(event, data);
}

void TovikClient::blueToothLE(BlueToothLE&, const std::vector<std::shared_ptr<BlePeripheralDetails>>& devices) {
    // Turning the setting off disconnects; the manager's report after that
    // disconnection must not fill the list the setting emptied.
    if (!TovikConfig::get()->blueToothLe()) return;
    {
        std::lock_guard lock(blueToothDevicesMutex_);
        arrayBlueToothLeDevices_ = devices;
    }
    bluetoothLeEvent(BLE_EVENT_DISCOVERED_PERIPHERALS, devices);
}

// Turns a button's state code into an action. Codes 0, 1 and 2 also exist as the characters '0',
// '1' and '2' (48, 49 and 50 in ASCII); the first two pairs mean the same, while 2 and '2' differ
// in the models they single out.
void TovikClient::blueToothLE(BlueToothLE&, int buttonState) {
    const auto manager = getBlueToothLe();
    const std::string name = manager ? manager->getConnectedPeripheralName().value_or("") : std::string();
    auto& app = Tovik::getApp();
    switch (buttonState) {
        case 0:
        case '0':
            // With the button lock a press toggles the talk, so the release that follows it must
            // not end it.
            if (!TovikConfig::get()->pttButtonLock()) app.onPttUp(PttInputSource::bluetoothLe());
            break;
        case 1:
        case '1':
            blueToothLEButton();
            break;
        case 2:
            if (nameStartsWith(name, {BlueToothLE::getAllComControlName(), BlueToothLE::getAsbControlName(),
                                      BlueToothLE::getAinaControlName()})) {
                defaultCallAlert();
            } else {
                blueToothLEButton();
            }
            break;
        case '2':
            if (nameStartsWith(name, {BlueToothLE::getMilliComControlName()})) {
                repeatLastIncomingMessage();
            } else {
                blueToothLEButton();
            }
            break;
        case 4:
            if (nameStartsWith(name, {BlueToothLE::getAsbControlName()})) {
                repeatLastIncomingMessage();
                break;
            }
            if (const auto link = TovikConfig::get()->getPttContactLink(); link && link->is_object()) {
                // The null default makes a missing name fail the is_string test just as a name of
                // another type does, and both end as an empty text.
                const auto linkName = link->value("name", nlohmann::json()).is_string()
                                          ? (*link)["name"].get<std::string>()
                                          : std::string();
                const auto type = link->contains("type") && (*link)["type"].is_number_integer()
                                      ? (*link)["type"].get<int>()
                                      : kNoContactType;
                // A link saved by state 5 with no contact selected is an empty object: the name is
                // then empty and the type 5, so the press does nothing.
                if (type == kNoContactType || linkName.empty()) break;
                const auto list = getContactList();
                const auto contact = list ? list->getContact(linkName, type) : nullptr;
                // The contact is switched before the press, so that the press follows the
                // selection it is meant for.
                if (contact && !contact->equals(activeContact())) setActiveContact(contact);
                // Also when the contact is gone: the button talks to the current one.
                blueToothLEButton();
            }
            break;
        case 5:
            if (nameStartsWith(name, {BlueToothLE::getAllComControlName(), BlueToothLE::getAinaControlName()})) {
                // Stores the selected contact as the link that state 4 reads back; with none
                // selected the empty object replaces the former link.
                nlohmann::json link = nlohmann::json::object();
                if (const auto active = activeContact()) {
                    link["name"] = active->name().value_or("");
                    link["type"] = active->cType();
                }
                TovikConfig::get()->setPttContactLink(link);
            }
            break;
        case 8: remoteControlPrevious(); break;
        case 16: remoteControlNext(); break;
        case 11:
            app.onPttToggle(PttInputSource::bluetoothLe());
            break;
        default:
            break;
    }
}

// A press from the button. With the lock on, press, release, press gives toggle, nothing, toggle:
// the talk starts at the first press and ends at the second.
void TovikClient::blueToothLEButton() {
    auto& app = Tovik::getApp();
    if (TovikConfig::get()->pttButtonLock()) {
        app.onPttToggle(PttInputSource::bluetoothLe());
    } else {
        app.onPttDown(PttInputSource::bluetoothLe());
    }
}

void TovikClient::defaultCallAlert() {
    const auto user = std::dynamic_pointer_cast<User>(activeContact());
    // The cast gives nullptr for no contact and for a channel, so an alert goes to a user other
    // than the echo one or not at all.
    if (!user || user->isEcho()) return;
    sendUserAlert(user->name().value_or(""), "");
    sendEvent(ToastEvent::initWithType(ToastEvent::TT_ALERT_SENT, user->displayName(), std::string()));
}

void TovikClient::didChangeStatusBarFrame() {
    sendEvent(VisualEvent::initWithType(VisualEvent::VISUAL_STATUS_BAR_FRAME_CHANGED));
}

// Wraps the event in a command instead of sending it from the manager's callback; the row added by
// addBlueToothLeCommandRows unpacks it and calls doBluetoothLeEvent.
void TovikClient::bluetoothLeEvent(int event, const std::any& data) {
    CommandValue::Dictionary values{{"bluetooth_event", event}};
    if (data.has_value()) values["bluetooth_data"] = CommandValue(std::make_shared<std::any>(data));
    queueCommand(std::make_shared<Command>(InternalCommandId::BLUETOOTH_LE_EVENT, CommandValue(std::move(values))));
}

void TovikClient::doBluetoothLeEvent(int event, const std::any& data) {
    sendEvent(BlueToothLeEvent::initWithType(event, data));
}

}  // namespace tovik
