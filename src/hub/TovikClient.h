#pragma once

#include "kit/dispatch/DispatchQueue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tovik {

// The single client hub, reached through Tovik::getClient().
class TovikClient {
public:
    static constexpr const char* kClientQueueName = "tovik.client";

    TovikClient() = default;

    // The hub's serial queue "tovik.client", or nullptr until the command thread has
    // made it with makeClientQueue().
    std::shared_ptr<kit::DispatchQueue> getClientQueue() const;
    // Queues the block on the client queue. Before the queue exists the block is
    // kept and queued, in submission order, when the queue is made: client-queue
    // work relies on running serialized with the other client-queue work, so it is
    // neither run elsewhere nor dropped. Any thread.
    void runOnClientQueue(std::function<void()> block);
    // Makes the client queue (once); the command thread calls it as it starts,
    // before its first command.
    void makeClientQueue();

    TovikClient(const TovikClient&) = delete;
    TovikClient& operator=(const TovikClient&) = delete;

private:
    mutable std::mutex clientQueueMutex_;
    std::shared_ptr<kit::DispatchQueue> clientQueue_;
    std::vector<std::function<void()>> waitingForClientQueue_;
};

}  // namespace tovik
