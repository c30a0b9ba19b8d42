#pragma once

#include "foundation/Queue.h"

#include <functional>
#include <memory>
#include <mutex>

namespace tovik {

// A one-way latch with a list of blocks that run on the client queue
// "tovik.client" (the installed ClientQueue) when it is set. A block is a shared object: remove() finds the
// very object that add() was given. All operations may be called from any thread,
// also from a block: blocks never run on the thread that sets the trigger, nor
// under the trigger's lock.
class Trigger {
public:
    using Block = std::shared_ptr<const std::function<void()>>;

    static Block makeBlock(std::function<void()> block) {
        return std::make_shared<const std::function<void()>>(std::move(block));
    }

    Trigger() = default;

    bool getState() const;
    // Sets the latch for good and queues every block added since the last
    // setState(), in the order added, on the client queue; returns without waiting.
    void setState();
    // Adds the block (nullptr is ignored); a block added after the trigger was set
    // waits for the next setState().
    void add(Block block);
    // Takes out the last entry that is this very block; an absent block changes nothing.
    void remove(const Block& block);
    // Drops every block; the state stays.
    void reset();

    Trigger(const Trigger&) = delete;
    Trigger& operator=(const Trigger&) = delete;

private:
    using Blocks = Queue<Block>;

    mutable std::recursive_mutex mutex_;
    bool set_ = false;
    std::shared_ptr<Blocks> queueTriggers_;  // none until the first add()
};

}  // namespace tovik
