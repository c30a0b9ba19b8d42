/*
 * Checks timers on a manual clock, where a firing takes two steps: advancing the clock queues it
 * in the timer's run loop, and the block runs when that loop does. advanceAndPump() does both,
 * while tests that call Clock::advance() alone look at what lies between.
 */
#include "kit/runloop/RunLoopTimer.h"

#include "kit/clock/Clock.h"
#include "kit/runloop/Thread.h"

#include "support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using tovik::kit::Clock;
using tovik::kit::RunLoop;
using tovik::kit::RunLoopTimer;
using tovik::kit::Thread;

namespace {

class RunLoopTimerTest : public tovik::test::ManualClockTest {
protected:
    std::vector<std::string> fired;
};

}  // namespace

TEST_F(RunLoopTimerTest, TimersFireInDueOrderOnTheManualClock) {
    auto every = RunLoopTimer::scheduledTimer(1, true, [&] { fired.push_back("every1"); });
    auto once = RunLoopTimer::scheduledTimer(2.5, false, [&] { fired.push_back("once2.5"); });
    advanceAndPump(0.999);
    EXPECT_TRUE(fired.empty());
    // The clock goes from 0.999 to 3.499, past firings due at 1, 2, 2.5 and 3, which gives the
    // order expected below.
    advanceAndPump(2.5);
    EXPECT_EQ(fired, (std::vector<std::string>{"every1", "every1", "once2.5", "every1"}));
    EXPECT_TRUE(every->isValid());
    EXPECT_FALSE(once->isValid());  // a one-shot timer ends after its firing
    every->invalidate();
    advanceAndPump(5);
    EXPECT_EQ(fired.size(), 4u);
    EXPECT_EQ(Clock::pendingTimers(), 0u);
}

TEST_F(RunLoopTimerTest, FiringsAlreadyDueDoNotRunAfterInvalidate) {
    auto timer = RunLoopTimer::scheduledTimer(1, true, [&] { fired.push_back("tick"); });
    Clock::advance(3);  // three firings wait in the loop
    // Must also silence firings that the loop has already queued.
    timer->invalidate();
    RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(fired.empty());
}

TEST_F(RunLoopTimerTest, ATimerMayInvalidateItselfFromItsBlock) {
    // Captured by reference, as the timer does not exist yet when the block is made. The block
    // first runs in the pump, after the assignment.
    std::shared_ptr<RunLoopTimer> timer;
    timer = RunLoopTimer::scheduledTimer(1, true, [&] {
        fired.push_back("tick");
        if (fired.size() == 2) timer->invalidate();
    });
    advanceAndPump(10);
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTimerTest, NonPositiveRepeatingIntervalFiresOnce) {
    // Repeating every 0 seconds would be due again at the same instant without end, so such a
    // timer counts as one-shot.
    auto timer = RunLoopTimer::scheduledTimer(0, true, [&] { fired.push_back("tick"); });
    advanceAndPump(0);
    advanceAndPump(1);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTimerTest, AScheduledTimerKeepsItselfAliveAndEndsWhenItsTargetGoes) {
    struct Target {
        int ticks = 0;
    };
    auto target = std::make_shared<Target>();
    // The target is passed beside the block, which gets it as an argument. The timer does not keep
    // it alive, so the reset below destroys it.
    std::weak_ptr<RunLoopTimer> weakTimer = RunLoopTimer::schedule<Target>(
        RunLoop::main(), 1, true, target, [](Target& t) { ++t.ticks; });
    advanceAndPump(2);
    EXPECT_EQ(target->ticks, 2);
    ASSERT_FALSE(weakTimer.expired());  // nobody but the clock holds it
    target.reset();
    advanceAndPump(1);  // finds the target gone
    EXPECT_TRUE(weakTimer.expired());
    EXPECT_EQ(Clock::pendingTimers(), 0u);
}

TEST_F(RunLoopTimerTest, ATimerFiresOnTheThreadOfItsRunLoop) {
    auto thread = Thread::start("Tovik_Server");
    // Atomic because the block runs on the server thread while the test reads from its own.
    std::atomic<bool> onThread{false};
    std::atomic<int> ticks{0};
    auto timer = RunLoopTimer::schedule(thread->runLoop(), 10, true, [&] {
        onThread = thread->isCurrent();
        ++ticks;
    });
    Clock::advance(10);
    // The empty block queues behind the firing, so once it has run, the firing has too.
    thread->performAndWait([] {});
    EXPECT_EQ(ticks.load(), 1);
    EXPECT_TRUE(onThread);
    thread->stop();
    Clock::advance(10);  // the loop has finished: the timer ends itself
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(ticks.load(), 1);
}
