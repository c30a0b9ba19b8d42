/*
 * Checks the clock in its two modes: real time, where a thread of its own fires the timers, and
 * manual time, which moves only through advance(). In manual mode the due timers fire inside
 * advance() on the calling thread, so plain variables can be read right after it; the real-time
 * tests use atomics and wait for a result. Timed waits block a second thread, and the test has to
 * see that thread in pendingWaiters() before it steps, or the step could come before the wait has
 * begun. The mode and the timers belong to the clock as a whole, so manual tests start by calling
 * useManualTime().
 */
#include "kit/clock/Clock.h"

#include "support/Eventually.h"
#include "support/ThreadNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>
#include <vector>

using tovik::kit::Clock;

TEST(Clock, ReferenceDateIsThirtyOneYearsAfter1970) {
    Clock::useManualTime(1000000000.0);
    EXPECT_DOUBLE_EQ(Clock::now(), 1000000000.0);
    // 978307200 s are 11323 days: 31 years of 365 days and 8 leap days.
    EXPECT_DOUBLE_EQ(Clock::nowSinceReferenceDate(), 1000000000.0 - 978307200.0);
}

TEST(Clock, RealTimeMovesAndBootLiesInThePast) {
    double start = Clock::monotonic();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(Clock::monotonic(), start);
    EXPECT_LT(Clock::bootTime(), Clock::now());
    EXPECT_GT(Clock::now(), Clock::kReferenceDateSince1970);
}

TEST(Clock, ManualTimeStandsStillUntilAdvanced) {
    Clock::useManualTime(2000.0);
    double monotonic = Clock::monotonic();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(Clock::monotonic(), monotonic);
    Clock::advance(1.5);
    EXPECT_DOUBLE_EQ(Clock::monotonic(), monotonic + 1.5);
    EXPECT_DOUBLE_EQ(Clock::now(), 2001.5);
}

TEST(Clock, ManualWallTimeMovesByExactlyTheStepsTaken) {
    // A present-day wall time with a fraction, as the real clock gives it.
    const double start = 1798000000.123456;
    Clock::useManualTime(start);
    Clock::advance(0.25);
    // Exact on purpose. Doubles of this size lie 2^-22 apart and 0.25 is a multiple of that, so
    // the sum has no rounding of its own; any difference would come from the clock's arithmetic.
    EXPECT_EQ(Clock::now() - start, 0.25);
    Clock::advance(2.25);
    EXPECT_EQ(Clock::now() - start, 2.5);
}

TEST(Clock, SettingTheDeviceClockMovesWallAndBootTimeTogether) {
    Clock::useManualTime(1000);
    double boot = Clock::bootTime();
    double monotonic = Clock::monotonic();
    bool fired = false;
    Clock::scheduleAfter(5, [&] { fired = true; });
    // Timers follow monotonic time, so setting the date back an hour neither fires the 5 s timer
    // nor postpones it.
    Clock::shiftWallTime(-3600);
    EXPECT_EQ(Clock::now(), 1000 - 3600);
    EXPECT_EQ(Clock::bootTime(), boot - 3600);
    EXPECT_EQ(Clock::monotonic(), monotonic);
    EXPECT_FALSE(fired);
    Clock::advance(5);
    EXPECT_TRUE(fired);
}

TEST(Clock, SettingTheDeviceClockInRealTimeMovesWallAndBootTimeAndTheWallRunsOn) {
    using namespace std::chrono;
    // Reads the system's clock directly, which the shift must leave alone, as the reference for
    // the shifted one. The tolerance of 60 s covers the time between two readings.
    const auto system = [] { return duration<double>(system_clock::now().time_since_epoch()).count(); };
    const double boot = Clock::bootTime();
    Clock::shiftWallTime(8 * 86400);
    EXPECT_NEAR(Clock::now() - system(), 8 * 86400, 60);
    EXPECT_NEAR(Clock::bootTime() - boot, 8 * 86400, 60);
    EXPECT_FALSE(Clock::isManual());
    // Manual time taken up later starts from the date the device shows.
    Clock::useManualTime();
    EXPECT_NEAR(Clock::now() - system(), 8 * 86400, 60);
}

