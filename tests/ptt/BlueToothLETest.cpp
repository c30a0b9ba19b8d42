#include <gtest/gtest.h>

#include "foundation/SystemHelper.h"
#include "kit/bluetooth/FakeCentral.h"
#include "kit/log/Log.h"
#include "ptt/BlueToothLE.h"
#include "support/ManualClockTest.h"

#include <string>
#include <thread>
#include <vector>

namespace tovik {
namespace {

using kit::bluetooth::BleError;
using kit::bluetooth::FakeCentral;
using Spec = FakeCentral::PeripheralSpec;
using Strings = std::vector<std::string>;

// Records what the manager reports: "event N", "button N", "found A,B".
struct RecordingBleDelegate : BlueToothLEDelegate {
    // The pointer form of any_cast gives null on a type mismatch, so an event with an empty or
    // other payload stays a bare "event N". An int payload of 80 with event 5 becomes "event 5
    // 80", and a BleError with code 7 on event 9 becomes "event 9 error 7". The match is exact: a
    // payload of another integer type would add nothing.
    void blueToothLE(BlueToothLE&, int event, const std::any& data) override {
        reports.push_back("event " + std::to_string(event));
        if (const auto* value = std::any_cast<int>(&data)) reports.back() += " " + std::to_string(*value);
        if (const auto* error = std::any_cast<BleError>(&data)) reports.back() += " error " + std::to_string(error->code);
    }
    void blueToothLE(BlueToothLE&, int buttonState) override {
        reports.push_back("button " + std::to_string(buttonState));
    }
    // Joins the names in list order without spaces, so the expectations also fix the order of the
    // devices. An empty list would still leave a "found " entry, which lets a test tell an empty
    // report from no report.
    void blueToothLE(BlueToothLE&, const std::vector<std::shared_ptr<BlePeripheralDetails>>& devices) override {
        std::string names;
        for (const auto& device : devices) names += (names.empty() ? "" : ",") + device->peripheral()->name();
        reports.push_back("found " + names);
    }
    // Moves the reports out and leaves an empty list in one step.
    Strings take() { return std::exchange(reports, {}); }
    Strings reports;
};

// Describes a full button: its own characteristic, a battery level that can be read and can notify
// and starts at 80, and an alert characteristic that takes only writes without response. The
// signal strength is -60, the value later expected from RSSI().
Spec button(std::string name, std::string identifier, std::string service, std::string characteristic) {
    Spec spec{std::move(name), std::move(identifier), {}, -60};
    spec.gatt.push_back({std::move(service), {{std::move(characteristic)}}});
    spec.gatt.push_back({"180F", {{"2A19", kit::bluetooth::PropertyRead | kit::bluetooth::PropertyNotify, {80}}}});
    spec.gatt.push_back({"1802", {{"2A06", kit::bluetooth::PropertyWriteWithoutResponse}}});
    return spec;
}

constexpr const char* kId1 = "11111111-2222-3333-4444-555555555555";
constexpr const char* kId2 = "21111111-2222-3333-4444-555555555555";

// Gives each test a new fake, manager and delegate. GoogleTest builds a fixture object per test,
// so no known-device row or report carries over through these members.
class BlueToothLETest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        manager_->setDelegate(delegate_);
    }
    static void pump() { kit::RunLoop::main()->runUntilIdle(); }
    // Runs the whole connection through the loop and then throws its reports away, so what a test
    // takes next was caused by its own later steps.
    std::shared_ptr<kit::bluetooth::Peripheral> connect(Spec spec) {
        const auto peripheral = central_->addPeripheral(std::move(spec));
        manager_->connectPeripheral(peripheral);
        pump();
        delegate_->take();
        return peripheral;
    }
    // The button states the values report.
    Strings press(const std::shared_ptr<kit::bluetooth::Peripheral>& peripheral, const std::string& characteristic,
                  const std::vector<std::vector<uint8_t>>& values) {
        // Pumps after each value so that values are handled one at a time and in order. The result
        // can be shorter than the input, since some values cause no report.
        for (const auto& value : values) {
            EXPECT_TRUE(central_->notify(peripheral, characteristic, value));
            pump();
        }
        return delegate_->take();
    }

