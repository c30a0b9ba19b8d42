/*
 * Checks the order, the threads and the lifetime of blocks put on serial, main and global queues.
 * Blocks note what they saw in a recorder or in atomics, and the test reads these after a step
 * that waits for the blocks: an empty sync on a serial queue, or a turn of the main run loop.
 * Blocks capture the test's locals by reference, so that wait also keeps the locals alive long
 * enough. The main queue moves only when the main thread runs its loop or syncs on it, so those
 * tests must run on the main thread.
 */
#include "kit/dispatch/DispatchQueue.h"

#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"

#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using tovik::kit::Clock;
using tovik::kit::DispatchQueue;
using tovik::kit::RunLoop;

TEST(DispatchQueue, SerialQueueRunsBlocksOneAtATimeInOrder) {
    auto queue = DispatchQueue::makeSerial("test.serial");
    tovik::test::Recorder<> recorder;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 200; ++i) {
        queue->async([&, i] {
            // fetch_add answers the count before it was raised, so anything but 0 means another
            // block is between its two steps at this moment.
            if (running.fetch_add(1) != 0) overlapped = true;
            recorder.add(i);
            running.fetch_sub(1);
        });
    }
    // An empty sync is the barrier: it returns after the 200 blocks ahead of it, so the recorder
    // is complete.
    queue->sync([] {});
    std::vector<int> expected(200);
    for (int i = 0; i < 200; ++i) expected[i] = i;
    EXPECT_EQ(recorder.values(), expected);
    EXPECT_FALSE(overlapped);
}

TEST(DispatchQueue, SyncAndAsyncFromManyThreadsNeverOverlap) {
    auto queue = DispatchQueue::makeSerial("test.serial");
    std::atomic<int> running{0};
    std::atomic<int> ran{0};
    std::atomic<bool> overlapped{false};
    auto body = [&] {
        if (running.fetch_add(1) != 0) overlapped = true;
        // Giving up the processor while counted as running widens the gap in which a second block
        // could be caught.
        std::this_thread::yield();
        running.fetch_sub(1);
        ran.fetch_add(1);
    };
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                // The sum alternates the two calls and makes neighbouring threads start
                // differently: thread 0 begins with async, thread 1 with sync. Each thread queues
                // 50 of either kind, 400 blocks over the four.
                if ((i + t) % 2)
                    queue->sync(body);
                else
                    queue->async(body);
            }
        });
    for (auto& caller : callers) caller.join();
    // The joins prove only that the blocks were queued; this waits for the async ones still to
    // run.
    queue->sync([] {});
    EXPECT_EQ(ran.load(), 400);
    EXPECT_FALSE(overlapped);
}

TEST(DispatchQueue, SyncRunsAfterTheBlocksQueuedBeforeItAndReturnsAfterIt) {
    auto queue = DispatchQueue::makeSerial("test.serial");
    tovik::test::Recorder<> recorder;
    std::atomic<bool> release{false};
    // The first block holds the queue until it is released, so blocks 2 and 3 are sure to pile up
    // behind it.
    queue->async([&] {
        while (!release) std::this_thread::yield();
        recorder.add(1);
    });
    queue->async([&] { recorder.add(2); });
    // The release has to come from another thread, as this one is held in the sync below.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        release = true;
    });
    queue->sync([&] { recorder.add(3); });
    // Runs on the calling thread; a sync that returned early would let the 4 in before the 3.
    recorder.add(4);
    releaser.join();
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 2, 3, 4}));
}

TEST(DispatchQueue, SyncOnTheQueueThatRunsTheCallerRunsAtOnce) {
    auto queue = DispatchQueue::makeSerial("test.serial");
    auto other = DispatchQueue::makeSerial("test.other");
    tovik::test::Recorder<> recorder;
    // The block already occupies the queue, so an inner sync that queued itself and waited would
    // hang for ever. It has to run in place, which puts 2 and 3 before the outer block's 4.
    queue->sync([&] {
        recorder.add(1);
        queue->sync([&] {
            recorder.add(2);
            // Also through another queue's block that this thread runs inside sync().
            other->sync([&] { queue->sync([&] { recorder.add(3); }); });
        });
        recorder.add(4);
    });
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 2, 3, 4}));
}

