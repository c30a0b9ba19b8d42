/*
 * Steps the manual clock through the time allowance for background tasks and through the
 * keep-alive handler, and checks when each calls back. A deadline that passes on the clock does
 * not run the handler itself: the call waits for the main run loop, so the tests advance first and
 * then run that loop until it is idle. The background flag, the refusal switches and the allowance
 * belong to BackgroundTasks as a whole and not to a single task, so the order in which a test sets
 * them matters.
 */
#include "kit/background/BackgroundTasks.h"

#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tovik::kit {
namespace {

TEST(BackgroundTasksTest, TheAllowanceCountsDownOnTheClockAndExpiresOpenTasksOnly) {
    Clock::useManualTime();
    // No allowance runs in the foreground, so the remaining time is a huge number and not zero.
    EXPECT_GT(BackgroundTasks::remainingTime(), 1e9);
    std::atomic<int> expired{0};
    std::atomic<bool> onMainThread{false};
    BackgroundTasks::setRemainingTimeForTesting(20);
    const auto open = BackgroundTasks::begin("open", [&] {
        onMainThread = RunLoop::isMainThread();
        ++expired;
    });
    // Adds 10 where the open task adds 1, so a final count of 1 proves that only the open task
    // expired; 11 would mean both did.
    const auto ended = BackgroundTasks::begin("ended", [&] { expired += 10; });
    ASSERT_NE(open, BackgroundTasks::kInvalidTask);
    BackgroundTasks::end(ended);
    Clock::advance(5);
    // The manual clock starts at the machine's uptime, whose size rounds the difference.
    EXPECT_NEAR(BackgroundTasks::remainingTime(), 15, 1e-6);
    EXPECT_EQ(expired, 0);
    Clock::advance(15);
    EXPECT_EQ(expired, 0) << "the expiry waits for the main thread";
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(expired, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_DOUBLE_EQ(BackgroundTasks::remainingTime(), 0);
    BackgroundTasks::end(open);
    EXPECT_EQ(BackgroundTasks::openTasks(), 0u);
}

TEST(BackgroundTasksTest, ARefusedBeginGivesNoTaskAndTheForegroundNeverExpires) {
    Clock::useManualTime();
    BackgroundTasks::setRefuseForTesting(true);
    EXPECT_EQ(BackgroundTasks::begin("refused", nullptr), BackgroundTasks::kInvalidTask);
    BackgroundTasks::setRefuseForTesting(false);
    std::atomic<bool> expired{false};
    const auto task = BackgroundTasks::begin("foreground", [&] { expired = true; });
    // Twice the allowance passes without an expiry. The countdown starts at setInBackground(true),
    // so the same task then gets the full allowance.
    Clock::advance(BackgroundTasks::kDefaultAllowanceSeconds * 2);
    EXPECT_FALSE(expired);
    BackgroundTasks::setInBackground(true);
    Clock::advance(BackgroundTasks::kDefaultAllowanceSeconds);
    RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(expired);
    BackgroundTasks::end(task);
}

TEST(BackgroundTasksTest, TheKeepAliveHandlerRunsOnTheMainQueueEveryIntervalInTheBackgroundOnly) {
    Clock::useManualTime(0);
    int calls = 0;
    // One second under the shortest accepted interval of 600; the refusal leaves no handler
    // behind.
    EXPECT_FALSE(BackgroundTasks::setKeepAliveTimeout(599, [&] { ++calls; }));
    EXPECT_FALSE(BackgroundTasks::hasKeepAliveHandler());
    ASSERT_TRUE(BackgroundTasks::setKeepAliveTimeout(600, [&] { ++calls; }));
    const auto pump = [](double seconds) {
        Clock::advance(seconds);
        RunLoop::main()->runUntilIdle();
    };
    pump(600);
    EXPECT_EQ(calls, 0) << "in the foreground";
    BackgroundTasks::setInBackground(true);
    // The interval counts from entering the background: the 600 s spent in the foreground do not
    // make the handler due early.
    pump(599);
    EXPECT_EQ(calls, 0);
    pump(1);
    EXPECT_EQ(calls, 1);
    pump(600);
    EXPECT_EQ(calls, 2);
    BackgroundTasks::clearKeepAliveTimeout();
    pump(600);
    EXPECT_EQ(calls, 2);
    BackgroundTasks::setRefuseKeepAliveForTesting(true);
    EXPECT_FALSE(BackgroundTasks::setKeepAliveTimeout(600, [&] { ++calls; }));
}

}  // namespace
}  // namespace tovik::kit
