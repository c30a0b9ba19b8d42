// The orderly end of the worker pool: its threads end once their jobs have run out,
// and a later job starts them again.
#include "kit/dispatch/DispatchQueue.h"
#include "kit/dispatch/WorkerPool.h"

#include "support/Eventually.h"
#include "support/ThreadNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace tovik {
namespace {

using kit::DispatchQueue;
using kit::WorkerPool;
using namespace std::chrono_literals;

constexpr auto kBound = 30s;

// Runs jobs on a serial queue and a global one until both have run.
void runSomeJobs() {
    std::atomic<int> ran{0};
    const auto serial = DispatchQueue::makeSerial("ending");
    for (int i = 0; i < 8; ++i) {
        serial->async([&] { ++ran; });
        DispatchQueue::global()->async([&] { ++ran; });
    }
    ASSERT_TRUE(test::eventually([&] { return ran.load() == 16; }));
}

TEST(WorkerPoolEnd, EveryThreadEndsOnceTheJobsHaveRunOutAndALaterJobStartsThemAgain) {
    runSomeJobs();
    ASSERT_TRUE(test::hasOtherThread(WorkerPool::kThreadName));
    EXPECT_TRUE(WorkerPool::shared().endThreads(kBound));
    EXPECT_TRUE(test::goneAfterJoins(WorkerPool::kThreadName));
    runSomeJobs();
    EXPECT_TRUE(WorkerPool::shared().endThreads(kBound)) << "and they end again";
    EXPECT_TRUE(test::goneAfterJoins(WorkerPool::kThreadName));
}

TEST(WorkerPoolEnd, AJobStillRunningAtTheBoundEndsNoneAndRunsOn) {
    std::promise<void> release;
    auto held = release.get_future().share();
    std::atomic<bool> done{false};
    DispatchQueue::global()->async([held, &done] {
        held.wait();
        done = true;
    });
    runSomeJobs();
    EXPECT_FALSE(WorkerPool::shared().endThreads(10ms));
    runSomeJobs();
    release.set_value();
    ASSERT_TRUE(test::eventually([&] { return done.load(); }));
    EXPECT_TRUE(WorkerPool::shared().endThreads(kBound));
    EXPECT_TRUE(test::goneAfterJoins(WorkerPool::kThreadName));
}

// A job submitted while the threads end waits for the next one, which the end starts.
TEST(WorkerPoolEnd, AJobSubmittedWhileTheThreadsEndRuns) {
    runSomeJobs();
    static std::atomic<int> ran{0};
    std::atomic<bool> stop{false};
    std::thread submitter([&] {
        while (!stop) {
            DispatchQueue::global()->async([] { ++ran; });
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 20; ++i) WorkerPool::shared().endThreads(20ms);
    stop = true;
    submitter.join();
    std::atomic<bool> last{false};
    DispatchQueue::global()->async([&] { last = true; });
    EXPECT_TRUE(test::eventually([&] { return last.load(); }));
}

}  // namespace
}  // namespace tovik
