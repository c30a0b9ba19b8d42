// The known button list downloaded from the server: the rows merged into the hub's
// table, and the remote controls' allowed names handed on to the application shell.
#include <gtest/gtest.h>

#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "foundation/Constants.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/bluetooth/FakeCentral.h"
#include "kit/clock/Clock.h"
#include "ptt/BlueToothLE.h"
#include "support/Eventually.h"
#include "support/LocalHttpServer.h"

namespace tovik {
namespace {

using kit::bluetooth::FakeCentral;
using Strings = std::vector<std::string>;

// The reply holds a row that replaces a known one, a row with an empty buttonService, and a remote
// control name sent twice, so one download shows the replacing, the skipping and the dropping of
// repeats.
TEST(KnownPeripheralDownload, MergesTheRowsAndHandsOnTheRemoteControls) {
    kit::Clock::useManualTime(1000);
    FakeCentral::install();
    test::LocalHttpServer server;
    server.server().Get("/bluetoothle/list", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"bluetoothle": [{"name": "ptt-m", "buttonService": "abc0",
                                   "buttonCharacteristic": "abc1", "buttonMode": 11},
                                  {"name": "Bad", "buttonService": "", "buttonCharacteristic": "abc1"}],
                                 "bluetoothRemoteControl": [{"name": "Car Kit"}, {"name": "Car Kit"}]})",
                             "application/json");
    });
    // The address has to point at the local server before startStopBlueToothLe sets the download
    // going.
    Constants::setAlternateAddresses(nlohmann::json{{"contentServer", "127.0.0.1:" + std::to_string(server.port())}});
    TovikConfig::get()->setBlueToothLe(true);
    const auto& hub = Tovik::getClient();
    auto& app = TovikAppDelegate::sharedInstance();  // the shell that takes the allowed names
    hub->startStopBlueToothLe();
    const auto manager = hub->getBlueToothLe();
    // The names arrive some time after the start, so the test polls. It waits for more than one
    // because DellKing PTT Mic, which the server never sends, is in the list too.
    EXPECT_TRUE(test::eventually([&] { return app.bluetoothRemoteControlAllowedList().size() > 1; }));
    EXPECT_EQ(app.bluetoothRemoteControlAllowedList(), (Strings{"DellKing PTT Mic", "Car Kit"}));
    const auto rows = manager->knownDevices().rows();
    // Still 17 rows: the row without a service added none, and ptt-m took over index 16 instead of
    // becoming an eighteenth. The assertion stops the test before index 16 is read from a shorter
    // table.
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[16]->name(), "ptt-m") << "replaced in place";
    EXPECT_EQ(rows[16]->buttonMode(), BleButtonModeToggle);
}

}  // namespace
}  // namespace tovik
