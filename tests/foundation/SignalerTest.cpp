#include "foundation/Signaler.h"

#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using tovik::Canceller;
using tovik::Signaler;
using tovik::kit::Clock;
using tovik::kit::RunLoop;

namespace {

// A wait on its own thread, so that the test can watch whether it has returned.
class Waiter {
public:
    Waiter(Signaler& signal, double timeoutMs, bool withObjectLock = false)
        : thread_([&signal, timeoutMs, withObjectLock, this] {
              if (withObjectLock)
                  signal.eventWait(timeoutMs);
              else
                  signal.eventWaitEx(timeoutMs);
              returned_ = true;
          }) {}
    ~Waiter() { thread_.join(); }
    bool returned() const { return returned_.load(); }
    // Under the manual clock: whether the wait has begun (its timeout is a timer).
    static bool sleeps() {
        return RunLoop::main()->runUntil([] { return Clock::pendingTimers() == 1; });
    }
    // Real time, a few milliseconds at most: long enough to see a waiter that
    // should still sleep, and a bound on one that should return.
    bool returnsWithin(double seconds) {
        return RunLoop::main()->runUntil([this] { return returned(); }, seconds);
    }

private:
    std::atomic<bool> returned_{false};
    std::thread thread_;
};

class CountingCanceller : public Canceller {
public:
    void start() override { ++starts; }
    std::atomic<int> starts{0};
};

}  // namespace

TEST(Signaler, AWaitConsumesAPendingSetAtOnceAndANegativeTimeoutKeepsIt) {
    Signaler signal;
    signal.eventNotifyEx();
    signal.eventWaitEx(-1);
    EXPECT_TRUE(signal.isSet());
    signal.eventWait(-1);
    EXPECT_TRUE(signal.isSet());
    signal.eventWaitEx(100000);  // returns at once: the state was set
    EXPECT_FALSE(signal.isSet());
    signal.set();
    signal.eventWaitEx(0);
    EXPECT_FALSE(signal.isSet());
    signal.eventWaitEx(0);  // clear: returns at once too
    EXPECT_FALSE(signal.isSet());
}

TEST(Signaler, ATimedWaitEndsAfterItsMillisecondsOfRealTime) {
    Signaler signal;
    auto start = std::chrono::steady_clock::now();
    signal.eventWaitEx(5);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
    EXPECT_FALSE(signal.isSet());
}

TEST(Signaler, ANotifyWakesASleepingWaiterPromptlyInBothWaitForms) {
    Clock::useManualTime(0);  // the wait's own timeout never comes
    for (bool withObjectLock : {false, true}) {
        Signaler signal;
        Waiter waiter(signal, 1000, withObjectLock);
        ASSERT_TRUE(waiter.sleeps());
        // eventNotify takes the object's lock: it must not wait for the waiter.
        signal.eventNotify();
        EXPECT_TRUE(waiter.returnsWithin(5)) << withObjectLock;
        EXPECT_FALSE(signal.isSet());
    }
}

TEST(Signaler, SetAloneWakesNobodyAndTheTimeoutStillClears) {
    Clock::useManualTime(0);
    Signaler signal;
    Waiter waiter(signal, 200);
    ASSERT_TRUE(waiter.sleeps());
    signal.set();
    EXPECT_FALSE(waiter.returnsWithin(0.003));
    EXPECT_TRUE(signal.isSet());
    Clock::advance(0.2);
    EXPECT_TRUE(waiter.returnsWithin(5));
    EXPECT_FALSE(signal.isSet());
}

TEST(Signaler, TwoNotifiesBeforeAnyWaitCountAsOne) {
    Clock::useManualTime(0);
    Signaler signal;
    signal.eventNotifyEx();
    signal.eventNotifyEx();
    signal.eventWaitEx(50);  // at once
    Waiter waiter(signal, 50);
    ASSERT_TRUE(waiter.sleeps());
    Clock::advance(0.049);
    EXPECT_FALSE(waiter.returnsWithin(0.002));
    Clock::advance(0.001);
    EXPECT_TRUE(waiter.returnsWithin(5));
}

TEST(Signaler, ResetAndCancellerCallsDoNotWaitForAWaiter) {
    Clock::useManualTime(0);
    Signaler signal;
    Waiter waiter(signal, 1000, true);
    ASSERT_TRUE(waiter.sleeps());
    auto canceller = std::make_shared<CountingCanceller>();
    EXPECT_EQ(signal.installCanceller(canceller), 0);
    signal.uninstallCanceller(0);
    signal.reset();
    EXPECT_FALSE(waiter.returned());
    signal.eventNotify();
    EXPECT_TRUE(waiter.returnsWithin(5));
}

TEST(Signaler, TheEmbeddedSignalCountsAsSet) {
    auto parent = std::make_shared<Signaler>();
    Signaler child(parent);
    Signaler grandchild(std::make_shared<Signaler>(parent));
    parent->set();
    child.eventNotifyEx();
    child.eventWaitEx(0);  // clears the child's own state only
    EXPECT_TRUE(child.isSet());
    EXPECT_TRUE(grandchild.isSet());
    parent->reset();
    EXPECT_FALSE(child.isSet());
    EXPECT_FALSE(grandchild.isSet());
}

TEST(Signaler, SetStartsEachInstalledCancellerOnce) {
    Signaler signal;
    std::vector<std::shared_ptr<CountingCanceller>> cancellers;
    EXPECT_EQ(signal.installCanceller(nullptr), -1);
    for (int i = 0; i < 3; ++i) {
        cancellers.push_back(std::make_shared<CountingCanceller>());
        EXPECT_EQ(signal.installCanceller(cancellers.back()), i);
    }
    signal.uninstallCanceller(1);
    signal.uninstallCanceller(-1);
    signal.uninstallCanceller(5);
    signal.set();
    signal.set();  // the list was dropped by the first set
    EXPECT_EQ(cancellers[0]->starts, 1);
    EXPECT_EQ(cancellers[1]->starts, 0);
    EXPECT_EQ(cancellers[2]->starts, 1);

    auto later = std::make_shared<CountingCanceller>();
    EXPECT_EQ(signal.installCanceller(later), 0);  // a new list for the next set
    signal.reset();                                // drops it unstarted
    signal.set();
    EXPECT_EQ(later->starts, 0);
}
