/*
 * Counts the wake and sleep commands the supernode sees and the sign-ins that follow: three failed
 * wakes bring one RE_LOGIN, while a single failure brings only a second wake.
 */
#include "WakeSleepFixture.h"

namespace tovik::test {
namespace {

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
    // One flag gives both cases: false is signed out, true is signed in but signing out.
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

}  // namespace
}  // namespace tovik::test
