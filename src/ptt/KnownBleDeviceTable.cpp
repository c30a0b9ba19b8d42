/*
 * Keeps an ordered list of shared rows, filled from a constant table, and answers lookups by
 * walking it from the front, so the first hit wins and position is priority. Lookups, merges and
 * appends take the same lock. A merge swaps the pointer in a slot and leaves the old row object
 * untouched, so a caller still holding that row keeps it alive although the table no longer uses
 * it.
 */
#include "ptt/KnownBleDeviceTable.h"

#include "kit/bluetooth/Peripheral.h"
#include "kit/log/Log.h"

#include <algorithm>

namespace tovik {
namespace {

using kit::bluetooth::BleUuid;

struct BuiltInRow {
    const char* name;
    const char* service;
    const char* characteristic;
    int mode;
};

// Order matters because rows share services: an earlier row with the same service is reached
// before a later row that has the peripheral's name. The UUID texts come in several forms, and the
// constructor dereferences the parsed result unchecked, so each must be one that fromString
// accepts.
constexpr BuiltInRow kBuiltInRows[] = {
    {"Tovik Button", "0xffe0", "0xffe1", 10},
    {"iFound", "0xffe0", "0xffe1", 11},
    {"Rachun-561", "0xffe0", "0xffe1", 11},
    {"Kensington Eureka C336", "0xffe0", "0xffe1", 12},
    {"GT-Keyfob1", "39E979B8-1935-11E2-99E9-F23C91AEC05E", "01482D6C-1939-11E2-99E9-F23C91AEC05E", 10},
    {"TI BLE Sensor Tag", "0xffe0", "0xffe1", 10},
    {"Smart Key", "0xffe0", "0xffe1", 10},
    {"iHere", "0xffa0", "0xffa8", 11},
    {"CODAWheel", "89A8591D-BB19-485B-9F59-58492BC33E24", "894C8042-E841-461C-A5C9-5A73D25DB08E", 10},
    {"CODAClick", "89A8591D-BB19-485B-9F59-58492BC33E24", "894C8042-E841-461C-A5C9-5A73D25DB08E", 10},
    {"Milicom PTT Button", "ffff", "fffe", 10},
    {"Allcom Control", "0000ace1-1212-efde-1523-785feabcd123", "0000beef-1212-efde-1523-785feabcd123", 10},
    {"APTT", "127FACE1-CB21-11E5-93D0-0002A5D5C51B", "127FBEEF-CB21-11E5-93D0-0002A5D5C51B", 10},
    {"AWIRE PTT", "180F", "2A19", 10},
    {"RexonPTT", "0xFFE0", "0xFFE1", 10},
    {"ASB", "127FACE1-CB21-11E5-93D0-0002A5D5C51B", "127FBEEF-CB21-11E5-93D0-0002A5D5C51B", 10},
    {"PTT-M", "0xFFE0", "0xFFE1", 10},
};

bool holdsService(const KnownBleDeviceTable::Services& services, const BleUuid& uuid) {
    return std::any_of(services.begin(), services.end(), [&](const auto& service) { return service->uuid() == uuid; });
}

}  // namespace

KnownBleDeviceTable::KnownBleDeviceTable() {
    rows_.reserve(3);
    for (const auto& row : kBuiltInRows) {
        rows_.push_back(std::make_shared<BleDeviceEntry>(row.name, *BleUuid::fromString(row.service),
                                                         *BleUuid::fromString(row.characteristic), row.mode));
    }
}

// Returns the table's own row, not a copy, or null when no row fits.
std::shared_ptr<BleDeviceEntry> KnownBleDeviceTable::getKnownPeripheralEntry(const std::string& name,
                                                                            const Services& services) const {
    std::lock_guard lock(mutex_);
    for (const auto& row : rows_) {
        if (row->isMatch(name) || row->containsService(services)) return row;
    }
    return nullptr;
}

bool KnownBleDeviceTable::isKnownByName(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return std::any_of(rows_.begin(), rows_.end(), [&](const auto& row) { return row->isMatch(name); });
}

bool KnownBleDeviceTable::isKnownByService(const Services& services) const {
    std::lock_guard lock(mutex_);
    for (const auto& row : rows_) {
        TLOG_VERBOSE("[BTLE]->isKnownByService for: [{}]", row->name());
        // Compares the service directly for each row. The AWIRE PTT row has service 180F, so a
        // peripheral offering 180F counts as known here whatever its name.
        if (holdsService(services, row->buttonService())) {
            TLOG_INFO("[BTLE]->isKnownByService FOUND: [{}]", row->name());
            return true;
        }
    }
    return false;
}

// Needs only the UUIDs from an advertisement, so it can answer before a connection has discovered
// any services. An empty list gives false.
bool KnownBleDeviceTable::isKnownByAdvertisedService(const std::vector<BleUuid>& advertised) const {
    std::lock_guard lock(mutex_);
    for (const auto& row : rows_) {
        if (std::find(advertised.begin(), advertised.end(), row->buttonService()) != advertised.end()) {
            TLOG_DEBUG("[BTLE]->isKnownByAdvertisedService FOUND: [{}]", row->name());
            return true;
        }
    }
    return false;
}

std::shared_ptr<BleDeviceEntry> KnownBleDeviceTable::buttonRow(const BleUuid& characteristic, const std::string& name,
                                                              const Services& services) const {
    std::lock_guard lock(mutex_);
    for (const auto& row : rows_) {
        // The characteristic narrows the rows first, then name or service must still agree. Among
        // the built-in rows 0xffa8 leaves only iHere, and a peripheral that fits neither its name
        // nor its service gets null.
        if (row->buttonCharacteristic() != characteristic) continue;
        if (row->isMatch(name) || row->containsService(services)) return row;
    }
    return nullptr;
}

void KnownBleDeviceTable::updateKnownPeripheralList(const std::vector<std::shared_ptr<BleDeviceEntry>>& rows) {
    std::lock_guard lock(mutex_);
    for (const auto& incoming : rows) {
        // The search covers rows added earlier in this same loop, so if the incoming list holds
        // the same row twice, the later one stays.
        const auto it = std::find_if(rows_.begin(), rows_.end(),
                                     [&](const auto& row) { return row->isSameRow(*incoming); });
        if (it == rows_.end()) {
            TLOG_INFO("[BTLE]->ukpl adding New device: [{}]", incoming->description());
            rows_.push_back(incoming);
        } else {
            TLOG_INFO("[BTLE]->ukpl replacing known device Old: [{}] New: [{}]", (*it)->description(),
                      incoming->description());
            *it = incoming;
        }
    }
}

// Does not look for an existing equal row; an earlier row that also matches is still found first.
void KnownBleDeviceTable::append(std::shared_ptr<BleDeviceEntry> row) {
    std::lock_guard lock(mutex_);
    rows_.push_back(std::move(row));
}

// Copies the pointers under the lock, so the caller can walk the list without it, but the row
// objects are still shared with the table.
std::vector<std::shared_ptr<BleDeviceEntry>> KnownBleDeviceTable::rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

}  // namespace tovik