    // Members are initialised in declaration order, so the fake must stay above the manager: it
    // has to be installed before the manager is created.
    const std::shared_ptr<FakeCentral> central_ = FakeCentral::install();
    const std::shared_ptr<BlueToothLE> manager_ = BlueToothLE::create();
    const std::shared_ptr<RecordingBleDelegate> delegate_ = std::make_shared<RecordingBleDelegate>();
};

TEST_F(BlueToothLETest, AScanWhileOffOnlyReportsTheRefusal) {
    central_->setState(kit::bluetooth::CentralStatePoweredOff);
    pump();
    // The state change alone already causes this report. Taking it here shows that the identical
    // one below comes from the scan request.
    EXPECT_EQ(delegate_->take(), Strings{"event 0 4"});
    kit::log::Capture capture;
    manager_->findBLEPeripherals(10);
    // Goes one past the 10 asked for, so an end-of-scan timer started in spite of the refusal
    // would show up as "event 2".
    advanceAndPump(11);
    EXPECT_EQ(delegate_->take(), Strings{"event 0 4"});
    EXPECT_EQ(central_->scansStarted(), 0);
    EXPECT_TRUE(capture.contains("[BTLE] CoreBluetooth not correctly initialized !"));
    central_->setState(kit::bluetooth::CentralStateUnsupported);
    pump();
    EXPECT_FALSE(manager_->supported());
    manager_->stopScan();
    // The one report comes from the change to unsupported; a working stopScan would have added
    // "event 2" after it.
    EXPECT_EQ(delegate_->take(), Strings{"event 0 2"}) << "stopScan does nothing once unsupported";
}

// Timeline: scans start at 0 and 5, each for 10, and stopScan comes at 5. The stop gives one
// "event 2", then the timers give one each at 10 and 15. Neither the second scan nor the stop
// cancels a running timer.
TEST_F(BlueToothLETest, EachScanEndsByItsOwnTimer) {
    manager_->findBLEPeripherals(10);
    advanceAndPump(5);
    manager_->findBLEPeripherals(10);
    manager_->stopScan();
    // No pump comes after the second scan and the stop, so their events are reported inside the
    // calls themselves.
    EXPECT_EQ(delegate_->take(), (Strings{"event 1", "event 1", "event 2"}));
    advanceAndPump(5);
    EXPECT_EQ(delegate_->take(), Strings{"event 2"}) << "the first scan's timer";
    advanceAndPump(5);
    EXPECT_EQ(delegate_->take(), Strings{"event 2"});
    EXPECT_FALSE(central_->scanning());
}

TEST_F(BlueToothLETest, TheDiscoveredListHoldsEveryPeripheralAndReportsOnlyKnownOnes) {
    manager_->findBLEPeripherals(10);
    delegate_->take();
    const auto speaker = central_->addPeripheral({"Speaker", kId1, {}, -40});
    const auto battery = central_->addPeripheral({"Gauge", kId2, {}, -40});
    const auto tovik = central_->addPeripheral({"tovik button 2", "", {}, -40});
    central_->advertise(speaker, Strings{"1234"});
    pump();
    EXPECT_TRUE(delegate_->take().empty()) << "no report without a known peripheral, not an empty one";
    central_->advertise(battery, Strings{"180F"});
    pump();
    EXPECT_EQ(delegate_->take(), Strings{"found Gauge"}) << "an advertised Battery service lists it";
    // The second advertisement carries no services. It must update the existing element, not add
    // one, and must not wipe the services already stored.
    central_->advertise(battery);
    pump();
    delegate_->take();
    auto listed = manager_->discoveredPeripherals();
    // The speaker is in the list although it was never reported; it holds index 0 and the gauge
    // index 1.
    ASSERT_EQ(listed.size(), 2u);
    ASSERT_TRUE(listed[1]->arrayAdvertisedServices());
    EXPECT_EQ(listed[1]->arrayAdvertisedServices()->front().toString(), "180F") << "kept from the first advertisement";
    EXPECT_EQ(listed[1]->RSSI(), -40);
    central_->advertise(tovik);
    pump();
    // The report names the known peripherals found so far, not just the new one, and still leaves
    // the speaker out.
    EXPECT_EQ(delegate_->take(), Strings{"found Gauge,tovik button 2"});
    // Seen again with an identity and the same name: the name-only element is replaced.
    const auto again = central_->addPeripheral({"TOVIK BUTTON 2", "31111111-2222-3333-4444-555555555555", {}, -50});
    // The two names differ in case, so the match has to ignore it. The size stays 3 and the new
    // peripheral takes over index 2.
    central_->advertise(again);
    pump();
    listed = manager_->discoveredPeripherals();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[2]->peripheral(), again);
    const auto nameless = central_->addPeripheral({"", "", {}, -50});
    central_->advertise(nameless);
    pump();
    EXPECT_EQ(manager_->discoveredPeripherals().size(), 3u) << "no name and no identity: dropped";
}

