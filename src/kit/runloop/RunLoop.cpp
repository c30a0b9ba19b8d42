#include "kit/runloop/RunLoop.h"

#include <chrono>
#include <future>
#include <unistd.h>

namespace tovik::kit {
namespace {

pid_t currentTid() {
    thread_local const pid_t tid = gettid();
    return tid;
}

// Finishes the calling thread's own loop when the thread ends.
struct CurrentLoopHolder {
    std::shared_ptr<RunLoop> loop;
    ~CurrentLoopHolder() {
        if (loop) loop->finish();
    }
};

}  // namespace

std::shared_ptr<RunLoop> RunLoop::main() {
    // Never destroyed: blocks may be queued for the main thread until the process ends.
    static auto* loop = new std::shared_ptr<RunLoop>(new RunLoop(getpid()));
    return *loop;
}

std::shared_ptr<RunLoop> RunLoop::current() {
    if (isMainThread()) return main();
    thread_local CurrentLoopHolder holder;
    if (!holder.loop) holder.loop.reset(new RunLoop(currentTid()));
    return holder.loop;
}

bool RunLoop::isMainThread() { return currentTid() == getpid(); }

bool RunLoop::isCurrent() const { return owner_ == currentTid(); }

bool RunLoop::perform(Block block) {
    std::unique_lock<std::mutex> none;
    return perform(std::move(block), none);
}

bool RunLoop::perform(Block block, std::unique_lock<std::mutex>& callerLock) {
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard lock(mutex_);
        if (finished_) return false;
        blocks_.push_back(std::move(block));
        waiter = waiter_;
    }
    if (callerLock.owns_lock()) callerLock.unlock();
    wake(waiter);
    return true;
}

void RunLoop::wake(const std::shared_ptr<Waiter>& waiter) {
    wakeup_.notify();
    if (waiter) waiter->wake();
}

void RunLoop::setWaiter(std::shared_ptr<Waiter> waiter) {
    {
        std::lock_guard lock(mutex_);
        waiter_ = std::move(waiter);
    }
    // A loop asleep in the old wait looks again and takes the new one.
    wakeup_.notify();
}

bool RunLoop::performAndWait(Block block) {
    if (isCurrent()) {
        block();
        return true;
    }
    // The promise lives in the queued block: when the block is dropped unrun, the
    // broken promise wakes the waiter.
    auto promise = std::make_shared<std::promise<void>>();
    auto future = promise->get_future();
    if (!perform([promise = std::move(promise), block = std::move(block)] {
            block();
            promise->set_value();
        }))
        return false;
    try {
        future.get();
        return true;
    } catch (const std::future_error&) {
        return false;
    }
}

bool RunLoop::runFirst() {
    if (next_ == running_.size()) {
        recycleRunning();
        std::lock_guard lock(mutex_);
        running_.swap(blocks_);
    }
    if (next_ == running_.size()) return false;
    Block block = std::move(running_[next_++]);
    block();
    return true;  // what the block held goes with it here, before the next one
}

void RunLoop::recycleRunning() {
    // Beyond this room, left by a rare flood, the memory goes back.
    constexpr std::size_t kKeptBlocks = 4096;
    if (running_.capacity() > kKeptBlocks)
        std::vector<Block>().swap(running_);
    else
        running_.clear();
    next_ = 0;
}

bool RunLoop::hasWork() {
    if (next_ < running_.size()) return true;
    if (stopRequested_.load() || finished_.load()) return true;
    std::lock_guard lock(mutex_);
    return !blocks_.empty();
}

void RunLoop::waitForWork(std::chrono::nanoseconds bound) {
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard lock(mutex_);
        waiter = waiter_;
    }
    if (waiter)
        waiter->wait(bound);
    else if (bound == std::chrono::nanoseconds::max())
        wakeup_.sleepUnless([this] { return hasWork(); });
    else
        wakeup_.sleepUnless([this] { return hasWork(); }, bound);
}

void RunLoop::run() {
    for (;;) {
        if (stopRequested_.load() && stopRequested_.exchange(false)) return;
        if (finished_.load()) return;
        if (!runFirst()) waitForWork();
    }
}

void RunLoop::stop() {
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard lock(mutex_);
        waiter = waiter_;
    }
    stopRequested_.store(true);
    wake(waiter);
}

bool RunLoop::runUntil(const std::function<bool()>& done, double boundSeconds) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(boundSeconds));
    // done() may turn true through another thread without a block for this loop,
    // so an empty loop looks again after a short slice.
    constexpr auto kSlice = milliseconds(1);
    for (;;) {
        if (done()) return true;
        if (steady_clock::now() >= deadline) return false;
        if (!runFirst()) waitForWork(kSlice);
    }
}

std::size_t RunLoop::runUntilIdle(std::size_t maxBlocks) {
    std::size_t count = 0;
    while (count < maxBlocks && runFirst()) ++count;
    return count;
}

void RunLoop::finish() {
    std::vector<Block> dropped;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        dropped.swap(blocks_);
    }
    recycleRunning();
    wakeup_.notify();
}

}  // namespace tovik::kit
