// Where the sound goes after a route change.
#include "audio/AudioHelperEx.h"

#include "audio/AudioRouteChangeFixture.h"
#include "config/TovikConfig.h"
#include "hub/Tovik.h"
#include "kit/audio/AudioSession.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using kit::audio::AudioSession;
using Calls = std::vector<std::string>;
using test::AudioRouteChangeTest;

// The stored choice is off, so the first change onto the receiver gives None instead of moving the
// sound to the speaker.
TEST_F(AudioRouteChangeTest, FirstChangeAfterASettingsChangeAppliesTheStoredSpeaker) {
    config().setUseSpeaker(false);
    helper().smartSessionChange(false);
    // Waits for the settings change to finish, so that the None override below comes after any
    // override the manager makes itself.
    takeCalls();
    session().overrideOutputAudioPort(AudioSession::PortOverride::None);
    takeCalls();
    ASSERT_TRUE(helper().configurationChange());
    change(8, kOnReceiver, kOnSpeaker);
    EXPECT_EQ(takeCalls(), (Calls{"overrideOutputAudioPort None", "setInputGain 0.7"}));
    // The flag is used up by one route change.
    EXPECT_FALSE(helper().configurationChange()) << "only the first route change after it";
}

TEST_F(AudioRouteChangeTest, InBackgroundNoNotificationButEveryOtherStep) {
    Tovik::getClient()->setBackground(true);
    takeCalls();
    // The headphones are gone and the sound falls back to the receiver, so the manager moves it to
    // the speaker even in the background.
    change(2, kOnReceiver, kOnHeadphones);
    EXPECT_EQ(takeCalls(), (Calls{"overrideOutputAudioPort Speaker", "setInputGain 0.7"}));
    EXPECT_EQ(posted, 0);
}

TEST_F(AudioRouteChangeTest, ReasonNames) {
    // Value 5 is a gap inside the known range, so it needs the fallback name just as 9 and -1
    // beyond the ends do.
    const std::vector<std::pair<int, const char*>> names = {
        {0, "Unknown"}, {1, "NewDeviceAvailable"}, {2, "OldDeviceUnavailable"}, {3, "CategoryChange"},
        {4, "Override"}, {5, "???"}, {6, "WakeFromSleep"}, {7, "NoSuitableRouteForCategory"},
        {8, "RouteConfigurationChange"}, {9, "???"}, {-1, "???"}};
    for (const auto& [reason, name] : names) EXPECT_EQ(AudioHelperEx::routeChangeReason(reason), name) << reason;
}

}  // namespace
}  // namespace tovik
