/*
 * Follows a Bluetooth button through the client, with a fake central below it and a recording
 * controller hub above. Values passed to blueToothLE() become presses, releases, toggles, commands
 * or screen events, depending on the connected button's name and the lock setting. In the other
 * direction, the manager's connection events travel through the command thread to the listeners.
 * The work is spread over the main loop, the command thread and the controller's queue, so the
 * helpers pump, settle or poll before a result is read. The chosen button lives in the
 * configuration and decides which peripheral is connected again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/Command.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/bluetooth/FakeCentral.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "ptt/BlueToothLE.h"
#include "signin/AccountManager.h"
#include "support/Eventually.h"
#include "support/ManualClockTest.h"
#include "support/Recorder.h"
#include "support/RecordingPttHub.h"
#include "support/StoredAccount.h"
#include "support/ClientQueue.h"

namespace tovik {
namespace {

using kit::bluetooth::BleError;
using kit::bluetooth::FakeCentral;
using Strings = std::vector<std::string>;

// Serves both as the identity of the fake peripherals and as the chosen button. The central can
// look it up, unlike the "button-7" used by one scan test.
constexpr const char* kChosen = "11111111-2222-3333-4444-555555555555";

// The screens' view: "ble N", "visual N", "toast N subject".
struct ScreenEvents : EventListener {
    // All kinds go into one recorder as text, so a test can compare the order across kinds; events
    // of other kinds are ignored.
    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (const auto* ble = dynamic_cast<const BlueToothLeEvent*>(event.get())) {
            seen.add("ble " + std::to_string(ble->bluetoothLeEventType()));
        } else if (const auto* visual = dynamic_cast<const VisualEvent*>(event.get())) {
            seen.add("visual " + std::to_string(visual->visualType()));
        } else if (const auto* toast = dynamic_cast<const ToastEvent*>(event.get())) {
            seen.add("toast " + std::to_string(toast->toastType()) + " " + toast->subject());
        }
    }
    test::Recorder<std::string> seen;
};

class TovikClientBleTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        test::activateStoredAccount(std::make_shared<AccountEntry>("me", "", false));
        for (int id : {InternalCommandId::GET_BLUETOOTHLE_PERIPHERAL_LIST, InternalCommandId::MESSAGE_REPEAT_LAST}) {
            // Records the command's number in place of any real work. The recorder is captured by
            // value, so the handler does not depend on the fixture.
            hub_->commandDispatchTable().add(
                id, [commands = commands_, id](TovikClient&, const CommandValue&) {
                    commands->add(std::to_string(id));
                });
        }
        hub_->addListener(screens_);
        bob_->setStatus(ContactStatusOnline);
        news_->setStatus(ContactStatusOnline);
        for (const auto& contact : {std::shared_ptr<Contact>(bob_), std::shared_ptr<Contact>(news_)}) {
            // The contacts go into two lists: the client's own, and the one of the controller's
            // hub, without which a press would be refused.
            hub_->getContactList()->add(contact);
            ptt_->list(contact);
        }
        // The setting has to be on before the call below, as the call reads it to decide between
        // starting and idling; the manager is fetched only afterwards.
        TovikConfig::get()->setBlueToothLe(true);
        hub_->startStopBlueToothLe();
        manager_ = hub_->getBlueToothLe();
        pump();
    }
    static void pump() { kit::RunLoop::main()->runUntilIdle(); }
    // Pumps until the condition holds. Another thread's block for the main queue
    // may be on its way while the loop looks idle, and a block queued behind it
    // waits with it.
    static bool pumpUntil(const std::function<bool()>& done) {
        return test::eventually([&] {
            pump();
            return done();
        });
    }
    // The disconnections the screens heard, each after the reconnection it asked for.
    std::size_t disconnectionsHeard() const {
        // "ble 3" is the disconnection event; the copy is taken once so that both iterators belong
        // to the same vector.
        const auto seen = screens_->seen.values();
        return std::size_t(std::count(seen.begin(), seen.end(), "ble 3"));
    }
    // The screens' events once the command thread relayed the expected count.
    Strings screens(std::size_t count) {
        test::eventually([&] {
            pump();
            return screens_->seen.values().size() >= count;
        });
        // Returns everything seen and not just the expected number, so an extra event shows up as
        // a mismatch in the caller.
        return screens_->seen.values();
    }
    // Every button gets the same identity, with service FFE0 and characteristic FFE1; only the
    // name varies, and the name selects the button family. The wait ends as soon as anything is
    // connected, so a caller must first disconnect the previous button, or it would return too
    // early.
    void connectButton(const std::string& name) {
        FakeCentral::PeripheralSpec spec{name, kChosen, {{"ffe0", {{"ffe1"}}}}, -50};
        manager_->connectPeripheral(central_->addPeripheral(spec));
        pumpUntil([&] { return manager_->getConnectedPeripheral() != nullptr; });
    }
    void select(const std::shared_ptr<Contact>& contact) {
        // Selects through the client, which passes the selection on to the controller; settling
        // makes sure it has arrived before a button state follows.
        hub_->setActiveContact(contact);
        test::settlePtt();
    }
    // A new recording controller hub, with the contacts listed.
    std::shared_ptr<test::RecordingPttHub> freshPtt() {
        // Lets a case start with an empty call list. The fixture's ptt_ still points to the first
        // hub, so such a case must read the returned one.
        auto ptt = test::RecordingPttHub::install();
        ptt->list(bob_);
        ptt->list(news_);
        return ptt;
    }

    // Installed while the fixture is built, before SetUp has the client start Bluetooth, so that
    // the manager works on the fake.
    const std::shared_ptr<FakeCentral> central_ = FakeCentral::install();
    const std::shared_ptr<test::RecordingPttHub> ptt_ = test::RecordingPttHub::install();
    const std::shared_ptr<TovikClient>& hub_ = Tovik::getClient();
    std::shared_ptr<BlueToothLE> manager_;
    const std::shared_ptr<ScreenEvents> screens_ = std::make_shared<ScreenEvents>();
    // Shared with the command thread, which may outlive a test case's fixture.
    const std::shared_ptr<test::Recorder<std::string>> commands_ = std::make_shared<test::Recorder<std::string>>();
    const std::shared_ptr<User> bob_ = User::initWithName("bob");
    const std::shared_ptr<Channel> news_ = Channel::initWithName("news");
};

// Starting again must return the same manager and must not download the button list again.
// Switching the setting off empties the device list and drops the connection but keeps the manager
// for the next start.
TEST_F(TovikClientBleTest, TheManagerIsMadeOnceAndTheSettingOffIdlesIt) {
    ASSERT_TRUE(manager_);
    EXPECT_TRUE(test::eventually([&] { return commands_->values() == Strings{"89"}; })) << "the list download";
    hub_->startStopBlueToothLe();
    EXPECT_EQ(hub_->getBlueToothLe(), manager_);
    connectButton("Tovik Button");
    manager_->stopScan();  // reports the discovered known buttons
    // Makes the later check for an empty list mean something: there has to be a device to clear.
    ASSERT_FALSE(hub_->getBlueToothDevices().empty());
    TovikConfig::get()->setBlueToothLe(false);
    hub_->startStopBlueToothLe();
    pump();
    EXPECT_TRUE(hub_->getBlueToothDevices().empty());
    EXPECT_FALSE(manager_->getConnectedPeripheral());
    TovikConfig::get()->setBlueToothLe(true);
    hub_->startStopBlueToothLe();
    EXPECT_EQ(hub_->getBlueToothLe(), manager_);
    EXPECT_EQ(commands_->values(), Strings{"89"}) << "downloaded once per process";
    EXPECT_TRUE(hub_->blueToothLeSupported());
    central_->setState(kit::bluetooth::CentralStateUnsupported);
    EXPECT_TRUE(pumpUntil([&] { return !hub_->blueToothLeSupported(); }));
}

TEST_F(TovikClientBleTest, EveryEventReachesTheScreensThroughTheCommandThreadInOrder) {
    connectButton("Tovik Button");
    // 42 is a code that asks for no reconnection, so the disconnection remains the last event.
    central_->drop(manager_->getConnectedPeripheral(), 42);
    pump();
    // connecting, connected, signal strength, discovered (on the drop), disconnected
    const auto seen = screens(5);
    EXPECT_EQ(seen, (Strings{"ble 6", "ble 7", "ble 4", "ble 9", "ble 3"}));
    // The dropped button stays in the discovered list, once.
    EXPECT_EQ(hub_->getBlueToothDevices().size(), 1u);
}

TEST_F(TovikClientBleTest, TheChosenButtonReconnectsAfterATimeoutOrItsOwnDrop) {
    TovikConfig::get()->setActiveBlueToothPeripheral(kChosen);
    connectButton("Tovik Button");
    const auto peripheral = manager_->getConnectedPeripheral();
    struct Case {
        std::optional<int> code;  // none: a local disconnection
        bool reconnects;
    };
    // Only the timeout and the peripheral's own disconnection bring the chosen button back. An
    // unrelated code and a disconnection asked for locally leave it disconnected.
    for (const Case c : {Case{BleError::kConnectionTimeout, true}, Case{BleError::kPeripheralDisconnected, true},
                         Case{42, false}, Case{std::nullopt, false}}) {
        SCOPED_TRACE(c.code.value_or(-1));
        // Connections add up over the cases, so each case compares the growth from here and not
        // the total.
        const auto before = central_->connects().size();
        const auto heard = disconnectionsHeard();
        if (c.code) {
            central_->drop(peripheral, *c.code);
        } else {
            manager_->disconnectActivePeripheral();
        }
        // The screens hear of a disconnection after the reconnection was requested, so once it is
        // heard the number of connections can be compared, even where none is expected.
        ASSERT_TRUE(pumpUntil([&] { return disconnectionsHeard() > heard; }));
        EXPECT_EQ(central_->connects().size() - before, c.reconnects ? 1u : 0u);
        // Where no automatic reconnection follows, connects by hand, as the next case needs a
        // connected button to lose.
        if (!c.reconnects) manager_->connectPeripheral(peripheral);
        ASSERT_TRUE(pumpUntil([&] { return manager_->getConnectedPeripheral() == peripheral; }));
    }
}

TEST_F(TovikClientBleTest, PowerOnConnectsTheChosenButtonAndScansOnlyWithAnEmptyList) {
    const auto peripheral = central_->addPeripheral({"Tovik Button", kChosen, {{"ffe0", {{"ffe1"}}}}, -50});
    central_->setState(kit::bluetooth::CentralStatePoweredOn);
    pump();
    EXPECT_EQ(central_->scansStarted(), 1) << "no discovered devices yet";
    central_->advertise(peripheral);
    advanceAndPump(10);
    // The find from the ended scan is listed, but with no chosen button nothing is connected.
    EXPECT_EQ(hub_->getBlueToothDevices().size(), 1u);
    EXPECT_EQ(central_->connects(), Strings{}) << "no chosen button";
    TovikConfig::get()->setActiveBlueToothPeripheral(kChosen);
    // Power goes off and on again to get a second power-on. Now there is a chosen button and a
    // non-empty list, so it connects and starts no scan: the scan count stays at 1.
    central_->setState(kit::bluetooth::CentralStatePoweredOff);
    central_->setState(kit::bluetooth::CentralStatePoweredOn);
    pump();
    EXPECT_EQ(central_->connects(), Strings{kChosen});
    EXPECT_EQ(central_->scansStarted(), 1) << "the list holds a button";
}

TEST_F(TovikClientBleTest, AScanThatEndsWithoutTheChosenButtonTriesTheDiscoveredListOnce) {
    // An identity the central cannot retrieve, seen by the scan.
    TovikConfig::get()->setActiveBlueToothPeripheral("button-7");
    const auto peripheral = central_->addPeripheral({"Tovik Button", "button-7", {{"ffe0", {{"ffe1"}}}}, -50});
    hub_->blueToothScan();
    central_->advertise(peripheral);
    // The scan ends within these ten seconds. The chosen button is not connected by then, so the
    // client looks for it among the discovered devices and connects it.
    advanceAndPump(10);
    EXPECT_EQ(central_->connects(), Strings{"button-7"});
    // A local disconnection triggers no reconnection, so a second connection could only come from
    // the scan that follows; the count must stay at 1.
    manager_->disconnectActivePeripheral();
    pump();
    hub_->blueToothScan();
    central_->advertise(peripheral);
    advanceAndPump(10);
    EXPECT_EQ(central_->connects().size(), 1u) << "once per process, until a power-on";
}

// The same number can mean different things by button name: 2 presses on a "Smart Key" but is the
// call alert on an "Allcom Control". Under the lock, {1, 0, 1} reads as toggle on, ignored, toggle
// off, which gives "start bob", "end"; without the third value the message goes on. Characters
// count as well as numbers, so '1' and '0' act like 1 and 0.
TEST_F(TovikClientBleTest, ButtonStatesByFamilyAndLock) {
    select(bob_);
    struct Case {
        const char* name;
        const char* button;  // the connected button's name
        bool lock;
        std::vector<int> states;
        Strings calls;  // the controller's after 1 s
    };
    const Case cases[] = {
        {"press and release", "Tovik Button", false, {1, 0}, {"start bob", "end"}},
        {"the characters '1' and '0'", "Tovik Button", false, {'1', '0'}, {"start bob", "end"}},
        {"under the lock a press toggles, a release is ignored", "Tovik Button", true, {1, 0}, {"start bob"}},
        {"... and the next press toggles off", "Tovik Button", true, {1, 0, 1}, {"start bob", "end"}},
        {"11 toggles without the lock", "Tovik Button", false, {11}, {"start bob"}},
        {"2 presses other buttons, with no release", "Smart Key", false, {2}, {"start bob"}},
        {"2 on an Allcom is the call alert", "Allcom Control", false, {2}, {}},
        {"'2' presses other buttons", "Tovik Button", false, {'2'}, {"start bob"}},
        {"'2' on a Milicom repeats", "Milicom PTT Button", false, {'2'}, {}},
        {"4 on an ASB repeats", "ASB 1", false, {4}, {}},
        {"5 on an ASB does nothing", "ASB 1", false, {5}, {}},
        {"others do nothing", "Tovik Button", false, {3, -1, 51, 200}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TovikConfig::get()->setPttButtonLock(c.lock);
        connectButton(c.button);
        // Installed after the connection and before the first state, so it records the calls of
        // this case only. The controller keeps bob selected, and he is listed in the new hub
        // again.
        const auto ptt = freshPtt();
        for (int state : c.states) {
            hub_->blueToothLE(*manager_, state);
            test::settlePtt();
        }
        // One second is longer than the 0.2 s release delay, so a released message has its "end"
        // by now, and a missing "end" means the input is still down.
        kit::Clock::advance(1);
        test::settlePtt();
        EXPECT_EQ(ptt->calls(), c.calls);
        // The input up again for the next case.
        PTTController::instance().pttUp("test", nullptr);
        test::settlePtt();
        kit::Clock::advance(1);
        test::settlePtt();
        // Without this the next connectButton() would find this case's button still connected and
        // return at once.
        manager_->disconnectActivePeripheral();
        pump();
    }
    EXPECT_TRUE(test::eventually([&] {
        const auto values = commands_->values();
        // Counted over all cases: '2' on the Milicom and 4 on the ASB give one repeat each. The
        // commands run on their own thread, hence the wait.
        return std::count(values.begin(), values.end(), "27") == 2;
    })) << "the Milicom and the ASB repeats";
}

// The client is offline, so the logged "can't send" line is the sign that an alert was attempted.
// It must appear for bob and not for the channel, and the toast must name bob once.
TEST_F(TovikClientBleTest, TheCallAlertGoesOnlyToUsers) {
    connectButton("APTT Radio");
    for (const auto& active : {std::shared_ptr<Contact>(news_), std::shared_ptr<Contact>(bob_)}) {
        select(active);
        kit::log::Capture capture;
        hub_->blueToothLE(*manager_, 2);
        // The alert goes out on the client queue; offline it waits for a resend.
        ASSERT_TRUE(test::clientQueueDrained(*hub_));
        EXPECT_EQ(capture.contains("can't send while not online"), active == bob_);
    }
    const auto seen = screens(1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "toast 28 " + bob_->displayName()), 1);
    EXPECT_TRUE(ptt_->calls().empty()) << "the call key does not talk";
}

// State 5 stores the active contact as a link, and state 4 selects the linked contact and then
// presses. bob is selected in between, so that the jump back to the channel is visible.
TEST_F(TovikClientBleTest, TheContactLinkIsStoredAndJumpedTo) {
    connectButton("Allcom Control");
    select(news_);
    hub_->blueToothLE(*manager_, 5);
    EXPECT_EQ(TovikConfig::get()->getPttContactLink(), (nlohmann::json{{"name", "news"}, {"type", 1}}));
    select(bob_);
    hub_->blueToothLE(*manager_, 4);
    test::settlePtt();
    EXPECT_EQ(hub_->activeContact(), news_);
    EXPECT_EQ(ptt_->calls(), Strings{"start news"});

    // A link to a contact no longer listed still presses, to the current contact.
    PTTController::instance().pttUp("test", nullptr);
    test::settlePtt();
    // Lets the release delay pass, which accounts for the "end" between the two starts in the
    // final list.
    kit::Clock::advance(1);
    test::settlePtt();
    // No listed contact has this name, so there is no jump, and the press goes to "news", still
    // active from the first jump.
    TovikConfig::get()->setPttContactLink({{"name", "gone"}, {"type", 0}});
    hub_->blueToothLE(*manager_, 4);
    test::settlePtt();
    EXPECT_EQ(ptt_->calls(), (Strings{"start news", "end", "start news"}));
}

// With nobody selected, state 5 stores an empty link. Unlike a link to a contact that is no longer
// listed, an empty one makes state 4 do nothing, so the controller hub records neither a start nor
// an error.
TEST_F(TovikClientBleTest, WithoutAnActiveContactTheStoredLinkIsEmptyAndJumpsNowhere) {
    manager_->disconnectActivePeripheral();
    connectButton("APTT");
    hub_->blueToothLE(*manager_, 5);
    EXPECT_FALSE(TovikConfig::get()->getPttContactLink()) << "an empty link";
    hub_->blueToothLE(*manager_, 4);
    test::settlePtt();
    EXPECT_TRUE(ptt_->calls().empty()) << "no press at all";
}

// State 8 gives visual event 7 and state 16 gives 6, with no button connected by this test; the
// status bar change gives 8. The comparison also fixes their order.
TEST_F(TovikClientBleTest, PreviousAndNextRecentsAndTheStatusBar) {
    hub_->blueToothLE(*manager_, 8);
    hub_->blueToothLE(*manager_, 16);
    hub_->didChangeStatusBarFrame();
    EXPECT_EQ(screens(3), (Strings{"visual 7", "visual 6", "visual 8"}));
}

}  // namespace
}  // namespace tovik
