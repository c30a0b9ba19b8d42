#include "kit/dispatch/DispatchQueue.h"

#include "kit/dispatch/WorkerPool.h"
#include "kit/runloop/RunLoop.h"

#include <array>
#include <future>

namespace tovik::kit {
namespace {

// The queues whose blocks run on this thread now, innermost first.
struct CurrentQueue {
    const DispatchQueue* queue;
    const CurrentQueue* outer;
};
thread_local const CurrentQueue* currentQueue = nullptr;

class CurrentQueueScope {
public:
    explicit CurrentQueueScope(const DispatchQueue* queue) : frame_{queue, currentQueue} { currentQueue = &frame_; }
    ~CurrentQueueScope() { currentQueue = frame_.outer; }
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

private:
    CurrentQueue frame_;
};

}  // namespace

std::shared_ptr<DispatchQueue> DispatchQueue::makeSerial(std::string label) {
    return std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Serial, std::move(label), Priority::Default));
}

const std::shared_ptr<DispatchQueue>& DispatchQueue::main() {
    // Never destroyed, like the main run loop that serves it.
    static auto* queue =
        new std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Main, "main", Priority::Default));
    return *queue;
}

const std::shared_ptr<DispatchQueue>& DispatchQueue::global(Priority priority) {
    static auto* queues = [] {
        auto make = [](const char* label, Priority p) {
            return std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Global, label, p));
        };
        return new std::array<std::shared_ptr<DispatchQueue>, 4>{
            make("global.high", Priority::High), make("global.default", Priority::Default),
            make("global.low", Priority::Low), make("global.background", Priority::Background)};
    }();
    return (*queues)[static_cast<std::size_t>(priority)];
}

void DispatchQueue::async(Block block) {
    if (kind_ == Kind::Global) {
        // Global queues live for the whole process.
        WorkerPool::shared().submit(static_cast<std::size_t>(priority_), [this, block = std::move(block)] {
            CurrentQueueScope scope(this);
            block();
        });
        return;
    }
    std::unique_lock lock(mutex_);
    blocks_.push_back(Entry{std::move(block)});
    if (drainSubmitted_) return;
    drainSubmitted_ = true;
    submitDrain(lock);
}

void DispatchQueue::submitDrain(std::unique_lock<std::mutex>& lock) {
    // The drain holds the queue: a queue lives while it has blocks to run.
    auto drain = [self = shared_from_this()] { self->drain(); };
    if (kind_ == Kind::Main) {
        // On the main loop before the lock opens: else a block queued meanwhile
        // would find the drain promised but not there, and wait behind whatever
        // the main loop is handed before this thread gets on.
        RunLoop::main()->perform(std::move(drain), lock);
        return;
    }
    lock.unlock();
    WorkerPool::shared().submit(static_cast<std::size_t>(priority_), std::move(drain));
}

void DispatchQueue::drain() {
    std::unique_lock lock(mutex_);
    if (!drainLocked(lock, nullptr)) drainSubmitted_ = false;
}

bool DispatchQueue::drainLocked(std::unique_lock<std::mutex>& lock, const bool* done) {
    CurrentQueueScope scope(this);
    while (!blocks_.empty() && !(done && *done)) {
        Entry entry = std::move(blocks_.front());
        blocks_.pop_front();
        if (entry.turn) {
            *entry.turn = true;
            turnGiven_.notify_all();
            return true;
        }
        lock.unlock();
        entry.block();
        entry.block = nullptr;
        lock.lock();
    }
    return false;
}

void DispatchQueue::sync(Block block) {
    if (kind_ == Kind::Global || runsOnThisThread()) {
        CurrentQueueScope scope(this);
        block();
    } else if (kind_ == Kind::Serial) {
        syncOnThisThread(block);
    } else if (RunLoop::isMainThread()) {
        syncOnMainThread(block);
    } else {
        // The block owns the promise: the caller may go on (and its stack with it)
        // while set_value() still runs on the main thread.
        auto ran = std::make_shared<std::promise<void>>();
        auto future = ran->get_future();
        async([ran, &block] {
            block();
            ran->set_value();
        });
        future.wait();
    }
}

void DispatchQueue::syncOnThisThread(const Block& block) {
    std::unique_lock lock(mutex_);
    if (drainSubmitted_) {
        // Wait for this caller's turn behind the blocks queued before it.
        bool turn = false;
        blocks_.push_back(Entry{nullptr, &turn});
        turnGiven_.wait(lock, [&] { return turn; });
    } else {
        drainSubmitted_ = true;
    }
    lock.unlock();
    {
        CurrentQueueScope scope(this);
        block();
    }
    lock.lock();
    if (blocks_.empty()) {
        drainSubmitted_ = false;
    } else {
        submitDrain(lock);
    }
}

void DispatchQueue::syncOnMainThread(const Block& block) {
    // Only the main thread runs the main queue's blocks, and it is here: it runs
    // them itself, in order, up to this one.
    bool done = false;
    std::unique_lock lock(mutex_);
    blocks_.push_back(Entry{[&done, &block] {
        block();
        done = true;
    }});
    drainLocked(lock, &done);
}

Clock::TimerId DispatchQueue::after(double seconds, Block block) {
    return Clock::scheduleAfter(seconds,
                                [self = shared_from_this(), block = std::move(block)] { self->async(block); });
}

bool DispatchQueue::runsOnThisThread() const {
    for (const CurrentQueue* frame = currentQueue; frame; frame = frame->outer)
        if (frame->queue == this) return true;
    return false;
}

void DispatchQueue::setSpecific(const void* key, void* value) {
    std::lock_guard lock(mutex_);
    if (value)
        specifics_[key] = value;
    else
        specifics_.erase(key);
}

void* DispatchQueue::specific(const void* key) const {
    std::lock_guard lock(mutex_);
    auto found = specifics_.find(key);
    return found == specifics_.end() ? nullptr : found->second;
}

void* DispatchQueue::getSpecific(const void* key) {
    return currentQueue ? currentQueue->queue->specific(key) : nullptr;
}

}  // namespace tovik::kit