TEST_F(BlueToothLETest, ValuesDecodeByFamilyAndMode) {
    // The cases named "Special One" and "VXi Parrott Button" below rely on these two entries,
    // which tie their services to a special and a push-and-hold mode.
    manager_->updateKnownPeripheralList(
        {std::make_shared<BleDeviceEntry>("Special One", *kit::bluetooth::BleUuid::fromString("abc0"),
                                          *kit::bluetooth::BleUuid::fromString("abc1"), BleButtonModeSpecial),
         std::make_shared<BleDeviceEntry>("VXi Parrott Button", *kit::bluetooth::BleUuid::fromString("bbb0"),
                                          *kit::bluetooth::BleUuid::fromString("bbb1"), BleButtonModePushAndHold)});
    // The reports are compared as one list for the whole run of values, because the decoding may
    // depend on the previous state and may skip values.
    struct Case {
        const char* name;
        const char* service;
        const char* characteristic;
        std::vector<std::vector<uint8_t>> values;
        Strings reported;
    };
    // An empty value counts as 1 for the Tovik row, and each iHere value gives 11 whatever it
    // holds. For Allcom, six values give two reports: the leading 0 and the repeated 1 add none,
    // and the last three together give a single "button 0". The VXi row ignores 2.
    const Case cases[] = {
        {"Tovik Button", "ffe0", "ffe1", {{1}, {0}, {}}, {"button 1", "button 0", "button 1"}},
        // Row 0 finds the service before row 1 is tried by name.
        {"iFound", "ffe0", "ffe1", {{5}}, {"button 5"}},
        {"iHere", "ffa0", "ffa8", {{0}, {7}, {}}, {"button 11", "button 11", "button 11"}},
        {"Special One", "abc0", "abc1", {{0}, {3}, {}}, {"button 11", "button 11"}},
        {"Allcom Control 1", "0000ace1-1212-efde-1523-785feabcd123", "0000beef-1212-efde-1523-785feabcd123",
         {{0}, {1}, {1}, {0x80}, {0xff}, {0}}, {"button 1", "button 0"}},
        {"VXi Parrott Button", "bbb0", "bbb1", {{0}, {1}, {2}}, {"button 0", "button 1"}},
        // Its button is the Battery Level: values are states, never a level.
        {"AWIRE PTT", "180F", "2A19", {{55}}, {"button 55"}},
    };
    for (const auto& c : cases) {
        // Adds the case name to any failure inside the loop, since all cases share the same
        // expectation lines.
        SCOPED_TRACE(c.name);
        Spec spec{c.name, kId1, {{c.service, {{c.characteristic}}}}, -60};
        const auto peripheral = connect(spec);
        EXPECT_EQ(press(peripheral, c.characteristic, c.values), c.reported);
        // Matters most for the AWIRE row: its 55 arrives on the battery characteristic, yet the
        // level must stay 0.
        EXPECT_EQ(manager_->getActiveEntry()->batteryLevel(), 0);
        // Each case reuses the same identifier, so the active peripheral is let go and its reports
        // dropped before the next one connects.
        manager_->disconnectActivePeripheral();
        pump();
        delegate_->take();
    }
}

