// The audio session manager: activation, deferred deactivation, speaker, category,
// interruptions and endpoints, against the scripted session on the manual clock.
#include "audio/AudioHelperEx.h"

#include "audio/AudioHelperExFixture.h"
#include "audio/AudioTestSupport.h"
#include "config/TovikConfig.h"
#include "hub/Tovik.h"
#include "kit/audio/AudioSession.h"
#include "kit/calls/CallCenter.h"
#include "kit/ui/NotificationCenter.h"
#include "ptt/CallObserver.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tovik {
namespace {

using kit::audio::AudioPort;
using kit::audio::AudioRoute;
using kit::audio::AudioSession;
using kit::audio::SessionNotification;
namespace port = kit::audio::port;

using Calls = std::vector<std::string>;
using namespace test::ports;
using test::AudioHelperExTest;

// The gain is stored before the first helper() call, since the setInputGain 0.5 expected below has
// to come from the configuration as it stands when the manager starts. takeCalls() compares the
// complete list, so an extra platform call at start-up fails the test just as a missing one does.
TEST_F(AudioHelperExTest, ConstructionSetsRecordingCategoryAndMicrophoneGain) {
    config().setMicrophoneGain(0.5f);
    helper();
    const Calls calls = takeCalls();
    // Bluetooth allowed, and mixing as in smart mode (mixing on, remote control off).
    EXPECT_EQ(calls, (Calls{"setCategory PlayAndRecord 7", "setInputGain 0.5"}));
    EXPECT_TRUE(helper().canRecord());
}

// Runs one activation per row and compares the whole list of platform calls, so both a wrong
// override and an unneeded one show up. The manager is shared by the rows, and the session is not
// deactivated between them.
TEST_F(AudioHelperExTest, ActivationChoosesTheOutput) {
    struct Case {
        const char* name;
        AudioRoute route;
        std::vector<AudioPort> inputs;
        bool useSpeaker;
        bool useReceiver;
        Calls overrides;
        bool speakerActive;
    };
    // On the receiver the sound goes to the speaker unless the receiver choice is stored: with
    // neither flag set the override is still Speaker. A hands-free device wins over a stored
    // speaker choice even when it is only listed as an available input, as in the last row, where
    // the current route is still the microphone and the receiver. Wired headphones get no override
    // call at all.
    const std::vector<Case> cases = {
        {"receiver, speaker stored", {{kMic}, {kReceiver}}, {kMic}, true, false, {"overrideOutputAudioPort Speaker"}, true},
        {"receiver, neither stored", {{kMic}, {kReceiver}}, {kMic}, false, false, {"overrideOutputAudioPort Speaker"}, true},
        {"receiver, receiver stored", {{kMic}, {kReceiver}}, {kMic}, false, true, {"overrideOutputAudioPort None"}, false},
        {"wired headphones leave the override", {{kMic}, {kHeadphones}}, {kMic}, true, false, {}, false},
        {"hands-free takes the sound", {{kHandsFree}, {kHandsFree}}, {kHandsFree}, true, false, {"overrideOutputAudioPort None"}, false},
        {"hands-free available as input", {{kMic}, {kReceiver}}, {kMic, kHandsFree}, true, false, {"overrideOutputAudioPort None"}, false},
    };
    helper();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session().setRoute(c.route);
        session().setAvailableInputs(c.inputs);
        config().setUseSpeaker(c.useSpeaker);
        config().setUseReceiver(c.useReceiver);
        // Drops what earlier steps recorded, such as the category call from the manager's start,
        // because the comparison below is exact.
        takeCalls();
        // Outside smart mode every activation reaches the platform.
        EXPECT_TRUE(helper().activateAudioFromTimer(true, false));
        Calls expected{"setPreferredIOBufferDuration 0.01", "setActive 1"};
        // The override comes after setActive in the expected order, so the output is chosen only
        // once the session is active.
        expected.insert(expected.end(), c.overrides.begin(), c.overrides.end());
        EXPECT_EQ(takeCalls(), expected);
        // A row without an override makes no choice about the speaker, so its speakerActive value
        // in the table is not compared.
        if (!c.overrides.empty()) {
            EXPECT_EQ(helper().speakerActive(), c.speakerActive);
        }
        EXPECT_EQ(config().getUseSpeaker(), c.useSpeaker) << "an automatic choice is not stored";
    }
}

