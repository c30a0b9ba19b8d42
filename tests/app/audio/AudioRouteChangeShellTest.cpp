// Where the sound goes after a route change, with the application shell's route
// chooser shown or hidden.
#include "audio/AudioHelperEx.h"

#include "app/TovikAppDelegate.h"
#include "audio/AudioRouteChangeFixture.h"
#include "audio/AudioTestSupport.h"
#include "config/TovikConfig.h"
#include "kit/audio/AudioSession.h"
#include "kit/clock/Clock.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using kit::audio::AudioPort;
using kit::audio::AudioRoute;
using kit::audio::AudioSession;
using Calls = std::vector<std::string>;
using namespace test::ports;
using test::AudioRouteChangeTest;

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

}  // namespace
}  // namespace tovik