// The hub's reaction to a button may take locks of its own and reach the table
// from its command thread: it runs after the table's lock is released.
TEST_F(BlueToothLETest, AButtonStateIsReportedOutsideTheTablesLock) {
    // Replaces only the button overload. Declaring it hides the inherited overloads of the same
    // name, and the using-declaration makes them visible again.
    struct LockProbe : RecordingBleDelegate {
        explicit LockProbe(BlueToothLE& manager) : manager(manager) {}
        void blueToothLE(BlueToothLE&, int) override {
            // The lock is tried from a second thread because a try by the reporting thread could
            // not tell: a recursive mutex would let its owner in, and a plain one makes that
            // undefined. The join keeps the report open until the answer is stored, and the unlock
            // must happen on the thread that took the lock.
            std::thread other([&] {
                auto& lock = manager.knownDevices().lock();
                free = lock.try_lock();
                if (free) lock.unlock();
            });
            other.join();
            ++reported;
        }
        using RecordingBleDelegate::blueToothLE;
        BlueToothLE& manager;
        bool free = false;
        int reported = 0;
    };
    const auto probe = std::make_shared<LockProbe>(*manager_);
    manager_->setDelegate(probe);
    const auto peripheral = connect({"Allcom Control", kId1,
                                     {{"0000ace1-1212-efde-1523-785feabcd123", {{"0000beef-1212-efde-1523-785feabcd123"}}}},
                                     -60});
    EXPECT_TRUE(central_->notify(peripheral, "0000beef-1212-efde-1523-785feabcd123", {1}));
    pump();
    EXPECT_EQ(probe->reported, 1);
    EXPECT_TRUE(probe->free);
    // Index 11 is the table row this button matched, so a row inserted before it would shift the
    // number.
    EXPECT_EQ(manager_->knownDevices().rows()[11]->buttonState(), 1) << "stored under the lock";
}

TEST_F(BlueToothLETest, ConnectingSubscribesAndReadsOnlyTheActiveButtonsBattery) {
    kit::log::Capture capture;
    const auto peripheral = central_->addPeripheral(button("Tovik Button", kId1, "ffe0", "ffe1"));
    manager_->connectPeripheral(peripheral);
    pump();
    EXPECT_EQ(delegate_->take(), (Strings{"event 6", "event 7", "event 4", "event 5 80"}));
    // The battery characteristic offers notifications too, but only the button's own is
    // subscribed; the level of 80 comes from a read.
    EXPECT_EQ(central_->notifySubscriptions(), Strings{"FFE1"});
    EXPECT_EQ(manager_->getActiveEntry()->batteryLevel(), 80);
    EXPECT_EQ(manager_->getActiveEntry()->RSSI(), -60);
    EXPECT_TRUE(manager_->isUUIDConnected(kId1));
    ASSERT_EQ(central_->serviceFilters().size(), 1u);
    // One discovery asks for the button's own service plus battery and alert. The identifiers come
    // back in upper case although the spec gave "ffe0".
    EXPECT_EQ(central_->serviceFilters()[0], (Strings{"FFE0", "180F", "1802"}));
    EXPECT_EQ(manager_->knownDevices().rows().size(), 17u) << "a known button teaches no row";
    EXPECT_EQ(manager_->getButtonModeString(peripheral), SystemHelper::localize("text_push_hold"));

    // A level from another peripheral is not the shown one; a level 0 changes nothing.
    const auto other = central_->addPeripheral(button("Smart Key", kId2, "ffe0", "ffe1"));
    // This characteristic goes straight into the manager's callbacks, bypassing the fake, so no
    // pump is needed before the checks.
    auto level = std::make_shared<kit::bluetooth::Characteristic>(*kit::bluetooth::BleUuid::fromString("2a19"),
                                                                   kit::bluetooth::PropertyRead, nullptr);
    level->setValue({33});
    manager_->didUpdateValue(other, level, std::nullopt);
    level->setValue({0});
    manager_->didUpdateValue(peripheral, level, std::nullopt);
    EXPECT_EQ(manager_->getActiveEntry()->batteryLevel(), 80);
    manager_->didReadRSSI(other, -90, std::nullopt);
    EXPECT_EQ(manager_->getActiveEntry()->RSSI(), -60);
    EXPECT_TRUE(delegate_->take().empty());

    manager_->alertTovikButton();
    ASSERT_EQ(central_->writes().size(), 1u);
    EXPECT_EQ(central_->writes()[0].characteristic, "2A06");
    // The alert is the single byte 1, sent without response to match the only property that
    // characteristic offers.
    EXPECT_EQ(central_->writes()[0].data, std::vector<uint8_t>{1});
    EXPECT_FALSE(central_->writes()[0].withResponse);
    manager_->setCodaToTovikMode();
    EXPECT_EQ(central_->writes().size(), 1u) << "not a CODA button";
}