// A new request restarts the wait instead of keeping the first deadline. The requests come at 0, 1
// and 2 s and the loop ends at 3 s, so the deactivation is due at 2 + 3 = 5 s.
TEST_F(AudioHelperExTest, SmartDeactivationWaitsThreeSecondsAfterTheLastRequest) {
    activeSession(true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(helper().activateAudio(false));
        advance(1.0);
    }
    // Now at 3 s: a wait counted from the first request would already have ended here.
    EXPECT_EQ(count(takeCalls(), "setActive 0"), 0u);
    // Steps to 4.9 s, just short of the deadline; the further 0.1 s reaches 5 s, where the
    // deactivation must happen.
    advance(1.9);
    EXPECT_EQ(count(takeCalls(), "setActive 0"), 0u);
    advance(0.1);
    EXPECT_EQ(takeCalls(), (Calls{"setActive 0"}));
    EXPECT_FALSE(helper().isAudioSessionActive());
    advance(10);
    EXPECT_TRUE(takeCalls().empty()) << "one deactivation only";
}

// The deactivation requested at 0 s is due at 3 s. The activation at 2 s has to remove it, and the
// clock then runs to 7 s to show that nothing fires late. Since the session never went inactive,
// smart mode also sends no second setActive 1.
TEST_F(AudioHelperExTest, SmartActivationCancelsAPendingDeactivationWithoutAPlatformCall) {
    activeSession(true);
    helper().activateAudio(false);
    advance(2.0);
    EXPECT_TRUE(helper().activateAudioFromTimer(true, false));
    advance(5.0);
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_TRUE(helper().isAudioSessionActive());
}

TEST_F(AudioHelperExTest, PhoneCallAndRefusalsBlockActivation) {
    helper();
    host->smart = true;
    phoneCalls->startCall("c1");
    // The observer learns of the call asynchronously, so the test waits for it; an activation
    // tried earlier could still be let through.
    ASSERT_TRUE(test::eventually([] { return CallObserver::instance().callActive(); }));
    takeCalls();
    // Two forms of the same request: this one returns the outcome, while activateAudio() answers
    // true even though the session stays inactive.
    EXPECT_FALSE(helper().activateAudioFromTimer(true, false));
    EXPECT_TRUE(helper().activateAudio(true)) << "only the direct form reports the refusal";
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_FALSE(helper().isAudioSessionActive());

    phoneCalls->endCall("c1");
    ASSERT_TRUE(test::eventually([] { return !CallObserver::instance().callActive(); }));
    // Both platform calls of the next activation are set to fail once, so the one after it meets
    // no refusal.
    session().refuseNext(AudioSession::Call::SetActive);
    session().refuseNext(AudioSession::Call::SetPreferredIOBufferDuration);
    EXPECT_FALSE(helper().activateAudioFromTimer(true, false));
    EXPECT_FALSE(helper().isAudioSessionActive()) << "in smart mode a refusal leaves it inactive";
    EXPECT_TRUE(helper().activateAudioFromTimer(true, false)) << "and the next request reaches the platform";
    // The session records refused calls too: one setActive 1 is the refused attempt, the other the
    // successful repeat.
    EXPECT_EQ(count(takeCalls(), "setActive 1"), 2u);
}

