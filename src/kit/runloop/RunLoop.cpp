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
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard lock(mutex_);
        if (finished_) return false;
        blocks_.push_back(std::move(block));
        waiter = waiter_;
    }
    wake_.notify_one();
    if (waiter) waiter->wake();
    return true;
}

void RunLoop::setWaiter(std::shared_ptr<Waiter> waiter) {
    std::lock_guard lock(mutex_);
    waiter_ = std::move(waiter);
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

bool RunLoop::runFirstLocked(std::unique_lock<std::mutex>& lock) {
    if (blocks_.empty()) return false;
    Block block = std::move(blocks_.front());
    blocks_.pop_front();
    lock.unlock();
    block();
    block = nullptr;  // what the block holds goes before the lock is taken again
    lock.lock();
    return true;
}

void RunLoop::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopRequested_ || finished_) {
            stopRequested_ = false;
            return;
        }
        if (runFirstLocked(lock)) continue;
        if (std::shared_ptr<Waiter> waiter = waiter_) {
            lock.unlock();
            waiter->wait();
            lock.lock();
        } else {
            wake_.wait(lock);
        }
    }
}

void RunLoop::stop() {
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
        waiter = waiter_;
    }
    wake_.notify_all();
    if (waiter) waiter->wake();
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
        std::unique_lock lock(mutex_);
        if (!runFirstLocked(lock)) wake_.wait_for(lock, kSlice);
    }
}

std::size_t RunLoop::runUntilIdle(std::size_t maxBlocks) {
    std::size_t count = 0;
    std::unique_lock lock(mutex_);
    while (count < maxBlocks && runFirstLocked(lock)) ++count;
    return count;
}

void RunLoop::finish() {
    std::deque<Block> dropped;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        dropped.swap(blocks_);
    }
    wake_.notify_all();
}

}  // namespace tovik::kit
