// Where the sound goes after a route change.
#include "audio/AudioHelperEx.h"

#include "app/TovikAppDelegate.h"
#include "audio/AudioTestSupport.h"
#include "config/TovikConfig.h"
#include "hub/Tovik.h"
#include "kit/audio/AudioSession.h"
#include "kit/ui/NotificationCenter.h"
#include "support/ManualClockTest.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using kit::audio::AudioPort;
using kit::audio::AudioRoute;
using kit::audio::AudioSession;
using kit::audio::SessionNotification;
using Calls = std::vector<std::string>;
using namespace test::ports;

const AudioRoute kOnReceiver{{kMic}, {kReceiver}};
const AudioRoute kOnSpeaker{{kMic}, {kSpeaker}};
const AudioRoute kOnHeadphones{{kMic}, {kHeadphones}};
const AudioRoute kOnHandsFree{{kHandsFree}, {kHandsFree}};

class AudioRouteChangeTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        host = test::FakeAudioHost::install();
        AudioHelperEx::instance().activateAudio(true);
        // The route as the platform reports it, without the override the activation chose.
        session().overrideOutputAudioPort(AudioSession::PortOverride::None);
        observer = kit::ui::NotificationCenter::defaultCenter().addObserver(
            "audioRouteChanged", [this](const kit::ui::Notification&) { ++posted; });
    }
    void TearDown() override { kit::ui::NotificationCenter::defaultCenter().removeObserver(observer); }
    static AudioHelperEx& helper() { return AudioHelperEx::instance(); }
    static AudioSession& session() { return AudioSession::shared(); }
    static TovikConfig& config() { return *TovikConfig::get(); }
    static Calls takeCalls() {
        helper().runner().runSync([] {});
        Calls calls = session().calls();
        session().clearCalls();
        return calls;
    }
    // The platform reports a change from `previous` to `route`.
    static void change(unsigned reason, const AudioRoute& route, std::optional<AudioRoute> previous) {
        session().setRoute(route);
        session().post(SessionNotification{SessionNotification::Kind::RouteChange, 0, reason, std::move(previous)});
    }

    std::shared_ptr<test::FakeAudioHost> host;
    kit::ui::NotificationCenter::ObserverId observer = 0;
    int posted = 0;
};