TEST_F(AudioHelperExTest, SpeakerRequests) {
    helper();
    // Headphones stay plugged in for the whole test, because they are what separates an automatic
    // speaker request from one made by the user.
    session().setRoute({{kMic}, {kHeadphones}});
    config().setUseReceiver(true);
    takeCalls();
    helper().activateSpeaker(true);
    EXPECT_TRUE(takeCalls().empty()) << "nothing while the session is inactive";
    EXPECT_FALSE(config().getUseReceiver()) << "the receiver choice is cleared first";

    // Activates outside smart mode and discards the recorded calls, so the lists below hold only
    // what the speaker requests cause.
    activeSession(false);
    // Stored as false so that the true checked after the user's request can only come from that
    // request.
    config().setUseSpeaker(false);
    // The second argument tells whether the user asked. Without it being true, headphones keep the
    // sound and no call is made.
    helper().activateSpeaker(true, false);
    EXPECT_TRUE(takeCalls().empty()) << "an automatic request is ignored with headphones";
    helper().activateSpeaker(true, true);
    EXPECT_EQ(takeCalls(), (Calls{"overrideOutputAudioPort Speaker"}));
    EXPECT_TRUE(helper().speakerActive());
    EXPECT_TRUE(config().getUseSpeaker()) << "the user's choice is stored";

    // The speaker is on and stored at this point. Both the active flag and the stored choice must
    // follow the platform's answer, so a refused switch to off leaves them true.
    session().refuseNext(AudioSession::Call::OverrideOutput);
    helper().activateSpeaker(false, true);
    EXPECT_TRUE(helper().speakerActive()) << "a refused override changes nothing";
    EXPECT_TRUE(config().getUseSpeaker());
}

TEST_F(AudioHelperExTest, CategoryChoice) {
    helper();
    takeCalls();
    // The category set at the manager's start already matches, so the request ends without a
    // platform call. The second argument in the next request forces the call even though nothing
    // differs.
    helper().setAudioCategoryWithRecord(true);
    EXPECT_TRUE(takeCalls().empty()) << "already right";
    helper().setAudioCategoryWithRecord(true, true);
    EXPECT_EQ(takeCalls(), (Calls{"setCategory PlayAndRecord 7"}));

    // Three settings change before a single request, so one platform call carries the new category
    // and the new options together.
    config().setBlueTooth(false);
    config().setMixWithOthers(false);
    config().setSpeakerMode(true);
    helper().setAudioCategoryWithRecord(true);
    EXPECT_EQ(takeCalls(), (Calls{"setCategory Playback 0"}));
    EXPECT_FALSE(helper().canRecord()) << "speaker mode forbids recording";

    // Speaker mode no longer stands in the way, but recording also needs an input. The wanted
    // category is therefore still Playback with the same options, which is why no call is made
    // although recording was asked for.
    config().setSpeakerMode(false);
    session().setInputAvailable(false);
    helper().setAudioCategoryWithRecord(true);
    EXPECT_TRUE(takeCalls().empty()) << "no microphone: playback stays";
    EXPECT_FALSE(helper().canRecord());
}

TEST_F(AudioHelperExTest, MixingOptions) {
    helper();
    host->smart = true;
    config().setMixWithOthers(false);
    // The options computed for smart mode ignore the stored setting, which is false here.
    EXPECT_EQ(helper().getSessionCategoryOptions(), 7) << "smart mode mixes";
    takeCalls();
    // Unlike the computed options, this follows the stored setting even in smart mode. The options
    // change one bit per call: 7 drops 2 to give 5, then drops 1 to give 4. Switching mixing back
    // on further down adds them in the same order, 4 to 6 to 7.
    helper().configureMixWithOthers();
    EXPECT_EQ(takeCalls(), (Calls{"setCategory PlayAndRecord 5", "setCategory PlayAndRecord 4"}));
    helper().configureMixWithOthers();
    EXPECT_TRUE(takeCalls().empty()) << "options unchanged: no platform call";
    config().setMixWithOthers(true);
    helper().configureMixWithOthers();
    EXPECT_EQ(takeCalls(), (Calls{"setCategory PlayAndRecord 6", "setCategory PlayAndRecord 7"}));
    // The options stand at 7, so switching mixing off needs a platform call, and that call is the
    // one refused. Had mixing been off already, there would be no call to refuse.
    session().refuseNext(AudioSession::Call::SetCategory);
    config().setMixWithOthers(false);
    EXPECT_EQ(helper().mixWithOthers(false), -50) << "a refusal answers its code";
    config().setMixWithOthers(true);

    // Outside smart mode, remote control with a headset plugged in: no mixing.
    host->smart = false;
    // Remote control alone does not stop the mixing. The answer depends on the route at the moment
    // of asking: headphones or the named USB microphone give false, and the receiver gives true
    // again with the settings unchanged.
    config().setRemoteControlEnabled(true);
    session().setRoute({{kMic}, {kHeadphones}});
    EXPECT_FALSE(helper().shouldMixWithOthers());
    session().setRoute({{kMic}, {{port::kUSBAudio, "dellking ptt mic"}}});
    EXPECT_FALSE(helper().shouldMixWithOthers()) << "the wired push-to-talk microphone, any case";
    session().setRoute({{kMic}, {kReceiver}});
    EXPECT_TRUE(helper().shouldMixWithOthers());
}

