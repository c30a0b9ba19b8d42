#include "SupernodeRoadFixture.h"

#include "app/TovikAppDelegate.h"
#include "hub/Tovik.h"
#include "ptt/WatchKitManager.h"
#include "testnet/SupernodeCommands.h"

#include <thread>

namespace tovik::test {
namespace {

using Id = InternalCommandId;

// The signed-in hub's pipe to a supernode that answers "wake" and "sleep".
class WakeSleep : public SupernodeRoadTest {
protected:
    void SetUp() override {
        SupernodeRoadTest::SetUp();
        hub_->commandDispatchTable().add(Id::RE_LOGIN, [this](TovikClient&, const CommandValue&) { ++relogins_; });
    }
    size_t wakesSeen() const { return commands_.commandsNamed("wake").size(); }
    // Runs the wake on its own thread while the manual clock moves in small steps,
    // short beside the request time-outs, so that only the waits between attempts
    // pass.
    void wakeMovingTheClock() {
        kit::Clock::useManualTime();
        std::atomic<bool> done{false};
        std::thread worker([&] {
            hub_->doWake();
            done = true;
        });
        while (!done) {
            kit::Clock::advance(0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.join();
    }

    testnet::SupernodeCommands commands_{supernode_};
    std::atomic<int> relogins_{0};
};

TEST_F(WakeSleep, AWakeThatFailsThreeTimesIsFollowedByANewSignIn) {
    commands_.failCommand("wake", "asleep");
    wakeMovingTheClock();
    EXPECT_EQ(wakesSeen(), 3u);
    EXPECT_TRUE(eventually([&] { return relogins_ == 1; }));
}

TEST_F(WakeSleep, AWakeThatFailsOnceIsTriedAgainWithoutSigningIn) {
    commands_.failRequest(1, "busy");
    wakeMovingTheClock();
    EXPECT_EQ(wakesSeen(), 2u);
    EXPECT_EQ(relogins_, 0);
}

TEST_F(WakeSleep, NothingIsSentWhileSignedOutOrSigningOut) {
    for (const bool signingOut : {false, true}) {
        hub_->setSignedIn(signingOut);
        hub_->setSigningOut(signingOut);
        hub_->doWake();
        hub_->doSleep();
    }
    EXPECT_EQ(wakesSeen(), 0u);
    EXPECT_TRUE(commands_.commandsNamed("sleep").empty());
    EXPECT_EQ(relogins_, 0);
}

TEST_F(WakeSleep, SleepTellsTheSupernodeAndTheWatch) {
    auto& app = TovikAppDelegate::sharedInstance();  // the shell that tells the watch
    hub_->doSleep();
    EXPECT_TRUE(eventually([&] { return commands_.commandsNamed("sleep").size() == 1; }));
    EXPECT_EQ(app.getWatchKitManager()->sleepWakeState(), 1);
}

}  // namespace
}  // namespace tovik::test