TEST_F(BlueToothLETest, ACodaButtonGetsItsModeCommandOncePerDiscovery) {
    Spec spec{"CODAWheel", kId1, {}, -60};
    spec.gatt.push_back({"89A8591D-BB19-485B-9F59-58492BC33E24", {{"894C8042-E841-461C-A5C9-5A73D25DB08E"}}});
    // Three characteristics share this service, so a command sent for each one found would show up
    // as three writes.
    spec.gatt.push_back({"2320AE58-8394-4652-95F7-0A872AC0958F",
                         {{"481DE929-8D4C-4D9E-A574-772A73E63977"}, {"1111"}, {"2222"}}});
    connect(spec);
    EXPECT_EQ(central_->serviceFilters().back().back(), "2320AE58-8394-4652-95F7-0A872AC0958F");
    ASSERT_EQ(central_->writes().size(), 1u);
    EXPECT_EQ(central_->writes()[0].characteristic, "481DE929-8D4C-4D9E-A574-772A73E63977");
    EXPECT_EQ(central_->writes()[0].data, (std::vector<uint8_t>{9, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(central_->writes()[0].withResponse);
    // The command's characteristic is also read back, and likewise only once.
    EXPECT_EQ(std::count(central_->reads().begin(), central_->reads().end(), "481DE929-8D4C-4D9E-A574-772A73E63977"),
              1);
}

TEST_F(BlueToothLETest, MissingServicesOrCharacteristicsSendNothing) {
    // Offers the button service alone, so the alert and battery services that the next calls look
    // for are absent.
    const auto peripheral = connect({"Tovik Button", kId1, {{"ffe0", {{"ffe1"}}}}, -60});
    kit::log::Capture capture;
    manager_->alertTovikButton();
    manager_->refreshPeripheralData();
    EXPECT_TRUE(central_->writes().empty());
    EXPECT_TRUE(capture.contains("[BTLE] Could not find service with UUID 0x1802 on peripheral with UUID " +
                                 std::string(kId1)));
}

TEST_F(BlueToothLETest, SavedPeripheralsAndDisconnections) {
    const auto peripheral = central_->addPeripheral(button("Tovik Button", kId1, "ffe0", "ffe1"));
    EXPECT_FALSE(manager_->connectSavedPeripheral(kId2)) << "unknown to the central";
    EXPECT_FALSE(manager_->connectSavedPeripheral("not-a-uuid"));
    // True means only that an attempt has started: the connection completes in the pump below, and
    // a second request before that returns false.
    EXPECT_TRUE(manager_->connectSavedPeripheral(kId1));
    EXPECT_FALSE(manager_->connectSavedPeripheral(kId1)) << "already under way";
    pump();
    EXPECT_TRUE(manager_->isUUIDConnected(kId1));
    delegate_->take();
    central_->drop(peripheral, BleError::kPeripheralDisconnected);
    pump();
    // Error 7 comes with the drop, and the button is then listed as found although no scan ran.
    EXPECT_EQ(delegate_->take(), (Strings{"event 9 error 7", "found Tovik Button"}));
    EXPECT_FALSE(manager_->getConnectedPeripheral());
    EXPECT_TRUE(manager_->connectSavedPeripheral(kId1)) << "forgotten at the drop";
    pump();
    delegate_->take();
    manager_->disconnectActivePeripheral();
    pump();
    // A local disconnection adds "event 8" first, and its "event 9" carries no error.
    EXPECT_EQ(delegate_->take(), (Strings{"event 8", "event 9", "found Tovik Button"}));
    central_->failNextConnect(BleError::kConnectionTimeout);
    manager_->connectPeripheral(peripheral);
    pump();
    // A failed attempt goes from "event 6" to "event 9" without "event 7" between them, and no
    // list follows.
    EXPECT_EQ(delegate_->take(), (Strings{"event 6", "event 9 error 6"}));
}

TEST_F(BlueToothLETest, AKensingtonButtonThatDropsReconnectsByNameWithoutEvent9) {
    const auto peripheral = central_->addPeripheral(button("Kensington Eureka C336", kId1, "ffe0", "ffe1"));
    manager_->connectPeripheral(peripheral);
    pump();
    delegate_->take();
    central_->drop(peripheral, BleError::kPeripheralDisconnected);
    pump();
    // Kept in a variable because both iterators must come from the same list; a second take would
    // return an empty one.
    const auto reports = delegate_->take();
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "event 9 error 7"), 0);
    // The same identifier twice: the test's own connection and the one the manager made after the
    // drop.
    EXPECT_EQ(central_->connects(), (Strings{kId1, kId1}));
    EXPECT_TRUE(manager_->isUUIDConnected(kId1));
    manager_->disconnectPeripheral(peripheral);
    pump();
    EXPECT_EQ(delegate_->take(), (Strings{"event 8", "event 9", "found Kensington Eureka C336"}));
    // Still two connects after the pump, so the automatic reconnection answers a drop but not a
    // requested disconnection.
    EXPECT_EQ(central_->connects().size(), 2u) << "a local disconnection stays";
}

TEST(BluetoothCentralStandIn, TheDefaultHasNoRadioAndTheFakeAnswersOnTheMainLoopLater) {
    // Removes any fake an earlier test left installed, so that make returns the default central.
    kit::bluetooth::Central::install(nullptr);
    // Logs callbacks in order and never clears the log, so each later expectation repeats the
    // earlier entries. The error code is added only when an error is present.
    struct Delegate : kit::bluetooth::CentralDelegate {
        void centralDidUpdateState(int state) override { calls.push_back("state " + std::to_string(state)); }
        void centralDidDiscover(const std::shared_ptr<kit::bluetooth::Peripheral>& p,
                                const kit::bluetooth::Advertisement&, int rssi) override {
            calls.push_back("found " + p->name() + " " + std::to_string(rssi));
        }
        void centralDidConnect(const std::shared_ptr<kit::bluetooth::Peripheral>& p) override {
            calls.push_back("connected " + p->name() + " " + std::to_string(p->state()));
        }
        void centralDidDisconnect(const std::shared_ptr<kit::bluetooth::Peripheral>& p,
                                  const std::optional<BleError>& error) override {
            calls.push_back("disconnected " + p->name() + (error ? " " + std::to_string(error->code) : ""));
        }
        void centralDidFailToConnect(const std::shared_ptr<kit::bluetooth::Peripheral>&,
                                     const std::optional<BleError>&) override {}
        Strings calls;
    };
    const auto delegate = std::make_shared<Delegate>();
    const auto none = kit::bluetooth::Central::make(delegate);
    EXPECT_EQ(none->state(), kit::bluetooth::CentralStatePoweredOff);
    EXPECT_TRUE(none->retrievePeripherals({kId1}).empty());

    const auto fake = FakeCentral::install();
    // With a fake installed, make returns that same object and the delegate receives its
    // callbacks.
    EXPECT_EQ(kit::bluetooth::Central::make(delegate), fake);
    const auto peripheral = fake->addPeripheral({"P", kId1, {}, -70});
    // Returns false and queues nothing, which is why "found P" appears only once below.
    EXPECT_FALSE(fake->advertise(peripheral)) << "not scanning";
    fake->scan();
    fake->advertise(peripheral);
    fake->connect(peripheral);
    // The drop comes before the loop has run, so the pending connection is never reported; only
    // the disconnection with code 6 is.
    fake->drop(peripheral, BleError::kConnectionTimeout);
    EXPECT_TRUE(delegate->calls.empty()) << "nothing inside the calls";
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(delegate->calls, (Strings{"found P -70", "disconnected P 6"})) << "a drop before the connection";
    fake->connect(peripheral);
    kit::RunLoop::main()->runUntilIdle();
    // Cancelling a finished connection reports a disconnection without an error, hence the last
    // entry has no number.
    fake->cancelConnection(peripheral);
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(delegate->calls, (Strings{"found P -70", "disconnected P 6", "connected P 2", "disconnected P"}));
    // Takes the fake out again so that later tests do not inherit it.
    kit::bluetooth::Central::install(nullptr);
}

}  // namespace
}  // namespace tovik
