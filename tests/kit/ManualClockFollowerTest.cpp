/*
 * Checks that a manual clock moves by itself only while a follower lives.
 */
#include "kit/clock/ManualClockFollower.h"

#include "kit/clock/Clock.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tovik::kit {
namespace {

TEST(ManualClockFollower, AManualClockMovesOnWhileItLivesSoThatATimeOutFiresAndStandsStillAfter) {
    Clock::useManualTime(0);
    std::atomic<bool> fired{false};
    Clock::scheduleAfter(1, [&] { fired = true; });
    {
        ManualClockFollower follower;
        EXPECT_TRUE(test::eventually([&] { return fired.load(); })) << "the time-out ends though nobody advances";
    }
    // The inner scope has destroyed the follower. The time-out was due at 1, so the clock must
    // have passed that, and two equal readings show that it rests.
    const double after = Clock::monotonic();
    EXPECT_GE(after, 1.0);
    EXPECT_EQ(Clock::monotonic(), after) << "once it is gone, nothing moves the clock";
}

}  // namespace
}  // namespace tovik::kit
