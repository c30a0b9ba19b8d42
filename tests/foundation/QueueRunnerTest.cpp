/*
 * Checks the order in which a QueueRunner runs its blocks, by having each block add a number to a
 * Recorder and comparing the whole sequence at the end. Blocks that must still be running when the
 * test acts spin on an atomic flag, which a second thread sets a few milliseconds later. The flags
 * and the recorder live on the test's stack and are captured by reference, so a test has to see
 * its blocks finished or dropped before it returns.
 */
#include "foundation/QueueRunner.h"

#include "kit/runloop/RunLoop.h"

#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using tovik::QueueRunner;

namespace {


// A subclass hands its own name to the base as the second argument; with no explicit name in the
// first, that becomes the queue's label.
class PTTController : public QueueRunner {
public:
    PTTController() : QueueRunner(std::nullopt, "PTTController") {}
};

}  // namespace

TEST(QueueRunner, RunSyncOnItsOwnQueueRunsAtOnceAlsoNested) {
    QueueRunner runner("MessageManager");
    tovik::test::Recorder<> recorder;
    std::atomic<bool> done{false};
    runner.runAsync([&] {
        recorder.add(1);
        runner.runSync([&] {
            recorder.add(2);
            // Already on the runner's queue, so waiting for that queue would never end. The block
            // has to run inline, which puts 3 between 2 and 4.
            runner.runSync([&] { recorder.add(3); });
            recorder.add(4);
        });
        recorder.add(5);
        done = true;
    });
    // runAsync does not wait for its block, so the main run loop is run until the block's last
    // statement has set the flag. Only then is the recorder complete.
    EXPECT_TRUE(tovik::kit::RunLoop::main()->runUntil([&] { return done.load(); }));
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(QueueRunner, RunSyncFromOutsideWaitsBehindQueuedAsyncBlocks) {
    QueueRunner runner("CallObserver");
    tovik::test::Recorder<> recorder;
    std::atomic<bool> release{false};
    runner.runAsync([&] {
        while (!release) std::this_thread::yield();
        recorder.add(1);
    });
    runner.runAsync([&] { recorder.add(2); });
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        release = true;
    });
    // The first block still holds the queue here, so a runSync that jumped ahead would record 3
    // before 1 and 2. The 4 added after it shows that the call returns only once its block has
    // run.
    runner.runSync([&] { recorder.add(3); });
    recorder.add(4);
    releaser.join();
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 2, 3, 4}));
}

TEST(QueueRunner, UnnamedRunnersBearTheClassNameAndStillHaveTheirOwnKeys) {
    QueueRunner first;
    QueueRunner second(std::nullopt);
    PTTController controller;
    EXPECT_EQ(first.queue()->label(), "QueueRunner");
    EXPECT_EQ(second.queue()->label(), "QueueRunner");
    EXPECT_EQ(controller.queue()->label(), "PTTController");
    EXPECT_EQ(QueueRunner("HistoryView").queue()->label(), "HistoryView");

    // A block on the first runner calling runSync on the second waits for the
    // second's queue, behind its earlier blocks, instead of running inline.
    tovik::test::Recorder<> recorder;
    std::atomic<bool> release{false};
    second.runAsync([&] {
        while (!release) std::this_thread::yield();
        recorder.add(1);
    });
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        release = true;
    });
    first.runSync([&] {
        second.runSync([&] { recorder.add(2); });
        recorder.add(3);
    });
    releaser.join();
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 2, 3}));
}

// Closing waits for the block that runs and drops what waits or comes later,
// whether queued, delayed or run synchronously; a block may close its own runner.
TEST(QueueRunner, AClosableRunnerClosedWaitsForTheRunningBlockAndDropsEveryOther) {
    // With manual time the block delayed by one second comes due at the advance below, after the
    // close, and not by chance during the test.
    tovik::kit::Clock::useManualTime();
    QueueRunner runner("MessageManager", QueueRunner::Closable::Yes);
    tovik::test::Recorder<> recorder;
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    runner.runAsync([&] {
        started = true;
        while (!release) std::this_thread::yield();
        recorder.add(1);
    });
    runner.runAsync([&] { recorder.add(2); });
    runner.runAfter(1.0, [&] { recorder.add(3); });
    while (!started) std::this_thread::yield();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        release = true;
    });
    // The first block is spinning at this point with a second one queued behind it. Recording 4
    // after 1 shows that close() came back only when the running block had ended.
    EXPECT_TRUE(runner.close());
    recorder.add(4);
    releaser.join();
    runner.runAsync([&] { recorder.add(5); });
    runner.runSync([&] { recorder.add(6); });
    tovik::kit::Clock::advance(1.0);
    // Syncing on the queue itself flushes whatever might have reached it. The runner's own runSync
    // would not do, because a closed runner drops the block.
    runner.queue()->sync([] {});
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 4}));

    QueueRunner own("Player", QueueRunner::Closable::Yes);
    std::atomic<bool> done{false};
    own.runAsync([&] {
        // Called from the runner's own block, close() must not wait for that block to end. The
        // block runs on and records 7, while the nested runSync is dropped although it is on its
        // own queue.
        own.close();
        recorder.add(7);
        own.runSync([&] { recorder.add(8); });
        done = true;
    });
    own.runAsync([&] { recorder.add(9); });
    EXPECT_TRUE(tovik::kit::RunLoop::main()->runUntil([&] { return done.load(); }));
    own.queue()->sync([] {});
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 4, 7}));

    // Only a closable runner can be closed: any other goes on running what it gets.
    QueueRunner plain("Recorder");
    EXPECT_FALSE(plain.close());
    plain.runSync([&] { recorder.add(10); });
    EXPECT_EQ(recorder.values().back(), 10);
}
