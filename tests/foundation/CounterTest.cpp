/*
 * Checks a counter that carries an invalid flag beside its value. set() stores a value and clears
 * the flag, while increase() and decrease() raise it when they change the value. HookCounter
 * counts the onChanged() calls, so a test can tell a real change from a call that did nothing.
 */
#include "foundation/Counter.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace {

class HookCounter : public tovik::Counter {
public:
    int hooks = 0;

protected:
    void onChanged() override { ++hooks; }
};

}  // namespace

TEST(Counter, SetAnswersWhetherTheValueChangedAndClearsTheFlag) {
    HookCounter counter;
    EXPECT_EQ(counter.get(), 0);
    EXPECT_FALSE(counter.isInvalid());
    EXPECT_TRUE(counter.set(5));
    EXPECT_EQ(counter.hooks, 1);
    counter.invalidate();
    EXPECT_TRUE(counter.isInvalid());
    EXPECT_EQ(counter.hooks, 1);  // invalidate calls no hook
    // Setting the value it already has answers false and runs no hook, but still clears the flag.
    EXPECT_FALSE(counter.set(5));
    EXPECT_FALSE(counter.isInvalid());
    EXPECT_EQ(counter.hooks, 1);
}

TEST(Counter, IncreaseAndDecreaseSetTheFlagOnlyWhenTheyChangeTheValue) {
    HookCounter counter;
    counter.decrease();  // at 0: nothing
    EXPECT_EQ(counter.get(), 0);
    EXPECT_FALSE(counter.isInvalid());
    EXPECT_EQ(counter.hooks, 0);
    counter.increase();
    EXPECT_EQ(counter.get(), 1);
    EXPECT_TRUE(counter.isInvalid());
    EXPECT_EQ(counter.hooks, 1);
    // Also clears the flag raised by increase(), so the check below shows that decrease() left it
    // alone.
    counter.set(-3);
    counter.decrease();  // negative: nothing
    EXPECT_EQ(counter.get(), -3);
    EXPECT_FALSE(counter.isInvalid());
    counter.set(2);
    counter.decrease();
    EXPECT_EQ(counter.get(), 1);
    EXPECT_TRUE(counter.isInvalid());

    counter.set(std::numeric_limits<int32_t>::max());
    // Read after set(), which runs the hook itself.
    int hooks = counter.hooks;
    counter.increase();  // would overflow: nothing
    EXPECT_EQ(counter.get(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(counter.hooks, hooks);
}

TEST(Counter, ConcurrentChangesAreNotLost) {
    tovik::Counter counter;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) counter.increase();
        });
    for (auto& thread : threads) thread.join();
    // Four threads with 1000 steps each; a lost update would leave less.
    EXPECT_EQ(counter.get(), 4000);
}
