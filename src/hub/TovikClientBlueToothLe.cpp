// The hub's Bluetooth LE button manager.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "hub/Command.h"
#include "ptt/BlueToothLE.h"

namespace tovik {

void TovikClient::startStopBlueToothLe() {
    if (!TovikConfig::get()->blueToothLe()) return;
    {
        std::lock_guard lock(stateMutex_);
        if (blueToothHelper_) return;
        blueToothHelper_ = std::make_shared<BlueToothLE>();
    }
    // Made once per process, so the list of known buttons downloads once.
    queueCommand(std::make_shared<Command>(InternalCommandId::GET_BLUETOOTHLE_PERIPHERAL_LIST));
}

std::shared_ptr<BlueToothLE> TovikClient::getBlueToothLe() const {
    std::lock_guard lock(stateMutex_);
    return blueToothHelper_;
}

bool TovikClient::blueToothLeSupported() const {
    const auto manager = getBlueToothLe();
    return !manager || manager->supported();
}

}  // namespace tovik
