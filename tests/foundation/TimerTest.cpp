/*
 * Follows a repeating timer from start through firing to stop, on a clock that the tests move by
 * hand with advanceAndPump. An accepted start makes the timer active and lets it hold itself; stop
 * ends the firing and gives up that hold. The blocks record into locals, which the tests then
 * compare with the firings expected for the time advanced.
 */
#include "foundation/Timer.h"

#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"

#include "support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using tovik::Timer;
using tovik::kit::Clock;
using tovik::kit::RunLoop;

namespace {

class TimerTest : public tovik::test::ManualClockTest {
protected:
    // Owned by a shared_ptr because a timer without such an owner does not start.
    std::shared_ptr<Timer> timer = std::make_shared<Timer>();
};

}  // namespace

TEST_F(TimerTest, FiresEveryIntervalFromOneIntervalAfterTheStart) {
    std::vector<double> firedAt;
    double start = Clock::monotonic();
    timer->startWithTimeout(2, [&] { firedAt.push_back(Clock::monotonic() - start); });
    EXPECT_TRUE(timer->isActive());
    // Seven steps of one second at an interval of 2 fire at 2, 4 and 6, hence three entries.
    for (int i = 0; i < 7; ++i) advanceAndPump(1);
    EXPECT_EQ(firedAt.size(), 3u);
    timer->stop();
    EXPECT_FALSE(timer->isActive());
    advanceAndPump(10);
    EXPECT_EQ(firedAt.size(), 3u);
}

TEST_F(TimerTest, ASecondStartWhileRunningChangesNothing) {
    std::vector<int> fired;
    timer->startWithTimeout(1, [&] { fired.push_back(1); });
    // Had this start taken hold, its shorter interval would put 2s in the list.
    timer->startWithTimeout(0.25, [&] { fired.push_back(2); });
    advanceAndPump(2);
    EXPECT_EQ(fired, (std::vector<int>{1, 1}));
}

TEST_F(TimerTest, BadStartsScheduleNothing) {
    struct Case {
        double interval;
        bool withBlock;
    };
    for (Case c : {Case{0, true}, Case{-1, true}, Case{1, false}}) {
        auto t = std::make_shared<Timer>();
        t->startWithTimeout(c.interval, c.withBlock ? std::function<void()>([] {}) : nullptr);
        EXPECT_FALSE(t->isActive()) << c.interval << " " << c.withBlock;
    }
    Timer notShared;  // cannot keep itself alive, so it never starts
    notShared.startWithTimeout(1, [] {});
    EXPECT_FALSE(notShared.isActive());
    // Catches a refused start that reports inactive but still left something scheduled on the
    // clock.
    EXPECT_EQ(Clock::pendingTimers(), 0u);
}

TEST_F(TimerTest, StopWithoutStartOrTwiceAndFromItsOwnBlock) {
    timer->stop();
    int fired = 0;
    timer->startWithTimeout(1, [&] {
        ++fired;
        timer->stop();  // re-enters the timer's lock on the same thread
    });
    advanceAndPump(5);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isActive());
    timer->stop();
}

TEST_F(TimerTest, ARunningTimerKeepsItselfAliveUntilStopped) {
    std::weak_ptr<Timer> weak = timer;
    int fired = 0;
    timer->startWithTimeout(1, [&] { ++fired; });
    // Drops the fixture's reference; the block captures just the counter, so it does not keep the
    // timer alive.
    timer.reset();
    advanceAndPump(2);
    EXPECT_EQ(fired, 2);
    ASSERT_FALSE(weak.expired());
    // The temporary from lock() dies with this statement, so the next check sees whether stop let
    // go of the last owner.
    weak.lock()->stop();
    EXPECT_TRUE(weak.expired());
}
