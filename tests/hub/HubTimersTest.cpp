// The hub's contact-data timer and its gains and jitter-buffer defaults.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

// Playback gain is kept within -40 to 40 and record gain within -20 to 20, so 55 reads as 40 and
// 25 as 20. The jitter buffer is set in milliseconds and read in seconds, between 0.001 and 10:
// 250 gives 0.25, 20000 gives 10, and 0 is raised to 0.001.
TEST(HubGains, ConfiguredGainsAndTheJitterBufferAreClamped) {
    TovikClient hub("device-1");
    auto* config = TovikConfig::get();
    struct Case {
        int playback;
        int record;
        // Without a value the setter is not called. Only the first case can then see the default
        // of 0.8 seconds; in the last one it would see what an earlier case had set.
        std::optional<int> jitterMs;
        int playbackRead;
        int recordRead;
        double jitterSeconds;
    };
    const std::vector<Case> cases = {
        {0, 0, std::nullopt, 0, 0, 0.8},  // first: nothing configured yet
        {55, 25, 0, 40, 20, 0.001},
        {-100, -30, 1, -40, -20, 0.001},
        {12, -5, 20000, 12, -5, 10.0},
        {0, 0, 250, 0, 0, 0.25},
    };
    for (const auto& c : cases) {
        config->setPlaybackAmplifierGain(c.playback);
        config->setRecordAmplifierGain(c.record);
        if (c.jitterMs) config->setJitterBufferSize(*c.jitterMs);
        EXPECT_EQ(hub.getPlaybackAmplifierGain(), c.playbackRead) << c.playback;
        EXPECT_EQ(hub.getRecordAmplifierGain(), c.recordRead) << c.record;
        EXPECT_DOUBLE_EQ(hub.getDefaultJitterBufferSize(), c.jitterSeconds) << c.jitterMs.value_or(-1);
    }
    EXPECT_DOUBLE_EQ(hub.getJitterThreshold(), 97.0);
}

TEST(HubGains, AUsersOwnPlaybackGainIsClampedAndWithoutOneTheConfiguredGainCounts) {
    AccountManager::setActiveAccount(std::make_shared<AccountEntry>("ann", "", false));
    TovikClient hub("device-1");
    TovikConfig::get()->setPlaybackAmplifierGain(-7);
    EXPECT_EQ(hub.getPlaybackAmplifierGain("bob"), -7) << "no gain of bob's own";
    for (const auto& [stored, read] : std::vector<std::pair<int, int>>{{12, 12}, {55, 40}, {-100, -40}}) {
        // The value may be stored out of range; what counts is that reading it gives 40 for 55 and
        // -40 for -100.
        hub.setPlaybackAmplifierGain(stored, "bob");
        EXPECT_EQ(hub.getPlaybackAmplifierGain("bob"), read) << stored;
    }
    // Bob's gain applies to bob alone: kim has none and still gets the configured -7.
    EXPECT_EQ(hub.getPlaybackAmplifierGain("kim"), -7);
}

TEST(HubSmallOperations, SoloHoldsOnlyWithAnActiveContactAndTheOfflineCountIsNeverNegative) {
    TovikClient hub("device-1");
    hub.setSolo(true);
    EXPECT_TRUE(hub.solo());
    // solo() returns the setting as it was made, while isSolo() also asks for an active contact.
    // Setting one below is enough to turn it true.
    EXPECT_FALSE(hub.isSolo()) << "no contact is active";
    const auto bob = User::initWithName("bob");
    hub.getContactList()->add(bob);
    hub.setActiveContact(bob);
    EXPECT_TRUE(hub.isSolo());

    auto* config = TovikConfig::get();
    // The count is written straight into the configuration's map, which lets a negative value in;
    // the hub reads -3 as 0.
    for (const auto& [stored, read] : std::vector<std::pair<int, int>>{{5, 5}, {0, 0}, {-3, 0}}) {
        (*config->getConfig())[TovikConfigKeys::cSofflineUserVoices()] = stored;
        EXPECT_EQ(hub.getOfflineVoiceMessageCount(), read) << stored;
    }
}

// The timer has no result of its own to look at. Its firing shows in the contacts: it sets the
// image support of the offline one back to 0 and leaves the online one at 1.
class HubContactDataTimer : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1'700'000'000);
        hub->start();
        ASSERT_TRUE(eventuallyRunning());
        offline->setImageSupport(1);
        online->setImageSupport(1);
        // Kim's status of 1 makes her the online one; bob keeps the status he was created with.
        online->setStatus(1);
        hub->getContactList()->add(offline);
        hub->getContactList()->add(online);
    }
    bool eventuallyRunning() {
        return test::eventually([&] { return hub->getClientRunloop() != nullptr; });
    }
    // Moves the clock and lets the command thread run what fell due.
    void advance(double seconds) {
        kit::Clock::advance(seconds);
        ASSERT_TRUE(hub->getClientRunloop()->performAndWait([] {}));
    }

    std::shared_ptr<TovikClient> hub = std::make_shared<TovikClient>("device-1");
    std::shared_ptr<User> offline = User::initWithName("bob");
    std::shared_ptr<User> online = User::initWithName("kim");
};

TEST_F(HubContactDataTimer, ARunningTimerIsNotRestartedAndFiresFiveSecondsAfterItsStart) {
    // Due at second 5. The second start at 3 must change nothing: at 4.9 the timer has not fired
    // and at 5.1 it has. Had it been restarted, it would not be due until 8.
    hub->startContactDataTimer();
    advance(3);
    hub->startContactDataTimer();
    advance(1.9);
    EXPECT_EQ(offline->imageSupport(), 1);
    advance(0.2);
    EXPECT_EQ(offline->imageSupport(), 0);
    EXPECT_EQ(online->imageSupport(), 1);

    // Fired: a new start waits again, and a stop before it is due keeps it from firing.
    offline->setImageSupport(1);
    hub->startContactDataTimer();
    advance(4);
    // Stopped after 4 of its 5 seconds and started anew, the timer waits the full time again.
    // After 4 more seconds, 8 since the first start, it has not fired; after 5.1 it has.
    hub->stopContactDataTimer();
    hub->startContactDataTimer();
    advance(4);
    EXPECT_EQ(offline->imageSupport(), 1);
    advance(1.1);
    EXPECT_EQ(offline->imageSupport(), 0);
}

}  // namespace
}  // namespace tovik
