#include "ptt/BleDeviceEntry.h"

#include "foundation/Text.h"
#include "kit/bluetooth/Peripheral.h"
#include "kit/log/Log.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace tovik {
namespace {

using kit::bluetooth::BleUuid;

const BleUuid& batteryService() {
    static const BleUuid uuid = *BleUuid::fromString("0x180f");
    return uuid;
}

// The member's text, or empty when it is absent or no text.
std::string textMember(const nlohmann::json& element, const char* key) {
    const auto it = element.find(key);
    return it != element.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool BleDeviceEntry::isMatch(std::string_view advertisedName) const {
    TLOG_DEBUG("[BTLE]->isMatch NAME {} with {}", advertisedName, name_);
    return !advertisedName.empty() && text::startsWithIgnoreCase(advertisedName, name_);
}

bool BleDeviceEntry::containsService(const std::vector<std::shared_ptr<kit::bluetooth::Service>>& services) const {
    for (const auto& service : services) {
        if (service->uuid() == batteryService()) {
            TLOG_VERBOSE("[BTLE]->containsService - Skip battery Service");
            continue;
        }
        if (service->uuid() == buttonService_) {
            TLOG_DEBUG("[BTLE]->containsService matched entry: {} with service {}", name_, service->uuid().toString());
            return true;
        }
    }
    return false;
}

bool BleDeviceEntry::isSameRow(const BleDeviceEntry& other) const { return text::equalsIgnoreCase(name_, other.name_); }

std::string BleDeviceEntry::description() const {
    return name_ + " " + buttonService_.toString() + "/" + buttonCharacteristic_.toString() + " mode " +
           std::to_string(buttonMode_);
}

KnownPeripheralList KnownPeripheralList::parse(std::string_view body) {
    return fromJson(nlohmann::json::parse(body, nullptr, false));
}

KnownPeripheralList KnownPeripheralList::fromJson(const nlohmann::json& json) {
    KnownPeripheralList list;
    if (!json.is_object()) return list;
    const auto rows = json.find("bluetoothle");
    if (rows != json.end() && rows->is_array()) {
        for (const auto& element : *rows) {
            if (!element.is_object()) continue;
            const auto name = textMember(element, "name");
            const auto service = BleUuid::fromString(textMember(element, "buttonService"));
            const auto characteristic = BleUuid::fromString(textMember(element, "buttonCharacteristic"));
            // An empty text and one that is no UUID are the same fault: the row
            // could never be matched.
            if (name.empty() || !service || !characteristic) {
                TLOG_ERROR("[QC] PeripheralListFromServer invalid data");
                continue;
            }
            int mode = BleButtonModePushAndHold;
            if (const auto it = element.find("buttonMode"); it != element.end() && it->is_number_integer()) {
                const auto value = it->get<int64_t>();
                // Beyond int it can be no mode the decoder knows; keep it unknown.
                mode = value >= INT32_MIN && value <= INT32_MAX ? static_cast<int>(value) : 0;
            }
            list.rows.push_back(std::make_shared<BleDeviceEntry>(name, *service, *characteristic, mode));
        }
    }
    const auto remotes = json.find("bluetoothRemoteControl");
    if (remotes != json.end() && remotes->is_array()) {
        for (const auto& element : *remotes) {
            if (!element.is_object()) continue;
            const auto name = textMember(element, "name");
            if (name.empty()) {
                TLOG_ERROR("[QC] arrayBlueToolRcAllowedList invalid data");
                continue;
            }
            list.remoteControls.emplace_back(name);
        }
    }
    return list;
}

}  // namespace tovik