TEST(Clock, AdvanceFiresDueTimersInDeadlineOrderAtTheirDeadline) {
    Clock::useManualTime(0);
    double start = Clock::monotonic();
    std::vector<std::pair<int, double>> fired;
    // Notes the time seen inside the callback. The tag is copied because the returned callback
    // outlives the call that made it.
    auto record = [&](int tag) { return [&, tag] { fired.emplace_back(tag, Clock::monotonic() - start); }; };
    Clock::scheduleAfter(3, record(3));
    Clock::scheduleAfter(1, record(1));
    Clock::scheduleAfter(2, record(21));
    Clock::scheduleAfter(2, record(22));  // same deadline: in the order made
    Clock::scheduleAfter(10, record(10));
    EXPECT_EQ(Clock::pendingTimerDelays(), (std::vector<double>{1, 2, 2, 3, 10}));

    Clock::advance(2.5);
    // The step passes the deadlines 1, 2 and 2. Each callback sees the clock at its own deadline,
    // and not at 2.5 where the step ends.
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], std::make_pair(1, 1.0));
    EXPECT_EQ(fired[1], std::make_pair(21, 2.0));
    EXPECT_EQ(fired[2], std::make_pair(22, 2.0));
    Clock::advance(0.5);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[3], std::make_pair(3, 3.0));
    // Delays count from the present: 10 - 3 leaves 7.
    EXPECT_EQ(Clock::pendingTimerDelays(), std::vector<double>{7});
}

TEST(Clock, DecimalStepsReachADeadlineSetAsTheirSum) {
    struct Case {
        double first, second;
    } cases[] = {{0.049, 0.001}, {0.1, 0.2}, {0.7, 0.1}, {2.9, 0.1}, {16.1, 0.2}};
    for (const auto& c : cases) {
        Clock::useManualTime(0);
        bool fired = false;
        // In doubles 0.1 + 0.2 is slightly more than 0.3, and adding the two steps to the clock
        // one by one rounds differently from adding their sum. The second step must still reach
        // the deadline, not stop a hair short of it.
        Clock::scheduleAfter(c.first + c.second, [&] { fired = true; });
        Clock::advance(c.first);
        EXPECT_FALSE(fired) << c.first;
        Clock::advance(c.second);
        EXPECT_TRUE(fired) << c.first << " + " << c.second;
    }
    EXPECT_EQ(Clock::pendingTimers(), 0u);
}

TEST(Clock, TimerScheduledWhileFiringFiresInTheSameAdvanceWhenDue) {
    Clock::useManualTime(0);
    int count = 0;
    std::function<void()> again = [&] {
        // Each call schedules the next one second later until the fifth. advance(3) therefore
        // fires at 1, 2 and 3, the last two scheduled during that same step, and advance(10) fires
        // the remaining two.
        if (++count < 5) Clock::scheduleAfter(1, again);
    };
    Clock::scheduleAfter(1, again);
    Clock::advance(3);
    EXPECT_EQ(count, 3);
    Clock::advance(10);
    EXPECT_EQ(count, 5);
}

TEST(Clock, CancelledTimerNeverFires) {
    Clock::useManualTime(0);
    bool fired = false;
    auto id = Clock::scheduleAfter(1, [&] { fired = true; });
    EXPECT_TRUE(Clock::cancel(id));
    // The first cancel removed the timer, so its id no longer matches anything.
    EXPECT_FALSE(Clock::cancel(id));
    Clock::advance(5);
    EXPECT_FALSE(fired);
}

