/*
 * Turns media keys, the magic tap and the volume keys into talk and step calls on a target. Which
 * keys get through depends on the remote control setting, on the name of the audio output route
 * and, on the responder path, on an active contact. The tests script the route and the contact
 * through callbacks, press keys on the shared command center or call the talk object directly, and
 * compare the recorded calls.
 */
#include "app/RemoteControlTalk.h"
#include "config/TovikConfig.h"
#include "kit/clock/Clock.h"
#include "kit/remote/RemoteCommandCenter.h"
#include "kit/runloop/RunLoop.h"
#include "ptt/BleDeviceEntry.h"
#include "support/ManualClockTest.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using Command = kit::RemoteCommandCenter::Command;

// Writes the source behind the verb, so "down rc play" and "down volume button" stay apart
// although both come through onPttDown.
class RecordingTarget : public RemoteControlTarget {
public:
    void onPttDown(const std::string& source) override { calls.push_back("down " + source); }
    void onPttUp(const std::string& source) override { calls.push_back("up " + source); }
    void onPttToggle(const std::string& source) override { calls.push_back("toggle " + source); }
    void remoteControlNext() override { calls.push_back("next"); }
    void remoteControlPrevious() override { calls.push_back("previous"); }
    std::vector<std::string> calls;
};

// The keys with a scripted output route and active contact.
class RemoteKeys : public test::ManualClockTest {
protected:
    void SetUp() override {
        test::ManualClockTest::SetUp();
        talk->startRemoteControlEvents(true);
    }
    // The name is set before the change is reported, because the talk object asks for it through
    // its callback.
    void routeTo(std::string name) {
        route = std::move(name);
        talk->onAudioRouteChanged();
    }
    // Clears the earlier calls and runs the loop until idle before reading, so calls that are
    // queued are included. The result is a copy and outlives the next press.
    std::vector<std::string> press(Command command) {
        target->calls.clear();
        kit::RemoteCommandCenter::shared().press(command);
        kit::RunLoop::main()->runUntilIdle();
        return target->calls;
    }

    std::shared_ptr<RecordingTarget> target = std::make_shared<RecordingTarget>();
    std::string route;
    bool activeContact = true;
    int touches = 0;
    // Declared last because it takes the target, and its callbacks read the members above at the
    // time of each call. A test therefore changes the route or the contact by a plain assignment.
    std::shared_ptr<RemoteControlTalk> talk = std::make_shared<RemoteControlTalk>(
        target, [this] { return route; }, [this] { return activeContact; }, [this] { ++touches; });
};

using Calls = std::vector<std::string>;

TEST_F(RemoteKeys, EachKeyWithTheSwitchAndTheRoute) {
    // Play, pause and stop need a route from the allowed list and do nothing on "Speaker". Toggle,
    // next and previous work on both routes. With the setting off no key gets through.
    const struct {
        Command command;
        Calls allowedRoute;
        Calls speaker;
    } cases[] = {
        {Command::Play, {"down rc play"}, {}},
        {Command::Pause, {"up rc pause"}, {}},
        {Command::Stop, {"up rc stop"}, {}},
        {Command::TogglePlayPause, {"toggle rc playpause"}, {"toggle rc playpause"}},
        {Command::Next, {"next"}, {"next"}},
        {Command::Previous, {"previous"}, {"previous"}},
    };
    for (const bool enabled : {false, true}) {
        TovikConfig::get()->setRemoteControlEnabled(enabled);
        for (const auto& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.command) + (enabled ? 10 : 0));
            // Written in another case than the listed "DellKing PTT Mic": the comparison of route
            // names ignores case.
            routeTo("dellking ptt MIC");
            EXPECT_EQ(press(c.command), enabled ? c.allowedRoute : Calls{});
            routeTo("Speaker");
            EXPECT_EQ(press(c.command), enabled ? c.speaker : Calls{});
        }
    }
}

// Of the first three events just the play command passes; one has a different event type and one
// an unknown subtype, 99. Without an active contact even the next key, which needs no special
// route, is dropped.
TEST_F(RemoteKeys, TheResponderPathAlsoNeedsAnActiveContact) {
    TovikConfig::get()->setRemoteControlEnabled(true);
    routeTo("DellKing PTT Mic");
    talk->remoteControlReceivedWithEvent({kit::RemoteControlEvent::kTypeRemoteControl, kit::RemoteControlEvent::Play});
    talk->remoteControlReceivedWithEvent({1, kit::RemoteControlEvent::Pause});
    talk->remoteControlReceivedWithEvent({kit::RemoteControlEvent::kTypeRemoteControl, 99});
    EXPECT_EQ(target->calls, Calls{"down rc play"});
    activeContact = false;
    talk->remoteControlReceivedWithEvent({kit::RemoteControlEvent::kTypeRemoteControl, kit::RemoteControlEvent::NextTrack});
    EXPECT_EQ(target->calls.size(), 1u);
}

// The tap works with the remote control setting off. The first volume press comes while the button
// map is off and leaves no call, so three calls remain from four inputs.
TEST_F(RemoteKeys, TheMagicTapAlwaysTogglesAndTheVolumeKeysFollowTheirSetting) {
    TovikConfig::get()->setRemoteControlEnabled(false);
    EXPECT_TRUE(talk->accessibilityPerformMagicTap());
    TovikConfig::get()->setPttButtonMap(false);
    talk->onPttDownVB();
    TovikConfig::get()->setPttButtonMap(true);
    talk->onPttDownVB();
    talk->onPttUpVB();
    EXPECT_EQ(target->calls, (Calls{"toggle accessibilityPerformMagicTap", "down volume button", "up volume down key"}));
}

// A name counts as new by exact comparison, so "Car Kit" and "car kit" are both kept and the name
// already listed is not repeated. The route is matched without regard to case, which lets "CAR
// KIT" through, and an empty route is not allowed.
TEST_F(RemoteKeys, TheAllowedListGrowsByNewNamesOnly) {
    talk->updateBluetoothRemoteControlAllowedList(
        {BlueToothAllowedRcEntry("DellKing PTT Mic"), BlueToothAllowedRcEntry("Car Kit"), BlueToothAllowedRcEntry("car kit")});
    EXPECT_EQ(talk->allowedDevices(), (std::vector<std::string>{"DellKing PTT Mic", "Car Kit", "car kit"}));
    TovikConfig::get()->setRemoteControlEnabled(true);
    routeTo("CAR KIT");
    EXPECT_EQ(press(Command::Play), Calls{"down rc play"});
    routeTo("");
    EXPECT_FALSE(talk->allowedRemoteControlDevice());
}

TEST_F(RemoteKeys, OnlyANewRouteTakesTheKeysAgainAndTheAudioIsTouchedAfterADelay) {
    // With the keys working the talk button the audio session is not shared, so it is touched.
    TovikConfig::get()->setRemoteControlEnabled(true);
    // Gives the keys up, so that a later true can only come from the route change taking them
    // again.
    talk->stopRemoteControlEvents();
    EXPECT_FALSE(talk->remoteControlEvents());
    routeTo("");
    EXPECT_FALSE(talk->remoteControlEvents()) << "no name and the empty name are the same route";
    routeTo("Headset");
    EXPECT_TRUE(talk->remoteControlEvents());
    // Counted from here because earlier route changes may have touched the audio already; the
    // check asks for more touches, not for an exact number.
    const int before = touches;
    advanceAndPump(RemoteControlTalk::kTouchAudioDelaySeconds);
    EXPECT_GT(touches, before);
    EXPECT_EQ(talk->currentOutputRoute(), "Headset");
}

}  // namespace
}  // namespace tovik
