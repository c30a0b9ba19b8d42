#pragma once

#include "kit/AdaptiveMutex.h"
#include "kit/Wakeup.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tovik::kit {

// The run loop of one thread: a FIFO of blocks that the owning thread runs, one
// at a time, while it runs the loop. Timers (RunLoopTimer) and the main dispatch
// queue deliver their work through it.
//
// perform() and stop() may be called from any thread. run(), runUntil() and
// runUntilIdle() must be called on the owning thread. Once the owning thread has
// ended, the loop is finished: pending blocks are dropped and perform() refuses.
//
// The owning thread takes every waiting block at once and runs them from a list of
// its own, and it is signalled only once it has said it goes to sleep (a Wakeup):
// a burst of blocks costs its producers one wake-up and one short lock per block.
class RunLoop {
public:
    using Block = std::function<void()>;

    // How the loop waits while it has nothing to run, in place of its own wait (a
    // window backend waits for its events there). wait() runs on the owning thread
    // without the loop's lock and returns once woken, once it has handled something
    // of its own, or once `bound` of real time has passed (nanoseconds::max() for no
    // bound); wake() may be called from any thread, also before wait().
    class Waiter {
    public:
        virtual ~Waiter() = default;
        virtual void wait(std::chrono::nanoseconds bound) = 0;
        virtual void wake() = 0;
    };

    // The run loop of the process's main thread. It exists from the first call,
    // from any thread; only the main thread runs it.
    static std::shared_ptr<RunLoop> main();
    // The run loop of the calling thread, made on first use.
    static std::shared_ptr<RunLoop> current();
    static bool isMainThread();

    // Queues the block for the owning thread. Answers false, dropping the block,
    // once the loop is finished.
    bool perform(Block block);
    // The same, letting go of the caller's lock once the block is queued and before
    // the wake-up: a caller that hands work to the loop under its own lock has the
    // block in place before that lock opens, and the woken loop does not wait on it.
    bool perform(Block block, std::unique_lock<std::mutex>& callerLock);
    // Runs the block on the owning thread and waits until it has run; on the
    // owning thread itself it runs at once. Answers false when the block was
    // dropped because the loop finished before running it.
    bool performAndWait(Block block);

    // Runs blocks as they come until stop(). A stop() that comes while the loop is
    // not running ends the next run() at once.
    void run();
    void stop();

    // For tests: runs blocks until done() answers true or boundSeconds of real
    // time have passed (real time on purpose: the bound only keeps a broken test
    // from hanging, also under the manual clock). Answers done()'s last answer.
    bool runUntil(const std::function<bool()>& done, double boundSeconds = 5.0);
    // For tests: runs the blocks queued now and those they queue, until none is
    // left or maxBlocks have run. Answers how many ran.
    std::size_t runUntilIdle(std::size_t maxBlocks = 100000);

    bool isCurrent() const;
    // For benchmarks: how many times a producer has woken the loop's own sleep, and
    // whether the loop sleeps there now.
    std::uint64_t wakeups() const { return wakeup_.wakeups(); }
    bool asleep() const { return wakeup_.asleep(); }

    // nullptr brings back the loop's own wait.
    void setWaiter(std::shared_ptr<Waiter> waiter);

    // Called by the owning thread as it ends.
    void finish();

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

private:
    explicit RunLoop(pid_t owner) : owner_(owner) {}
    // Owning thread: runs the first waiting block when there is one.
    bool runFirst();
    // Owning thread: empties running_ for its next turn, keeping a usual burst's room.
    void recycleRunning();
    // Owning thread: whether a block waits or a stop is due (takes the lock).
    bool hasWork();
    // Owning thread: sleeps until a block or a stop comes, through the waiter when
    // one is set; at most `bound` when given.
    void waitForWork(std::chrono::nanoseconds bound = std::chrono::nanoseconds::max());
    // Wakes the owning thread when it sleeps; after the lock is let go.
    void wake(const std::shared_ptr<Waiter>& waiter);

    const pid_t owner_;
    AdaptiveMutex mutex_;
    Wakeup wakeup_;
    // The blocks queued by perform(), under mutex_, and those taken from them to run,
    // the owning thread's alone, from next_ on. The two trade places whenever
    // running_ is done and keep their room: neither thread frees what the other
    // allocated, which on a burst held the owning thread in the allocator's lock
    // against the producer every few blocks.
    std::vector<Block> blocks_;
    std::vector<Block> running_;
    std::size_t next_ = 0;
    std::shared_ptr<Waiter> waiter_;
    // Atomic so that the owning thread looks at them between blocks without the lock;
    // finished_ changes under mutex_, so that perform() refuses from then on.
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace tovik::kit
