/*
 * Tests a wait that first polls a condition for a short, self-adjusting time and then calls a
 * sleep function. The adjusting step is tested alone through learn(), with durations given as
 * numbers, so those cases need no real waiting. The tests of wait() count calls of the ready
 * function instead: one call means a look without spinning, a second call means the spin was
 * entered.
 */
#include "foundation/SpinThenSleep.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using tovik::SpinThenSleep;

TEST(SpinThenSleep, TheSpinLengthFollowsHowLongTheSleptWaitsTook) {
    struct Case {
        const char* what;
        microseconds before;
        bool early;
        bool came;
        std::chrono::nanoseconds took;
        std::chrono::nanoseconds after;
    };
    // A wait that came later than the spin but within reach sets the length to one and a half
    // times its duration: 100 gives 150 and 10 gives 15, while 240 would give 360 and is held at
    // kLongestSpin. A wait that timed out or took far too long halves the length, 50 to 25. Zero
    // halved stays zero, yet a later short wait can raise it again.
    const Case cases[] = {
        {"the spin saw it come", microseconds(50), true, true, microseconds(20), microseconds(50)},
        {"came soon after the spin", microseconds(50), false, true, microseconds(100), microseconds(150)},
        {"came within the spin's length all the same", microseconds(50), false, true, microseconds(20),
         microseconds(50)},
        {"no longer than the longest spin", microseconds(200), false, true, microseconds(240),
         SpinThenSleep::kLongestSpin},
        {"came, but later than any spin reaches", microseconds(50), false, true, milliseconds(3), microseconds(25)},
        {"timed out", microseconds(50), false, false, microseconds(100), microseconds(25)},
        {"no spin left, and a wait that came soon", microseconds(0), false, true, microseconds(10),
         microseconds(15)},
        {"no spin left, and a long wait", microseconds(0), false, true, milliseconds(100), microseconds(0)},
    };
    for (const Case& c : cases) {
        SpinThenSleep spin(c.before);
        spin.learn(c.early, c.came, c.took);
        EXPECT_EQ(spin.spinLength(), c.after) << c.what;
    }
}

TEST(SpinThenSleep, SleepRunsAfterEverySpinAndGivesTheWaitItsAnswer) {
    struct Case {
        const char* what;
        int readyOnCall;  // 0: never
        bool came;
    };
    const Case cases[] = {
        {"ready before the spin", 1, true},
        {"ready during the spin", 2, true},
        {"never ready, timed out", 0, false},
    };
    for (const Case& c : cases) {
        SpinThenSleep spin(SpinThenSleep::kLongestSpin);
        int calls = 0;
        int sleeps = 0;
        // The sleep function runs once even when the condition was already seen, and its answer is
        // what wait() returns. A sleep function must therefore cope with a condition that already
        // holds.
        const bool answer = spin.wait([&] { return ++calls == c.readyOnCall; },
                                      [&] {
                                          ++sleeps;
                                          return c.came;
                                      });
        EXPECT_EQ(sleeps, 1) << c.what;
        EXPECT_EQ(answer, c.came) << c.what;
        // For the condition that never holds, the number of looks depends on how fast the machine
        // spins, so it is not checked.
        if (c.readyOnCall > 0) {
            EXPECT_EQ(calls, c.readyOnCall) << c.what;
        }
    }
}

TEST(SpinThenSleep, ANoSpinLengthSleepsAtOnce) {
    SpinThenSleep spin(microseconds(0));
    int calls = 0;
    // The condition would hold at the second look, so a count of 1 proves that no spin took place.
    spin.wait([&] { return ++calls > 1; }, [] { return true; });
    EXPECT_EQ(calls, 1);
}

// Spinners held inside their spin (their ready() blocks on its second call, the
// first inside the spin) fill every place: a further wait sleeps after one look,
// and one that comes after they are done spins again.
TEST(SpinThenSleep, NoMoreThanItsSpinnersSpinAtOnce) {
    SpinThenSleep spin(SpinThenSleep::kLongestSpin);
    std::atomic<int> held{0};
    std::atomic<bool> release{false};
    std::vector<std::thread> spinners;
    for (int i = 0; i < SpinThenSleep::kMostSpinning; ++i)
        spinners.emplace_back([&] {
            int calls = 0;
            spin.wait(
                [&] {
                    if (++calls == 2) {
                        ++held;
                        while (!release.load()) std::this_thread::yield();
                    }
                    return false;
                },
                [] { return true; });
        });
    // All places must be taken before the next wait starts; with one still free, that wait would
    // spin and count 2.
    ASSERT_TRUE(tovik::test::eventually([&] { return held.load() == SpinThenSleep::kMostSpinning; }));
    int calls = 0;
    spin.wait([&] { return ++calls > 1; }, [] { return true; });
    EXPECT_EQ(calls, 1);
    release = true;
    for (auto& spinner : spinners) spinner.join();

    // The held waits have taught the object new lengths. If they had brought it to zero, the wait
    // below would sleep at once for that reason, and its count would say nothing about free
    // places.
    ASSERT_GT(spin.spinLength().count(), 0);
    calls = 0;
    spin.wait([&] { return ++calls > 1; }, [] { return true; });
    EXPECT_EQ(calls, 2);
}

}  // namespace
