// The download of the known Bluetooth LE buttons and remote-control devices.
#include "hub/TovikClient.h"

#include "app/TovikAppDelegate.h"
#include "foundation/Constants.h"
#include "hub/Command.h"
#include "hub/CommandDispatchTable.h"
#include "hub/Tovik.h"
#include "kit/http/HttpClient.h"
#include "kit/log/Log.h"
#include "ptt/BleDeviceEntry.h"
#include "ptt/BlueToothLE.h"

namespace tovik {

void addKnownPeripheralCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::GET_BLUETOOTHLE_PERIPHERAL_LIST,
              [](TovikClient& hub, const CommandValue&) { hub.doGetKnownPeripheralListFromServer(); });
}

void TovikClient::doGetKnownPeripheralListFromServer() {
    kit::HttpRequest request(Constants::blueToothLeListUrl());
    request.timeoutSeconds = Constants::httpRequestTimeout();
    // Asks caches on the way not to answer with a stored list unless they have checked it with the
    // server.
    request.headers.emplace_back("Cache-Control", "no-cache");
    const auto response = kit::HttpClient::send(request);
    if (!response.received()) {
        TLOG_ERROR("[QC] doGetKnownPeripheralListFromServer: urlError :{}", response.error);
        return;
    }
    // Status 0 is let through beside 200. Any other status ends here, before either list is
    // touched.
    if (response.status != 200 && response.status != 0) return;
    const auto list = KnownPeripheralList::parse(response.bodyText());
    // The button rows are handed over even when there are none, but the remote controls only when
    // the answer names some. An answer without them therefore leaves the allowed list as it was.
    if (const auto manager = getBlueToothLe()) manager->updateKnownPeripheralList(list.rows);
    if (!list.remoteControls.empty()) Tovik::getApp().updateBluetoothRemoteControlAllowedList(list.remoteControls);
}

}  // namespace tovik