TEST(DispatchQueue, MainQueueBlocksRunOnTheMainThreadWhenItsRunLoopRuns) {
    ASSERT_TRUE(RunLoop::isMainThread());
    tovik::test::Recorder<> recorder;
    std::atomic<bool> allOnMain{true};
    std::thread producer([&] {
        for (int i = 0; i < 5; ++i)
            DispatchQueue::main()->async([&, i] {
                if (!RunLoop::isMainThread()) allOnMain = false;
                recorder.add(i);
            });
    });
    // Joining first means the five blocks are queued before the loop runs, in the order of one
    // producer.
    producer.join();
    EXPECT_TRUE(recorder.values().empty());  // nobody ran the main loop yet
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(recorder.values(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(allOnMain);
}

// Another thread posting to the main queue at the same moment must not hold back
// a block the main thread queued: the main loop's next turn runs it, and a block
// queued on the queue runs before one queued on the loop after it.
TEST(DispatchQueue, AMainQueueBlockIsOnTheMainLoopOnceAsyncReturnsWhateverOtherThreadsPost) {
    std::atomic<bool> producing{true};
    std::atomic<int> outstanding{0};
    std::thread producer([&] {
        // A few blocks at a time, so that the main loop's drains end.
        while (producing) {
            // Only this thread raises the count, so it never passes 4. Without the limit the
            // producer could refill the queue faster than a drain empties it.
            if (outstanding.load() >= 4) {
                std::this_thread::yield();
                continue;
            }
            ++outstanding;
            DispatchQueue::main()->async([&] { --outstanding; });
        }
    });
    int heldBack = 0;
    for (int round = 0; round < 20000; ++round) {
        // Both blocks run on the main thread, inside runUntil, so the vector needs no lock.
        std::vector<int> order;
        DispatchQueue::main()->async([&] { order.push_back(1); });
        RunLoop::main()->perform([&] { order.push_back(2); });
        RunLoop::main()->runUntil([&] { return order.size() == 2; }, 10);
        // Catches a missing block as well as a wrong order: {2, 1} and {2} both count as held
        // back.
        if (order != std::vector<int>{1, 2}) ++heldBack;
    }
    producing = false;
    producer.join();
    // The producer's last blocks still refer to the counter, so they are run off before it goes
    // out of scope.
    RunLoop::main()->runUntil([&] { return outstanding.load() == 0; }, 10);
    EXPECT_EQ(heldBack, 0);
}

TEST(DispatchQueue, MainQueueSyncOnTheMainThreadRunsTheWaitingBlocksFirst) {
    tovik::test::Recorder<> recorder;
    DispatchQueue::main()->async([&] { recorder.add(1); });
    DispatchQueue::main()->async([&] { recorder.add(2); });
    // Waiting for the loop would hang here, since this is the thread that runs it. The sync works
    // through the queue itself, oldest block first.
    DispatchQueue::main()->sync([&] { recorder.add(3); });
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 2, 3}));
    RunLoop::main()->runUntilIdle();  // the drain queued for the two blocks finds nothing left
    EXPECT_EQ(recorder.values().size(), 3u);
}

TEST(DispatchQueue, MainQueueSyncFromAnotherThreadWaitsForTheMainThread) {
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        DispatchQueue::main()->sync([&] { ranOnMain = RunLoop::isMainThread(); });
        returned = true;
    });
    // The main thread has to run its loop before it joins: the caller cannot finish until its
    // block has run here.
    EXPECT_TRUE(RunLoop::main()->runUntil([&] { return returned.load(); }));
    caller.join();
    EXPECT_TRUE(ranOnMain);
}

TEST(DispatchQueue, GlobalQueueRunsBlocksConcurrently) {
    // Two blocks that each wait for the other can only finish side by side.
    std::atomic<int> arrived{0};
    std::atomic<int> finished{0};
    for (int i = 0; i < 2; ++i)
        DispatchQueue::global()->async([&] {
            // On a queue that ran one block at a time the first would wait here for ever and the
            // count would stay at 1.
            arrived.fetch_add(1);
            while (arrived.load() < 2) std::this_thread::yield();
            finished.fetch_add(1);
        });
    EXPECT_TRUE(RunLoop::main()->runUntil([&] { return finished.load() == 2; }));
}

