// The Bluetooth remote-control devices allowed to work the push-to-talk button.
#include "app/TovikAppDelegate.h"

#include "kit/log/Log.h"
#include "ptt/BleDeviceEntry.h"

#include <algorithm>

namespace tovik {

void TovikAppDelegate::updateBluetoothRemoteControlAllowedList(const std::vector<BlueToothAllowedRcEntry>& list) {
    std::lock_guard lock(rcAllowedMutex_);
    for (const auto& entry : list) {
        if (std::find(rcAllowedList_.begin(), rcAllowedList_.end(), entry.name) != rcAllowedList_.end()) continue;
        TLOG_INFO("[QAD] adding new unknown Bluetooth RC device: {}", entry.name);
        rcAllowedList_.push_back(entry.name);
    }
}

std::vector<std::string> TovikAppDelegate::bluetoothRemoteControlAllowedList() const {
    std::lock_guard lock(rcAllowedMutex_);
    return rcAllowedList_;
}

}  // namespace tovik