TEST(Clock, RealTimerFiresOnTheClockThread) {
    std::atomic<bool> fired{false};
    auto caller = std::this_thread::get_id();
    std::atomic<bool> otherThread{false};
    Clock::scheduleAfter(0.001, [&] {
        // Stored before fired, so once the test sees fired it also reads the final value of
        // otherThread.
        otherThread = std::this_thread::get_id() != caller;
        fired = true;
    });
    EXPECT_TRUE(tovik::test::eventually([&] { return fired.load(); }));
    EXPECT_TRUE(otherThread);
}

// The clock thread sleeps until the earliest deadline: a nearer timer scheduled
// after a far one must still fire on time, and a far one scheduled after a near
// one must not hold it back.
TEST(Clock, RealTimersFireByDeadlineWhateverTheOrderTheyCameIn) {
    for (bool nearFirst : {false, true}) {
        SCOPED_TRACE(nearFirst);
        std::atomic<bool> nearFired{false};
        std::atomic<bool> farFired{false};
        auto scheduleNear = [&] { return Clock::scheduleAfter(0.001, [&] { nearFired = true; }); };
        auto scheduleFar = [&] { return Clock::scheduleAfter(3600, [&] { farFired = true; }); };
        Clock::TimerId far = 0;
        if (nearFirst) {
            scheduleNear();
            far = scheduleFar();
        } else {
            far = scheduleFar();
            scheduleNear();
        }
        EXPECT_TRUE(tovik::test::eventually([&] { return nearFired.load(); }));
        EXPECT_FALSE(farFired);
        // Success shows that the far timer was still pending. It also has to go before the
        // iteration ends, because its callback refers to locals of the loop body.
        EXPECT_TRUE(Clock::cancel(far));
    }
}

TEST(Clock, ManualTimedWaitEndsWhenTimeIsAdvancedPastItsDeadline) {
    Clock::useManualTime(0);
    std::mutex mutex;
    std::condition_variable cv;
    std::atomic<bool> returned{false};
    // Starts as true so that the false checked at the end can only come from the wait.
    bool result = true;
    std::thread waiter([&] {
        std::unique_lock lock(mutex);
        result = Clock::waitFor(cv, lock, 5.0, [] { return false; });
        returned = true;
    });
    ASSERT_TRUE(tovik::test::eventually([] { return Clock::pendingWaiters() == 1; }));
    Clock::advance(4.9);
    // Still waiting: its time has not run out, so the step cannot have woken it.
    EXPECT_EQ(Clock::pendingWaiters(), 1u);
    EXPECT_FALSE(returned);
    Clock::advance(0.1);
    // Joining comes before reading result, which is a plain bool written by the other thread.
    waiter.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(Clock::pendingTimers(), 0u);
}

// What a test steps by: none, then one for each thread in a timed wait; a wait
// leaves the count within the advance() that runs its time out, or when its
// condition is met, and one whose condition already holds never joins it.
TEST(Clock, PendingWaitersCountsTheTimedWaitsOnTheManualClock) {
    Clock::useManualTime(0);
    std::mutex mutex;
    std::condition_variable cv;
    bool ready = false;
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(Clock::waitFor(cv, lock, 1.0, [] { return true; }));
    }
    EXPECT_EQ(Clock::pendingWaiters(), 0u);
    std::thread shortWait([&] {
        std::unique_lock lock(mutex);
        Clock::waitFor(cv, lock, 1.0, [] { return false; });
    });
    // The second wait starts only after the first is counted, so the counts 1 and 2 are seen one
    // after the other whatever the scheduling.
    ASSERT_TRUE(tovik::test::eventually([] { return Clock::pendingWaiters() == 1; }));
    std::thread longWait([&] {
        std::unique_lock lock(mutex);
        Clock::waitFor(cv, lock, 100.0, [&] { return ready; });
    });
    ASSERT_TRUE(tovik::test::eventually([] { return Clock::pendingWaiters() == 2; }));
    Clock::advance(1);
    // Checked before the join: the wait that ran out has left the count by the time advance()
    // returns, even if its thread has not woken yet.
    EXPECT_EQ(Clock::pendingWaiters(), 1u);
    shortWait.join();
    EXPECT_EQ(Clock::pendingWaiters(), 1u);
    {
        std::lock_guard lock(mutex);
        // Changed under the mutex the waiter holds while testing its condition; otherwise the
        // change and the notification could fall between that test and its sleep and be lost.
        ready = true;
    }
    cv.notify_all();
    longWait.join();
    EXPECT_EQ(Clock::pendingWaiters(), 0u);
    EXPECT_EQ(Clock::pendingTimers(), 0u);
}

