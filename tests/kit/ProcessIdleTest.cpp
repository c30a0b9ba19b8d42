// The tests' look at the process before they move the manual clock: a thread that
// runs or may run keeps it busy, a thread asleep in a wait does not.
#include "support/ProcessIdle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tovik {
namespace {

TEST(OtherThreadsIdle, ARunningThreadIsBusyAndAThreadInAWaitIsIdle) {
    std::atomic<bool> spinning{true};
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
    std::thread worker([&] {
        while (spinning.load()) {
        }
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return released; });
    });
    // Running or preempted, a spinning thread is never asleep.
    EXPECT_FALSE(test::otherThreadsIdle());
    spinning = false;
    EXPECT_TRUE(test::untilOtherThreadsIdle());
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    cv.notify_all();
    worker.join();
    EXPECT_TRUE(test::otherThreadsIdle()) << "the caller's own thread never counts";
}

}  // namespace
}  // namespace tovik
