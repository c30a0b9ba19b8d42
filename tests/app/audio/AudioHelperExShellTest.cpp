// The audio session manager's cases that the application shell takes part in: the
// left menu that holds the session, the remote control restarted after an interruption.
#include "audio/AudioHelperEx.h"

#include "app/TovikAppDelegate.h"
#include "audio/AudioHelperExFixture.h"
#include "history/HistoryPlayer.h"
#include "kit/audio/AudioSession.h"

#include <gtest/gtest.h>

#include <functional>

namespace tovik {
namespace {

using kit::audio::SessionNotification;
using Calls = std::vector<std::string>;
using test::AudioHelperExTest;

TEST_F(AudioHelperExTest, SmartDeactivationWaitsWhileAudioIsInUse) {
    struct Case {
        const char* name;
        std::function<void(bool)> use;
    };
    const std::vector<Case> cases = {
        {"outgoing message connecting", [this](bool on) { host->connecting = on; }},
        {"engine sending", [this](bool on) { host->sending = on; }},
        {"left menu shown", [](bool on) { TovikAppDelegate::sharedInstance().setLeftNavigationVisible(on); }},
        {"history playing", [](bool on) { HistoryPlayer::setPlayingAudio(on); }},
        {"media player active", [this](bool on) { host->mediaPlayer = on; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activeSession(true);
        c.use(true);
        helper().activateAudio(false);
        advance(3.0);
        advance(3.0);
        EXPECT_EQ(count(takeCalls(), "setActive 0"), 0u);
        EXPECT_TRUE(helper().isAudioSessionActive());
        c.use(false);
        advance(3.0);
        EXPECT_EQ(takeCalls(), (Calls{"setActive 0"})) << "the first firing that finds nothing in use";
    }
}

TEST_F(AudioHelperExTest, OutsideSmartModeInterruptionEndRestartsRemoteControl) {
    auto& app = TovikAppDelegate::sharedInstance();  // the shell that starts the remote control
    helper();
    config().setRemoteControlEnabled(true);
    session().post(SessionNotification{SessionNotification::Kind::Interruption, 1, 0, std::nullopt});
    session().post(SessionNotification{SessionNotification::Kind::Interruption, 0, 0, std::nullopt});
    drain();
    EXPECT_TRUE(app.isReceivingRemoteControlEvents());
}

}  // namespace
}  // namespace tovik
