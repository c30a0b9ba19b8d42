#pragma once

#include "kit/clock/Clock.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tovik::kit {

// Queues of work. A serial queue runs its blocks one at a time in the order they
// came (first in, first out, async and sync together), on threads of the worker
// pool; the main queue is the serial queue that the main thread's run loop serves,
// so its blocks always run on the main thread. A global queue runs its blocks
// concurrently; its priority orders the blocks that wait for a thread.
//
// Every operation may be called from any thread.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Block = std::function<void()>;
    enum class Priority { High = 0, Default = 1, Low = 2, Background = 3 };

    static std::shared_ptr<DispatchQueue> makeSerial(std::string label);
    static const std::shared_ptr<DispatchQueue>& main();
    static const std::shared_ptr<DispatchQueue>& global(Priority priority = Priority::Default);

    const std::string& label() const { return label_; }
    bool isSerial() const { return kind_ != Kind::Global; }

    // Queues the block and returns at once.
    void async(Block block);
    // Runs the block on the queue, after the blocks queued before it, and returns
    // after it has run. The block runs on the calling thread with the queue current,
    // except that a main queue block always runs on the main thread. Called from a
    // block that this very queue runs on this thread (also further up the stack:
    // syncs nested through other queues), the block runs at once instead of waiting
    // for itself. On the main thread the main queue's waiting blocks run first, on
    // that thread. A block of a global queue runs at once.
    void sync(Block block);
    // Queues the block `seconds` from now on kit::Clock. The answer can be handed to
    // Clock::cancel() until the block has been queued.
    Clock::TimerId after(double seconds, Block block);

    // Queue-specific data: a value for a key, kept with this queue.
    void setSpecific(const void* key, void* value);
    // The value for the key of the queue whose block runs on the calling thread
    // right now (the innermost one, when blocks run inside sync()), or nullptr.
    static void* getSpecific(const void* key);

    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

private:
    enum class Kind { Serial, Main, Global };
    DispatchQueue(Kind kind, std::string label, Priority priority)
        : kind_(kind), label_(std::move(label)), priority_(priority) {}

    // A waiting block, or the turn of a sync() caller on another thread when
    // `turn` is set: reaching it hands the queue over to that caller.
    struct Entry {
        Block block;
        bool* turn = nullptr;
    };

    // Under the lock, which it lets go of.
    void submitDrain(std::unique_lock<std::mutex>& lock);
    // Runs waiting blocks until none is left, *done turns true or the queue is
    // handed over to a sync() caller (then answers true); the queue is current on
    // this thread meanwhile. `lock` is held on entry and exit.
    bool drainLocked(std::unique_lock<std::mutex>& lock, const bool* done);
    void drain();
    void syncOnThisThread(const Block& block);
    void syncOnMainThread(const Block& block);
    bool runsOnThisThread() const;
    void* specific(const void* key) const;

    const Kind kind_;
    const std::string label_;
    const Priority priority_;
    mutable std::mutex mutex_;
    std::condition_variable turnGiven_;
    std::deque<Entry> blocks_;
    // A drain is submitted or running, or a sync() caller holds the queue.
    bool drainSubmitted_ = false;
    std::map<const void*, void*> specifics_;
};

}  // namespace tovik::kit