TEST(Clock, ManualTimedWaitEndsEarlyWhenTheConditionIsMet) {
    Clock::useManualTime(0);
    std::mutex mutex;
    std::condition_variable cv;
    bool ready = false;
    bool result = false;
    std::thread waiter([&] {
        std::unique_lock lock(mutex);
        result = Clock::waitFor(cv, lock, 100.0, [&] { return ready; });
    });
    ASSERT_TRUE(tovik::test::eventually([] { return Clock::pendingWaiters() == 1; }));
    {
        std::lock_guard lock(mutex);
        ready = true;
    }
    cv.notify_all();
    waiter.join();
    EXPECT_TRUE(result);
    // A wait that ends early takes its deadline timer with it, so nothing is left to fire at 100
    // s.
    EXPECT_EQ(Clock::pendingTimers(), 0u);
}

TEST(Clock, ManualReadingsAreExactWhileAnotherThreadAdvances) {
    const double start = 1000.0;
    Clock::useManualTime(start);
    const double monotonicStart = Clock::monotonic();
    constexpr int kSteps = 2000;  // of a millisecond each
    // Every reading is the start plus a whole number of steps, never a torn or
    // rounded value, and never goes back.
    const auto onAStep = [start](double wall) {
        // Finds the nearest whole number of milliseconds and then rebuilds the reading from whole
        // nanoseconds, so the exact comparison fails for a value even one rounding away from a
        // step.
        const long steps = std::lround((wall - start) * 1000.0);
        return wall == start + static_cast<double>(steps * 1000000) / 1e9;
    };
    std::atomic<bool> done{false};
    std::atomic<int> badReadings{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            double lastWall = start;
            double lastMonotonic = monotonicStart;
            while (!done.load()) {
                const double wall = Clock::now();
                const double monotonic = Clock::monotonic();
                if (!onAStep(wall) || wall < lastWall || monotonic < lastMonotonic) ++badReadings;
                lastWall = wall;
                lastMonotonic = monotonic;
            }
        });
    double firedAt = 0;
    // A plain double is enough here, because the callback runs inside advance() on this thread;
    // the readers do not touch it.
    Clock::scheduleAfter(0.5, [&] { firedAt = Clock::now(); });
    for (int i = 0; i < kSteps; ++i) Clock::advance(0.001);
    done = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(badReadings.load(), 0);
    EXPECT_EQ(firedAt, start + 0.5);
    EXPECT_EQ(Clock::now(), start + 2.0);
}

TEST(Clock, TheTimerThreadEndsAndALaterTimerStartsItAgainWithThosePending) {
    std::atomic<int> fired{0};
    Clock::scheduleAfter(0, [&] { ++fired; });
    ASSERT_TRUE(tovik::test::eventually([&] { return fired.load() == 1; }));
    ASSERT_TRUE(tovik::test::hasOtherThread("Tovik_Clock"));
    // Meant to be still pending when the thread is ended, so that it depends on the restart.
    Clock::scheduleAfter(0.05, [&] { ++fired; });
    Clock::endTimerThread();
    EXPECT_TRUE(tovik::test::goneAfterJoins("Tovik_Clock"));
    // Scheduling starts the thread again. The count reaches 3 only if the earlier 0.05 s timer
    // fires as well as this one, so ending the thread must not drop pending timers.
    Clock::scheduleAfter(0, [&] { ++fired; });
    EXPECT_TRUE(tovik::test::eventually([&] { return fired.load() == 3; }));
}