// Follows one interruption from beginning to end in smart mode: endpoints are told, mixing is
// restored, and the deactivation waits its three seconds. The end clears the interrupted flag and
// informs the host and the observers, each once.
TEST_F(AudioHelperExTest, SmartInterruptionTellsEndpointsAndDefersDeactivation) {
    class Endpoint : public InterruptableAudioEndpoint {
    public:
        void onAudioInterruption() override { events.push_back("began"); }
        void onAudioInterruptionEnded() override { events.push_back("ended"); }
        std::vector<std::string> events;
    };
    auto endpoint = std::make_shared<Endpoint>();
    // The returned holder is kept for the whole test, as is the endpoint itself, so both notices
    // find a live object.
    const auto holder = helper().registerAudioEndpoint(endpoint);
    int posted = 0;
    kit::ui::NotificationCenter::defaultCenter().addObserver("playbackInterruptionEnded",
                                                             [&](const kit::ui::Notification&) { ++posted; });
    activeSession(true);
    // The platform dropped the mixing options meanwhile.
    session().setCategory(AudioSession::kCategoryPlayAndRecord, 4);
    takeCalls();

    // The value 1 marks the beginning of the interruption; the 0 posted later marks its end.
    session().post(SessionNotification{SessionNotification::Kind::Interruption, 1, 0, std::nullopt});
    // Handling the notification may itself queue further work, which the second drain runs before
    // the endpoint's events are read.
    drain();
    drain();
    EXPECT_EQ(endpoint->events, (std::vector<std::string>{"began"}));
    EXPECT_TRUE(helper().playbackWasInterrupted());
    EXPECT_EQ(takeCalls(), (Calls{"setCategory PlayAndRecord 6", "setCategory PlayAndRecord 7"})) << "mixing re-applied";
    // The full wait counts from the interruption, as no time has passed on the manual clock since
    // it was posted.
    advance(3.0);
    EXPECT_EQ(takeCalls(), (Calls{"setActive 0"}));

    session().post(SessionNotification{SessionNotification::Kind::Interruption, 0, 0, std::nullopt});
    drain();
    drain();
    EXPECT_EQ(endpoint->events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(host->messageStateChanges.load(), 1);
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(helper().playbackWasInterrupted());
    EXPECT_EQ(count(takeCalls(), "setActive 1"), 0u) << "the manager does not re-activate";
}

// With no interruption recorded as begun, an end must not be announced: no notice, no message
// state change and no platform call follow. The call state is still brought up to date.
TEST_F(AudioHelperExTest, InterruptionEndWithoutBeginOnlyRefreshesTheCallState) {
    int posted = 0;
    kit::ui::NotificationCenter::defaultCenter().addObserver("playbackInterruptionEnded",
                                                             [&](const kit::ui::Notification&) { ++posted; });
    helper();
    phoneCalls->startCall("c1");
    takeCalls();
    session().post(SessionNotification{SessionNotification::Kind::Interruption, 0, 0, std::nullopt});
    drain();
    EXPECT_TRUE(test::eventually([] { return CallObserver::instance().callActive(); }));
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(host->messageStateChanges.load(), 0);
    EXPECT_TRUE(takeCalls().empty());
}

// The list is cleaned by age, not as soon as an endpoint dies. Registering the same endpoint again
// adds another holder, so the sizes below count registrations and not distinct objects.
TEST_F(AudioHelperExTest, ReleasedEndpointsArePurgedAfterSixtySeconds) {
    struct Endpoint : InterruptableAudioEndpoint {
        void onAudioInterruption() override {}
        void onAudioInterruptionEnded() override {}
    };
    auto keep = std::make_shared<Endpoint>();
    helper().registerAudioEndpoint(keep);
    {
        // The only owner goes out of scope with the block, which leaves a holder whose obj() is
        // null in the list.
        auto gone = std::make_shared<Endpoint>();
        helper().registerAudioEndpoint(gone);
    }
    // Registration goes through the manager's queue, so the list is settled before the clock
    // moves.
    drain();
    advance(10);
    helper().registerAudioEndpoint(keep);
    drain();
    EXPECT_EQ(helper().audioEndpoints().size(), 3u) << "released 10 s ago: still listed";
    // The list still contains the holder of the released endpoint here, so the notice has to pass
    // over a null object.
    helper().notifyAudioEndpointsAboutAudioInterruption();
    drain();
    // Now 61 s after the released endpoint was registered. Of the four holders, three for the kept
    // endpoint and one for the released one, the last must go.
    advance(51);
    helper().registerAudioEndpoint(keep);
    drain();
    const auto left = helper().audioEndpoints();
    EXPECT_EQ(left.size(), 3u) << "the released one is gone, three holders of the kept one stay";
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](const auto& holder) { return holder->obj() != nullptr; }));
}

