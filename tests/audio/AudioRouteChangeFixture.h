/*
 * Drives the audio session manager through scripted route changes and records what follows.
 * change() sets the session's route and posts the notification with the reason and the previous
 * route; takeCalls() then waits for the manager's queue, returns the platform calls made so far
 * and clears them. The calls made by SetUp are still in the list when a case starts, so a case
 * empties it before the change it examines.
 */
#pragma once

#include "audio/AudioHelperEx.h"
#include "audio/AudioTestSupport.h"
#include "config/TovikConfig.h"
#include "kit/audio/AudioSession.h"
#include "kit/ui/NotificationCenter.h"
#include "support/ManualClockTest.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik::test {

// An active session on the manual clock that counts the "audioRouteChanged" notices.
class AudioRouteChangeTest : public ManualClockTest {
protected:
    // The routes the cases move between.
    static inline const kit::audio::AudioRoute kOnReceiver{{ports::kMic}, {ports::kReceiver}};
    static inline const kit::audio::AudioRoute kOnSpeaker{{ports::kMic}, {ports::kSpeaker}};
    static inline const kit::audio::AudioRoute kOnHeadphones{{ports::kMic}, {ports::kHeadphones}};
    static inline const kit::audio::AudioRoute kOnHandsFree{{ports::kHandsFree}, {ports::kHandsFree}};

    void SetUp() override {
        ManualClockTest::SetUp();
        host = FakeAudioHost::install();
        AudioHelperEx::instance().activateAudio(true);
        // The route as the platform reports it, without the override the activation chose.
        session().overrideOutputAudioPort(kit::audio::AudioSession::PortOverride::None);
        // Added after the activation, so notices sent while the session is being set up are not
        // counted.
        observer = kit::ui::NotificationCenter::defaultCenter().addObserver(
            "audioRouteChanged", [this](const kit::ui::Notification&) { ++posted; });
    }
    // The observer's callback holds a pointer to this fixture and must be gone before the fixture
    // is destroyed.
    void TearDown() override { kit::ui::NotificationCenter::defaultCenter().removeObserver(observer); }
    static AudioHelperEx& helper() { return AudioHelperEx::instance(); }
    static kit::audio::AudioSession& session() { return kit::audio::AudioSession::shared(); }
    static TovikConfig& config() { return *TovikConfig::get(); }
    static std::vector<std::string> takeCalls() {
        // The empty job waits its turn in the queue, so work queued earlier has finished before
        // the list is copied.
        helper().runner().runSync([] {});
        std::vector<std::string> calls = session().calls();
        session().clearCalls();
        return calls;
    }
    // The platform reports a change from `previous` to `route`.
    static void change(unsigned reason, const kit::audio::AudioRoute& route,
                       std::optional<kit::audio::AudioRoute> previous) {
        // The route is set before the post, so whoever handles the notification already finds the
        // new route in the session.
        session().setRoute(route);
        session().post(kit::audio::SessionNotification{kit::audio::SessionNotification::Kind::RouteChange, 0, reason,
                                                       std::move(previous)});
    }

    std::shared_ptr<FakeAudioHost> host;
    kit::ui::NotificationCenter::ObserverId observer = 0;
    int posted = 0;
};

}  // namespace tovik::test
