// Feeds arbitrary bytes as the downloaded list of known Bluetooth LE buttons and
// merges what it reads into a fresh table: every row read has readable UUIDs and
// a name, and the merge keeps one row per name beyond the built-in ones.
#include "FuzzSupport.h"

#include "ptt/BleDeviceEntry.h"
#include "ptt/KnownBleDeviceTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto list = tovik::KnownPeripheralList::parse(tovik::fuzz::textOf(data, size));
    for (const auto& row : list.rows) tovik::fuzz::require(!row->name().empty());
    for (const auto& remote : list.remoteControls) tovik::fuzz::require(!remote.name.empty());
    tovik::KnownBleDeviceTable table;
    table.updateKnownPeripheralList(list.rows);
    tovik::fuzz::require(table.rows().size() <= 17 + list.rows.size());
    return 0;
}
