#include "kit/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tovik::kit {
namespace {

// Waits like the loop's own wait, counting the waits and wake-ups.
class CountingWaiter : public RunLoop::Waiter {
public:
    void wait(std::chrono::nanoseconds bound) override {
        std::unique_lock lock(mutex_);
        ++waits;
        entered_.notify_all();
        if (bound == std::chrono::nanoseconds::max())
            woken_.wait(lock, [this] { return pending_; });
        else
            woken_.wait_for(lock, bound, [this] { return pending_; });
        pending_ = false;
    }
    void wake() override {
        {
            std::lock_guard lock(mutex_);
            ++wakes;
            pending_ = true;
        }
        woken_.notify_one();
    }
    // Blocks until the loop has gone into its wait that many times.
    void awaitWaits(int count) {
        std::unique_lock lock(mutex_);
        entered_.wait(lock, [&] { return waits >= count; });
    }
    int waits = 0;
    int wakes = 0;

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    std::condition_variable entered_;
    bool pending_ = false;
};

TEST(RunLoopWaiterTest, AnIdleLoopWaitsInTheWaiterAndWorkFromAnotherThreadWakesIt) {
    auto loop = RunLoop::main();
    auto waiter = std::make_shared<CountingWaiter>();
    loop->setWaiter(waiter);
    std::vector<int> ran;
    std::thread other([loop, waiter, &ran] {
        // Each block goes in only once the loop, idle, waits in the waiter.
        for (int i = 0; i < 3; ++i) {
            waiter->awaitWaits(i + 1);
            loop->performAndWait([&ran, i] { ran.push_back(i); });
        }
        loop->stop();
    });
    loop->run();
    other.join();
    loop->setWaiter(nullptr);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_GE(waiter->waits, 3);
    EXPECT_EQ(waiter->wakes, 4);  // three blocks and the stop
}

}  // namespace
}  // namespace tovik::kit