TEST_F(AudioHelperExTest, SettingsChangeToAndFromSmartMode) {
    activeSession(false);
    // The host's answer changes before the manager is told, so that both agree on the mode while
    // the change is handled.
    host->smart = true;
    helper().smartSessionChange(true);
    drain();
    EXPECT_TRUE(helper().configurationChange());
    advance(3.0);
    EXPECT_EQ(count(takeCalls(), "setActive 0"), 1u) << "entering smart mode schedules the deactivation";
    // The session was deactivated above, so leaving smart mode has something to activate. The
    // clock is not advanced, which shows that this direction does not wait.
    host->smart = false;
    helper().smartSessionChange(false);
    drain();
    EXPECT_EQ(count(takeCalls(), "setActive 1"), 1u) << "leaving it activates at once";
}

// The manager is inactive at first, yet the platform still gets a setActive 0, as its session may
// be active without the manager. Once the manager holds the session, the same request does
// nothing.
TEST_F(AudioHelperExTest, EnsureDeactivatedOnlyWhenTheManagerHoldsNoSession) {
    helper();
    host->smart = true;
    takeCalls();
    helper().ensureAudioDeactivated();
    EXPECT_EQ(takeCalls(), (Calls{"setActive 0"}));
    activeSession(true);
    helper().ensureAudioDeactivated();
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(AudioHelperExTest, TouchAudioPlaysSilenceOnlyInTheForeground) {
    helper();
    // The background case runs first: after it, an empty segment list proves that nothing was
    // played, which could not be told once the foreground case has left a segment.
    Tovik::getClient()->setBackground(true);
    helper().touchAudio();
    drain();
    EXPECT_TRUE(kit::audio::AudioDevice::instance().virtualBackend()->outputSegments().empty());
    Tovik::getClient()->setBackground(false);
    helper().touchAudio();
    drain();
    // The silence player's queue begins its segment when it starts.
    EXPECT_TRUE(test::eventually([] {
        test::settleAudioCallbacks();
        return !kit::audio::AudioDevice::instance().virtualBackend()->outputSegments().empty();
    }));
}

}  // namespace
}  // namespace tovik
