#include "kit/runloop/RunLoop.h"
#include "kit/runloop/Thread.h"

#include "kit/ThreadName.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using tovik::kit::RunLoop;
using tovik::kit::Thread;

TEST(RunLoop, NamedThreadRunsPerformedBlocksInOrderOnItself) {
    auto thread = Thread::start("Tovik_Player_Recorder");
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::string> names;
    std::string systemName;
    for (int i = 0; i < 20; ++i)
        thread->perform([&, i] {
            std::lock_guard lock(mutex);
            order.push_back(i);
            names.push_back(tovik::kit::currentThreadName());
        });
    EXPECT_TRUE(thread->performAndWait([&] {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        systemName = name;
        EXPECT_TRUE(thread->isCurrent());
        EXPECT_EQ(RunLoop::current(), thread->runLoop());
    }));
    std::lock_guard lock(mutex);
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(names.front(), "Tovik_Player_Recorder");
    EXPECT_EQ(systemName, "Tovik_Player_Re");  // the system keeps 15 bytes
    EXPECT_FALSE(thread->isCurrent());
}

TEST(RunLoop, PerformAndWaitOnTheLoopsOwnThreadRunsAtOnce) {
    auto thread = Thread::start("Tovik_Pump");
    std::vector<int> order;
    thread->performAndWait([&] {
        order.push_back(1);
        thread->performAndWait([&] { order.push_back(2); });
        order.push_back(3);
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(RunLoop, AStoppedThreadRefusesWork) {
    auto thread = Thread::start("Tovik_Server");
    auto loop = thread->runLoop();
    thread->stop();
    bool ran = false;
    EXPECT_FALSE(loop->perform([&] { ran = true; }));
    EXPECT_FALSE(thread->performAndWait([&] { ran = true; }));
    EXPECT_FALSE(ran);
    thread->stop();  // again: nothing more
}

TEST(RunLoop, BlocksLeftWhenTheThreadEndsAreDroppedAndWaitersWoken) {
    std::atomic<bool> bodyMayEnd{false};
    auto thread = Thread::start("Tovik_Custom", [&] {
        while (!bodyMayEnd) std::this_thread::yield();
    });
    std::atomic<int> answer{-1};
    std::thread waiter([&] { answer = thread->performAndWait([] { FAIL() << "ran after the end"; }) ? 1 : 0; });
    // Whether the block is queued before the thread ends (then dropped) or after
    // (then refused), the waiter learns that it never ran.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bodyMayEnd = true;
    waiter.join();
    EXPECT_EQ(answer.load(), 0);
}

TEST(RunLoop, StopBeforeRunEndsTheNextRunAtOnce) {
    auto loop = RunLoop::main();
    loop->stop();
    loop->run();  // returns at once
    int ran = 0;
    loop->perform([&] {
        ++ran;
        loop->stop();
    });
    loop->perform([&] { ++ran; });
    loop->run();
    EXPECT_EQ(ran, 1);  // the second block waits for the next run
    EXPECT_EQ(loop->runUntilIdle(), 1u);
    EXPECT_EQ(ran, 2);
}

TEST(RunLoop, PumpingRunsWhatBlocksQueueAndKeepsToItsBounds) {
    auto loop = RunLoop::main();
    int depth = 0;
    std::function<void()> requeue = [&] {
        if (++depth < 5) loop->perform(requeue);
    };
    loop->perform(requeue);
    EXPECT_EQ(loop->runUntilIdle(), 5u);
    EXPECT_EQ(loop->runUntilIdle(), 0u);

    int runs = 0;
    std::function<void()> longChain = [&] {
        if (++runs < 1000) loop->perform(longChain);
    };
    loop->perform(longChain);
    EXPECT_EQ(loop->runUntilIdle(10), 10u);
    loop->runUntilIdle();
    EXPECT_EQ(runs, 1000);

    EXPECT_FALSE(loop->runUntil([] { return false; }, 0.01));
    std::atomic<bool> flag{false};
    std::thread setter([&] { flag = true; });  // no block for the loop: runUntil looks again by itself
    EXPECT_TRUE(loop->runUntil([&] { return flag.load(); }));
    setter.join();
}

// Producers race the loop's thread as it drains its batch and falls asleep: some
// pause now and then so that it sleeps in the middle, others perform in bursts.
// Every block runs, each producer's in its order.
TEST(RunLoop, ManyProducersRacingTheLoopsSleepLoseNoBlockAndKeepTheirOrder) {
    constexpr int kProducers = 6;
    constexpr int kBlocks = 3000;
    auto thread = Thread::start("Tovik_Pump");
    std::vector<int> next(kProducers, 0);  // the loop's thread alone touches it
    std::atomic<int> ran{0};
    std::atomic<bool> outOfOrder{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kBlocks; ++i) {
                thread->perform([&, p, i] {
                    if (next[static_cast<size_t>(p)]++ != i) outOfOrder = true;
                    ++ran;
                });
                if (p % 2 == 0 && i % 50 == 0) std::this_thread::sleep_for(std::chrono::microseconds(30));
            }
        });
    for (auto& producer : producers) producer.join();
    // A lost wake-up leaves the loop asleep with blocks waiting: the wait would hang.
    EXPECT_TRUE(thread->performAndWait([] {}));
    EXPECT_EQ(ran.load(), kProducers * kBlocks);
    EXPECT_FALSE(outOfOrder.load());
}