TEST(DispatchQueue, BlockingBlocksBeyondTheProcessorsDoNotStarveTheOthers) {
    // Every block waits until all have started: more of them than processors.
    const int blocks = static_cast<int>(std::max(2u, std::thread::hardware_concurrency())) + 3;
    std::atomic<int> arrived{0};
    std::atomic<int> finished{0};
    // With 8 processors this queues 11 blocks. hardware_concurrency may answer 0 when it does not
    // know, and the floor of 2 then gives 5. A pool limited to one thread per processor would
    // never start the last ones.
    for (int i = 0; i < blocks; ++i)
        DispatchQueue::global(DispatchQueue::Priority::Background)->async([&] {
            arrived.fetch_add(1);
            while (arrived.load() < blocks) std::this_thread::sleep_for(std::chrono::microseconds(100));
            finished.fetch_add(1);
        });
    EXPECT_TRUE(RunLoop::main()->runUntil([&] { return finished.load() == blocks; }));
}

TEST(DispatchQueue, GlobalQueuesAreOnePerPriority) {
    using P = DispatchQueue::Priority;
    // Pointers are compared, so asking twice for one priority must give the same queue object.
    EXPECT_EQ(DispatchQueue::global(P::High), DispatchQueue::global(P::High));
    EXPECT_NE(DispatchQueue::global(P::High), DispatchQueue::global(P::Background));
    EXPECT_FALSE(DispatchQueue::global(P::Low)->isSerial());
    EXPECT_TRUE(DispatchQueue::main()->isSerial());
    // sync on a global queue runs on the calling thread.
    std::thread::id ranOn;
    DispatchQueue::global(P::Default)->sync([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(DispatchQueue, AfterQueuesBlocksInDueOrderOnTheManualClock) {
    // Time stands at 0 and moves only through advance, so the delays need no real waiting.
    Clock::useManualTime(0);
    auto queue = DispatchQueue::makeSerial("test.after");
    tovik::test::Recorder<> recorder;
    queue->after(2, [&] { recorder.add(2); });
    queue->after(1, [&] { recorder.add(1); });
    // Due between blocks 1 and 2, so a cancel that failed would show as 1, 15, 2.
    auto cancelled = queue->after(1.5, [&] { recorder.add(15); });
    queue->after(3, [&] { recorder.add(3); });
    EXPECT_TRUE(Clock::cancel(cancelled));

    Clock::advance(0.99);
    queue->sync([] {});
    EXPECT_TRUE(recorder.values().empty());
    // The time is now 2.49: blocks 1 and 2 fall due in one step and must run by due time, though 2
    // was queued first. The next advance reaches 3.49 and brings 3.
    Clock::advance(1.5);
    queue->sync([] {});
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 2}));
    Clock::advance(1);
    queue->sync([] {});
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 2, 3}));
}

TEST(DispatchQueue, SpecificDataIsThatOfTheQueueRunningNow) {
    // The address is the key, not the value: both hold 0 and are still two keys.
    static const char keyA = 0;
    static const char keyB = 0;
    auto a = DispatchQueue::makeSerial("test.a");
    auto b = DispatchQueue::makeSerial("test.b");
    int valueA = 1;
    int valueB = 2;
    a->setSpecific(&keyA, &valueA);
    b->setSpecific(&keyB, &valueB);

    EXPECT_EQ(DispatchQueue::getSpecific(&keyA), nullptr);
    void* seenInA = nullptr;
    // Starts as something other than null, so the null expected later can only come from the
    // lookup inside b.
    void* seenAInB = &valueA;
    void* seenBInB = nullptr;
    void* seenAfterB = nullptr;
    a->sync([&] {
        seenInA = DispatchQueue::getSpecific(&keyA);
        b->sync([&] {
            seenAInB = DispatchQueue::getSpecific(&keyA);
            seenBInB = DispatchQueue::getSpecific(&keyB);
        });
        // Back in a's block after the nested sync, the lookup must follow a again, not b.
        seenAfterB = DispatchQueue::getSpecific(&keyA);
    });
    EXPECT_EQ(seenInA, &valueA);
    EXPECT_EQ(seenAInB, nullptr);
    EXPECT_EQ(seenBInB, &valueB);
    EXPECT_EQ(seenAfterB, &valueA);

    std::atomic<void*> seenAsync{nullptr};
    a->async([&] { seenAsync = DispatchQueue::getSpecific(&keyA); });
    a->sync([] {});
    EXPECT_EQ(seenAsync.load(), &valueA);
}

TEST(DispatchQueue, AQueueLivesWhileItHasBlocks) {
    std::atomic<bool> ran{false};
    {
        // This handle is gone at the closing brace while the block may still be asleep or not yet
        // started, so the queue has to live on without it.
        auto queue = DispatchQueue::makeSerial("test.short");
        queue->async([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ran = true;
        });
    }
    EXPECT_TRUE(RunLoop::main()->runUntil([&] { return ran.load(); }));
}
