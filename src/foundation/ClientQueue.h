#pragma once

#include "kit/ProcessSlot.h"

#include <functional>
#include <memory>

namespace tovik {

// The client queue "tovik.client", on which a Trigger's blocks run. The process's hub
// installs its own when it is created (Tovik::getClient()); it queues the blocks, in
// order, until its command thread has made the queue. Without an installed queue a
// block is dropped. Callable from any thread.
class ClientQueue {
public:
    virtual ~ClientQueue() = default;
    // Queues the block and returns without waiting.
    virtual void runOnClientQueue(std::function<void()> block) = 0;

    // Replaces the process-wide queue (nullptr removes it).
    static void install(std::shared_ptr<ClientQueue> queue) { kit::ProcessSlot<ClientQueue>::set(std::move(queue)); }
    static std::shared_ptr<ClientQueue> installed() { return kit::ProcessSlot<ClientQueue>::get(); }
};

}  // namespace tovik