TEST_F(AudioRouteChangeTest, DecisionTable) {
    struct Case {
        const char* name;
        unsigned reason;
        AudioRoute route;
        std::optional<AudioRoute> previous;
        bool chooser;
        bool useSpeaker;
        bool useReceiver;
        std::vector<AudioPort> inputs;
        bool microphone;
        Calls calls;  // before the gain refresh
        bool speakerActive;
        bool storedSpeaker;
        bool storedReceiver;
        bool letAllowed;
    };
    const std::vector<AudioPort> mic{kMic};
    const std::vector<Case> cases = {
        {"headphones plugged in: override left as activation set it", 1, kOnHeadphones, kOnReceiver, false, true,
         false, mic, true, {}, true, true, false, true},
        {"headphones pulled, receiver not stored", 2, kOnReceiver, kOnHeadphones, false, true, false, mic, true,
         {"overrideOutputAudioPort Speaker"}, true, true, false, true},
        {"headphones pulled, receiver stored", 2, kOnReceiver, kOnHeadphones, false, true, true, mic, true,
         {"overrideOutputAudioPort None"}, false, true, true, true},
        {"user picks the speaker in the chooser", 4, kOnSpeaker, kOnReceiver, true, false, true, mic, true,
         {}, true, true, false, false},
        {"hands-free gone: its device may take the sound again", 2, kOnReceiver, kOnHandsFree, false, true, false, mic,
         true, {"overrideOutputAudioPort Speaker"}, true, true, false, true},
        {"new output hands-free, chooser hidden", 1, kOnHandsFree, kOnReceiver, false, true, false, mic, true,
         {"overrideOutputAudioPort None"}, false, true, false, true},
        {"user picks the receiver in the chooser", 4, kOnReceiver, kOnSpeaker, true, true, false, mic, true,
         {"overrideOutputAudioPort None"}, false, false, true, true},
        {"speaker to speaker: no call, speaker active", 8, kOnSpeaker, kOnSpeaker, false, false, false, mic, true,
         {}, true, false, false, true},
        {"receiver to receiver: no call", 8, kOnReceiver, kOnReceiver, false, true, false, mic, true,
         {}, true, true, false, true},
        {"receiver with a hands-free input available", 8, kOnReceiver, kOnSpeaker, false, true, false,
         {kMic, kHandsFree}, true, {"setPreferredInput BluetoothHFP"}, true, true, false, true},
        {"USB output picked in the chooser: stored as the user's", 1, AudioRoute{{kMic}, {kUsb}}, kOnReceiver, true,
         true, true, mic, true, {"overrideOutputAudioPort None"}, false, false, false, true},
        {"no output and no previous route", 0, AudioRoute{{kMic}, {}}, std::nullopt, false, true, false, mic, true,
         {"overrideOutputAudioPort Speaker"}, true, true, false, true},
        {"microphone gone: category re-chosen", 2, AudioRoute{{}, {kReceiver}}, kOnHeadphones, false, true, false, mic,
         false, {"overrideOutputAudioPort Speaker", "setCategory Playback 7"}, true, true, false, true},
        {"configuration change: category left", 8, AudioRoute{{}, {kReceiver}}, kOnSpeaker, false, true, true, mic,
         true, {"overrideOutputAudioPort None"}, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session().overrideOutputAudioPort(AudioSession::PortOverride::None);
        session().setAvailableInputs(c.inputs);
        session().setInputAvailable(c.microphone);
        TovikAppDelegate::sharedInstance().setRouteViewVisible(c.chooser);
        config().setUseSpeaker(c.useSpeaker);
        config().setUseReceiver(c.useReceiver);
        takeCalls();
        const int postedBefore = posted;

        change(c.reason, c.route, c.previous);

        Calls expected = c.calls;
        expected.push_back("setInputGain 0.7");
        EXPECT_EQ(takeCalls(), expected);
        EXPECT_EQ(helper().speakerActive(), c.speakerActive);
        EXPECT_EQ(config().getUseSpeaker(), c.storedSpeaker);
        EXPECT_EQ(config().getUseReceiver(), c.storedReceiver);
        EXPECT_EQ(helper().letAllowedAudioOverrideSpeaker(), c.letAllowed);
        EXPECT_EQ(posted, postedBefore + 1);
        TovikAppDelegate::sharedInstance().setRouteViewVisible(false);
        kit::Clock::advance(3.0);
    }
}

TEST_F(AudioRouteChangeTest, FirstChangeAfterASettingsChangeAppliesTheStoredSpeaker) {
    config().setUseSpeaker(false);
    helper().smartSessionChange(false);
    takeCalls();
    session().overrideOutputAudioPort(AudioSession::PortOverride::None);
    takeCalls();
    ASSERT_TRUE(helper().configurationChange());
    change(8, kOnReceiver, kOnSpeaker);
    EXPECT_EQ(takeCalls(), (Calls{"overrideOutputAudioPort None", "setInputGain 0.7"}));
    EXPECT_FALSE(helper().configurationChange()) << "only the first route change after it";
}

TEST_F(AudioRouteChangeTest, InBackgroundNoNotificationButEveryOtherStep) {
    Tovik::getClient()->setBackground(true);
    takeCalls();
    change(2, kOnReceiver, kOnHeadphones);
    EXPECT_EQ(takeCalls(), (Calls{"overrideOutputAudioPort Speaker", "setInputGain 0.7"}));
    EXPECT_EQ(posted, 0);
}

TEST_F(AudioRouteChangeTest, ReasonNames) {
    const std::vector<std::pair<int, const char*>> names = {
        {0, "Unknown"}, {1, "NewDeviceAvailable"}, {2, "OldDeviceUnavailable"}, {3, "CategoryChange"},
        {4, "Override"}, {5, "???"}, {6, "WakeFromSleep"}, {7, "NoSuitableRouteForCategory"},
        {8, "RouteConfigurationChange"}, {9, "???"}, {-1, "???"}};
    for (const auto& [reason, name] : names) EXPECT_EQ(AudioHelperEx::routeChangeReason(reason), name) << reason;
}

}  // namespace
}  // namespace tovik
