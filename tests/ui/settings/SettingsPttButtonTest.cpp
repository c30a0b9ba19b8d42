/*
 * Checks the push-to-talk button settings: the wireless button row, the choice between toggle and
 * hold, and the switches for remote control and clearing busy. The tests set TovikConfig before
 * they build the screen, work the rows by touch, and compare the stored option with the text or
 * switch in the row. A fake Bluetooth central stands in for the radio, and log captures show
 * whether the app delegate started remote control events.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/bluetooth/FakeCentral.h"
#include "kit/log/Log.h"
#include "ptt/BlueToothLE.h"
#include "support/Eventually.h"
#include "ui/common/SelectionViewController.h"
#include "ui/settings/BlueToothLeViewController.h"
#include "ui/settings/SettingsPttButtonViewController.h"
#include "ui/settings/SettingsScreenFixture.h"

namespace tovik {
namespace {

using Fixture = test::SettingsScreenFixture<SettingsPttButtonViewController>;

std::string valueOf(Fixture& f, int64_t row) {
    auto cell = f.cell(*f.screen->tablePttButton(), 0, row);
    return cell ? cell->labelRight->text : "<none>";
}

TEST(SettingsPttButtonTest, TheWirelessRowNamesTheConnectedButtonOnlyWhileTheOptionIsOn) {
    // Installed before the harness and before Bluetooth is started below, so that the client finds
    // the fake central when it starts.
    auto central = kit::bluetooth::FakeCentral::install();
    test::UiHarness ui;
    auto* config = TovikConfig::get();
    config->setBlueToothLe(true);
    Tovik::getClient()->startStopBlueToothLe();
    kit::bluetooth::FakeCentral::PeripheralSpec spec{"TOVIK BUTTON", "11111111-2222-3333-4444-555555555555", {}, -60};
    spec.gatt.push_back({"ffe0", {{"ffe1"}}});
    const auto button = central->addPeripheral(spec);
    Tovik::getBlueToothLe()->connectPeripheral(button);
    // The connection completes some time after the request. The screen is built after that, so its
    // first drawing can already name the button.
    ASSERT_TRUE(test::eventually([&] {
        ui.advance(0.1);
        return BlueToothLE::isPeripheralConnected(button);
    }));
    Fixture f(ui);
    EXPECT_EQ(ui.visibleScreen(), SettingsPttButtonViewController::kVisibleScreenCode);
    EXPECT_EQ(f.screen->arrayPttButton().size(), 4u);
    EXPECT_EQ(valueOf(f, 1), "TOVIK BUTTON");
    ui.saveScreen("settings_ptt_button");
    // Three states are told apart: on and connected shows the button's name, off shows the off
    // label even while connected, on without a connection shows the on label. The option is
    // written straight to the configuration, so the table is told to reload before the row is
    // read.
    config->setBlueToothLe(false);
    f.screen->tablePttButton()->reloadData();
    EXPECT_EQ(valueOf(f, 1), SystemHelper::localize("label_off")) << "the option off, the button still connected";
    config->setBlueToothLe(true);
    Tovik::getBlueToothLe()->disconnectActivePeripheral();
    ui.advance(1);
    f.screen->tablePttButton()->reloadData();
    EXPECT_EQ(valueOf(f, 1), SystemHelper::localize("label_on"));
    // The row opens the Bluetooth LE buttons.
    ASSERT_TRUE(ui.tapText(SystemHelper::localize("wireless_button")));
    ui.advance(1);
    auto list = std::dynamic_pointer_cast<BlueToothLeViewController>(f.navigation->topViewController());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title, SystemHelper::localize("label_bluetooth_le"));
}

TEST(SettingsPttButtonTest, TheModeChoiceStoresToggleForTheFirstEntry) {
    struct Case {
        const char* choice;
        bool lock;
    };
    for (const Case& c : {Case{"text_toggle", true}, Case{"text_push_hold", false}}) {
        test::UiHarness ui;
        // The opposite value is stored first, so the choice has to change something for the test
        // to pass.
        TovikConfig::get()->setPttButtonLock(!c.lock);
        Fixture f(ui);
        ASSERT_TRUE(ui.tapText(SystemHelper::localize("ptt_button_lock")));
        ui.advance(1);
        auto selection = std::dynamic_pointer_cast<SelectionViewController>(f.navigation->topViewController());
        ASSERT_NE(selection, nullptr);
        // The list opens on the stored mode, which is still the opposite one. For text_toggle the
        // lock was stored as false, so entry 1 is marked; for text_push_hold it was true, so entry
        // 0 is.
        EXPECT_EQ(selection->selection, c.lock ? 1 : 0);
        ASSERT_TRUE(ui.tapText(SystemHelper::localize(c.choice)));
        ui.advance(1);
        // Choosing an entry returns to the settings screen by itself; no back button is tapped.
        EXPECT_EQ(f.navigation->topViewController(), f.screen);
        EXPECT_EQ(TovikConfig::get()->pttButtonLock(), c.lock) << c.choice;
        EXPECT_EQ(valueOf(f, 0), SystemHelper::localize(c.choice));
    }
}

TEST(SettingsPttButtonTest, RemoteControlStartsOnceAndTheScreenReaderFlipsSwitches) {
    for (bool reader : {false, true}) {
        test::UiHarness::Setup setup;
        setup.screenReader = reader;
        test::UiHarness ui(setup);
        auto* config = TovikConfig::get();
        config->setClearBusyOnPttPress(true);
        config->setRemoteControlEnabled(false);
        Fixture f(ui);
        ASSERT_TRUE(f.selectRow(*f.screen->tablePttButton(), 0, 3));
        // The row was tapped on its title, not on its switch. Without the screen reader that
        // leaves the option at true; with it, selecting the row flips the option to false.
        EXPECT_EQ(config->getClearBusyOnPttPress(), !reader) << reader;
        if (!reader) continue;

        auto& app = TovikAppDelegate::sharedInstance();
        // Events are already running before the option is switched on. The capture begins after
        // this call, so a start line found in it could come only from the switch.
        app.startRemoteControlEvents(false);
        ASSERT_TRUE(app.isReceivingRemoteControlEvents());
        kit::log::Capture capture(kit::log::Info);
        auto remote = f.cell(*f.screen->tablePttButton(), 0, 2);
        ASSERT_NE(remote, nullptr);
        ASSERT_TRUE(ui.tap(remote->switchEnable));
        EXPECT_TRUE(config->remoteControlEnabled());
        EXPECT_FALSE(capture.contains("[QAD] StartRemoteControlEvents: Enable")) << "already receiving";
        // Switching off is the other half: it must clear the option and also stop the events that
        // were started before the option was on.
        ASSERT_TRUE(ui.tap(f.cell(*f.screen->tablePttButton(), 0, 2)->switchEnable));
        EXPECT_FALSE(config->remoteControlEnabled());
        EXPECT_FALSE(app.isReceivingRemoteControlEvents());
    }
}

}  // namespace
}  // namespace tovik
