/*
 * Runs the Bluetooth LE list screen and the button details screen over the hub's button layer,
 * with a scripted central in place of the radio. The central, the hub's client and its
 * configuration are shared: the central is installed and the option turned on before the client
 * starts the layer, and screens are opened after that. Reports travel over the hub's event bus and
 * may come late, so the tests poll with the clock moving until the expected state shows. Where the
 * exact content of a report matters, the test hands the event straight to the screen instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/bluetooth/FakeCentral.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/UrlOpener.h"
#include "ptt/BlePeripheralDetails.h"
#include "ptt/BlueToothLE.h"
#include "ptt/BlueToothLEDelegate.h"
#include "support/Eventually.h"
#include "ui/common/HeaderView.h"
#include "ui/settings/BlueToothDetailsViewController.h"
#include "ui/settings/BlueToothLeViewController.h"
#include "ui/settings/SettingsScreenFixture.h"

namespace tovik {
namespace {

using kit::bluetooth::FakeCentral;
using Devices = BlueToothLeViewController::Devices;
using DetailsFixture = test::SettingsScreenFixture<BlueToothDetailsViewController>;

// Counts the hub's Bluetooth LE reports of one kind, from any thread.
class BlueToothReportsHeard : public EventListener {
public:
    explicit BlueToothReportsHeard(int kind) : kind_(kind) {}
    // Events of other classes fail the cast and are passed over, so the listener can stand on the
    // hub's general event stream.
    void onEvent(const std::shared_ptr<const Event>& event) override {
        const auto* ble = dynamic_cast<const BlueToothLeEvent*>(event.get());
        if (ble && ble->bluetoothLeEventType() == kind_) ++count;
    }
    std::atomic<int> count{0};

private:
    const int kind_;
};

// The button layer over the scripted central, the option on, and known buttons.
class BlueToothScreensTest : public ::testing::Test {
protected:
    // The order matters: the fake central must be in place and the option on when the client is
    // told to start or stop its layer. Should the layer be missing, the fatal assertion here keeps
    // the test body from running on a null pointer.
    void SetUp() override {
        central = FakeCentral::install();
        ui = std::make_unique<test::UiHarness>();
        TovikConfig::get()->setBlueToothLe(true);
        Tovik::getClient()->startStopBlueToothLe();
        ui->pump();
        ASSERT_NE(Tovik::getBlueToothLe(), nullptr);
    }
    // n must be one digit and differ for each button: it is the eighth character of the
    // identifier's first group, so 2 gives 11111112-2222-..., while 10 would make that group nine
    // long.
    std::shared_ptr<kit::bluetooth::Peripheral> button(const std::string& name, int n) {
        FakeCentral::PeripheralSpec spec{name, "1111111" + std::to_string(n) + "-2222-3333-4444-555555555555", {}, -60};
        spec.gatt.push_back({"ffe0", {{"ffe1"}}});
        return central->addPeripheral(spec);
    }
    // Each call wraps the peripherals anew, so two reports of one button share the peripheral but
    // not the details object.
    static Devices detailsOf(const std::vector<std::shared_ptr<kit::bluetooth::Peripheral>>& peripherals) {
        Devices list;
        for (const auto& p : peripherals) list.push_back(std::make_shared<BlePeripheralDetails>(p, -60));
        return list;
    }
    static std::vector<std::string> names(const Devices& list) {
        std::vector<std::string> shown;
        for (const auto& d : list) shown.push_back(d->peripheral()->name());
        return shown;
    }
    // The clock moves a step before each check, so even a condition that already holds is read
    // after 0.1 s. Running out of time returns false and records no failure; the caller has to
    // assert on the result.
    bool until(const std::function<bool()>& done) {
        return test::eventually([&] {
            ui->advance(0.1);
            return done();
        }, 15.0);
    }
    // The message of the alert on screen, "" without one.
    std::string shownAlert() const {
        // The cast gives null both without an alert and for one of another class, so either reads
        // as the empty string.
        auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui->visibleAlert());
        return alert ? alert->message : std::string();
    }
    std::string rightButton(const kit::ui::ViewController& screen) const {
        auto item = screen.navigationItem()->rightBarButtonItem();
        return item ? item->title : std::string();
    }

    // Members go in reverse order, so the harness is destroyed while the central is still held.
    // The screen fixtures are locals of the tests and go before both, which they need, as they are
    // built on a reference to the harness.
    std::shared_ptr<FakeCentral> central;
    std::unique_ptr<test::UiHarness> ui;
};

TEST_F(BlueToothScreensTest, ListShowsTheServiceAndScansForButtons) {
    test::SettingsScreenFixture<BlueToothLeViewController> f(*ui);
    auto& screen = *f.screen;
    EXPECT_EQ(ui->visibleScreen(), BlueToothLeViewController::kVisibleScreenCode);
    EXPECT_TRUE(central->scanning()) << "opening scans for 10 s";
    EXPECT_TRUE(screen.scanning());
    EXPECT_EQ(rightButton(screen), SystemHelper::localize("button_cancel"));
    // The second section depends on the option, which SetUp turned on; with it off the table has
    // one section.
    EXPECT_EQ(screen.tableBlueTooth()->numberOfSections(), 2);
    EXPECT_EQ(screen.headerView()->customLabel->text, SystemHelper::localize("label_press_tovik_button"));
    EXPECT_EQ(screen.labelTableHeader()->text, SystemHelper::localize("text_bluetooth_info"));

    // A report with one new button replaces the list; one with the same or fewer does not.
    const auto a = button("TOVIK BUTTON", 1), b = button("TOVIK BUTTON 2", 2), c = button("TOVIK BUTTON 3", 3);
    // Given to the screen directly and not through the bus, so the list can be checked on the next
    // line without a wait.
    screen.onEvent(BlueToothLeEvent::initWithType(BLE_EVENT_DISCOVERED_PERIPHERALS, detailsOf({a, b})));
    EXPECT_EQ(names(screen.devices()), (std::vector<std::string>{"TOVIK BUTTON", "TOVIK BUTTON 2"}));
    screen.onEvent(BlueToothLeEvent::initWithType(BLE_EVENT_DISCOVERED_PERIPHERALS, detailsOf({b})));
    EXPECT_EQ(screen.devices().size(), 2u) << "a subset";
    // The list holds the first two buttons. This report is no longer than that, but the third
    // button is new, so the whole list is replaced and the second button drops out; comparing
    // sizes alone would miss the change.
    screen.onEvent(BlueToothLeEvent::initWithType(BLE_EVENT_DISCOVERED_PERIPHERALS, detailsOf({c, a})));
    EXPECT_EQ(names(screen.devices()), (std::vector<std::string>{"TOVIK BUTTON 3", "TOVIK BUTTON"}))
        << "in the order reported";
    ui->pump();
    ui->saveScreen("settings_bluetooth_le");

    // The clock passes the scan's length here; the loop after it leaves time for the end of the
    // scan to reach the screen.
    ui->advance(BlueToothLeViewController::kScanSeconds);
    EXPECT_TRUE(until([&] { return !screen.scanning(); })) << "the scan ended by itself";
    EXPECT_EQ(rightButton(screen), SystemHelper::localize("label_scan"));
    EXPECT_EQ(screen.headerView()->customLabel->text, SystemHelper::localize("label_discovered_devices"));

    // The buy row opens the page.
    kit::ui::UrlOpener::clearRecord();
    // The record was cleared just before, so comparing it with a list of one also proves that one
    // tap opens one page.
    ASSERT_TRUE(ui->tapText(SystemHelper::localize("label_buy_tovik_button")));
    EXPECT_EQ(kit::ui::UrlOpener::openedURLs(), std::vector<std::string>{Constants::webUrl() + "/getabutton"});
}

TEST_F(BlueToothScreensTest, ASelectionStopsTheScanAndOpensTheDetails) {
    test::SettingsScreenFixture<BlueToothLeViewController> f(*ui);
    const auto a = button("TOVIK BUTTON", 1);
    f.screen->onEvent(BlueToothLeEvent::initWithType(BLE_EVENT_DISCOVERED_PERIPHERALS, detailsOf({a})));
    ui->pump();
    // Without this check the later one, that no scan runs, would also pass if none had ever
    // started.
    ASSERT_TRUE(central->scanning());
    ASSERT_TRUE(ui->tapText("TOVIK BUTTON"));
    // One second is well short of the scan's own length, so a scan that is over by now was ended
    // by the selection.
    ui->advance(1);
    EXPECT_FALSE(central->scanning());
    auto details = std::dynamic_pointer_cast<BlueToothDetailsViewController>(f.navigation->topViewController());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->peripheral(), a);
    // Back twice pops once.
    details->onBackPressed();
    // The stack is the root, the list and the details. If this second call popped too, the list
    // would go with the details and the root would be on top.
    details->onBackPressed();
    ui->advance(1);
    EXPECT_EQ(f.navigation->topViewController(), f.screen);
    f.screen->onBackPressed();
    f.screen->onBackPressed();
    ui->advance(1);
    EXPECT_EQ(f.navigation->viewControllers().size(), 1u);
}

TEST_F(BlueToothScreensTest, TheServiceSwitchAndTheCentralsStates) {
    TovikConfig::get()->setBlueToothLe(false);
    // Opening scans even with the option off; its report must reach the screen before
    // the switch, or the scan's button would replace the switch's. The bus queues the
    // report's delivery to this listener before the screen's, so once it is counted one
    // more pump brings it to the screen.
    const auto scanReports = std::make_shared<BlueToothReportsHeard>(BLE_EVENT_SCAN_STARTED);
    Tovik::getClient()->addListener(scanReports);
    test::SettingsScreenFixture<BlueToothLeViewController> f(*ui);
    auto& screen = *f.screen;
    ASSERT_TRUE(until([&] { return scanReports->count > 0; }));
    Tovik::getClient()->removeListener(scanReports);
    ui->pump();
    EXPECT_EQ(screen.tableBlueTooth()->numberOfSections(), 1) << "only the service rows";
    EXPECT_EQ(rightButton(screen), "");
    auto service = f.cell(*screen.tableBlueTooth(), 0, 1);
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(ui->tap(service->switchEnable));
    EXPECT_TRUE(TovikConfig::get()->blueToothLe());
    EXPECT_EQ(screen.tableBlueTooth()->numberOfSections(), 2);
    // The title offers a scan, not a cancel, although the scan begun on opening was not waited
    // out: it comes from the switch and not from a scan report.
    EXPECT_EQ(rightButton(screen), SystemHelper::localize("label_scan"));

    // Bluetooth switched off: the alert says so.
    central->setState(kit::bluetooth::CentralStatePoweredOff);
    EXPECT_TRUE(until([&] { return shownAlert() == SystemHelper::localize("bluetooth_off"); }));
    // Dismissed before the next state, so that the alert read next is the new one.
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_dismiss")));

    // No Bluetooth LE at all: the option goes off and stays off.
    central->setState(kit::bluetooth::CentralStateUnsupported);
    EXPECT_TRUE(until([&] { return shownAlert() == SystemHelper::localize("bluetoohle_not_supported"); }));
    EXPECT_EQ(screen.labelTableHeader()->text, SystemHelper::localize("bluetoohle_not_supported"));
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_dismiss")));
    EXPECT_FALSE(TovikConfig::get()->blueToothLe());
    // Fetched again, since the table may have rebuilt its cells when the option changed. The tap
    // must still land: the switch stays usable and the refusal comes after it.
    service = f.cell(*screen.tableBlueTooth(), 0, 1);
    ASSERT_TRUE(ui->tap(service->switchEnable));
    EXPECT_FALSE(TovikConfig::get()->blueToothLe()) << "the switch snaps back";
    EXPECT_FALSE(f.cell(*screen.tableBlueTooth(), 0, 1)->switchEnable->isOn());
}

TEST_F(BlueToothScreensTest, DetailsConnectAtOnceShowTheButtonAndRecordItAsActive) {
    const auto a = button("TOVIK BUTTON", 1);
    DetailsFixture f(*ui, BlueToothDetailsViewController::initWithPeripheral(a));
    auto& details = *f.screen;
    // Checked with no wait in between: opening the details asks for the connection itself, once,
    // as long as no button is recorded as active.
    EXPECT_EQ(central->connects(), std::vector<std::string>{a->identifier()}) << "no button was active";
    ASSERT_TRUE(until([&] { return BlueToothLE::isPeripheralConnected(a); }));
    // The layer knows of the connection before the screen has necessarily heard the report, so the
    // header is read only after this second wait.
    ASSERT_TRUE(until([&] { return !details.isConnecting(); }));
    EXPECT_EQ(details.headerText(), SystemHelper::localize("label_connected"));
    EXPECT_EQ(TovikConfig::get()->getActiveBlueToothPeripheral(), BlueToothLE::UUIDStringFromPeripheral(a));
    EXPECT_EQ(rightButton(details), SystemHelper::localize("button_disconnect"));
    Tovik::getBlueToothLe()->getActiveEntry()->setBatteryLevel(85);
    details.refreshDetails();
    ASSERT_EQ(details.arrayDetails().size(), 4u);
    EXPECT_EQ(details.arrayDetails()[0], "TOVIK BUTTON");
    // The strength comes from the -60 in the button's specification, by way of the central; the
    // details were given the bare peripheral.
    EXPECT_EQ(details.arrayDetails()[2], "-60 dBm");
    EXPECT_EQ(details.arrayDetails()[3], "85%");
    ui->saveScreen("settings_bluetooth_details");
    // Zero counts as an unknown level: the row is left out, not shown as 0%, and four rows become
    // three.
    Tovik::getBlueToothLe()->getActiveEntry()->setBatteryLevel(0);
    details.refreshDetails();
    EXPECT_EQ(details.arrayDetails().size(), 3u) << "no battery level";

    ASSERT_TRUE(ui->tapBarButton(f.navigation, SystemHelper::localize("button_disconnect")));
    ASSERT_TRUE(until([&] { return details.headerText() == SystemHelper::localize("label_disconnected"); }));
    // Disconnecting by hand also clears the active record, the condition under which details
    // connect on opening.
    EXPECT_EQ(TovikConfig::get()->getActiveBlueToothPeripheral(), "");
    EXPECT_EQ(details.arrayDetails().size(), 2u);
    EXPECT_EQ(rightButton(details), SystemHelper::localize("button_connect"));
}

// The events name no button: another one connecting while these details show must
// not be recorded under the shown one.
TEST_F(BlueToothScreensTest, DetailsIgnoreAnotherButtonConnecting) {
    const auto a = button("TOVIK BUTTON", 1), b = button("TOVIK BUTTON 2", 2);
    const auto heard = std::make_shared<BlueToothReportsHeard>(BLE_EVENT_CONNECTED);
    Tovik::getClient()->addListener(heard);
    Tovik::getBlueToothLe()->connectPeripheral(b);
    // b's connecting and connected reports, which name no button, have reached the
    // listeners before a's details open.
    ASSERT_TRUE(until([&] { return BlueToothLE::isPeripheralConnected(b) && heard->count > 0; }));
    Tovik::getClient()->removeListener(heard);
    // The central's record already holds the connect to b, so the test compares its length before
    // and after and does not expect it to be empty.
    const auto before = central->connects().size();
    DetailsFixture f(*ui, BlueToothDetailsViewController::initWithPeripheral(a));
    EXPECT_EQ(central->connects().size(), before) << "another button is active: no connect on opening";
    EXPECT_EQ(f.screen->headerText(), SystemHelper::localize("label_disconnected"));
    // With b's identifier gone, nothing on record marks another button as active, so the details
    // cannot lean on that when b's next report comes.
    TovikConfig::get()->setActiveBlueToothPeripheral("");
    // The hub reconnects b meanwhile.
    Tovik::getBlueToothLe()->disconnectPeripheral(b);
    // Without this wait the check for the new connection could be met by the old one.
    ASSERT_TRUE(until([&] { return !BlueToothLE::isPeripheralConnected(b); }));
    Tovik::getBlueToothLe()->connectPeripheral(b);
    ASSERT_TRUE(until([&] { return BlueToothLE::isPeripheralConnected(b); }));
    // The two checks below expect something not to happen and would pass too early; this second
    // lets b's reports reach the screen first.
    ui->advance(1);
    EXPECT_NE(TovikConfig::get()->getActiveBlueToothPeripheral(), BlueToothLE::UUIDStringFromPeripheral(a));
    EXPECT_NE(f.screen->headerText(), SystemHelper::localize("label_connected"));
}

}  // namespace
}  // namespace tovik
