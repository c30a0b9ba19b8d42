#pragma once

#include "transport/ServerItem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tovik {

class ProtocolParser;

// A queued read of the transport engine: waits for the packets of one connection
// id, hands each to its subscription, and buffers those that arrive while nobody
// is subscribed. A read keeps its subscription for one delivery only. Deliveries,
// buffering and subscribing hold the read's own lock, so a packet is always either
// delivered or buffered; the subscription itself is called after that lock is
// released. Any thread.
class ServerRead : public ServerItem {
public:
    static constexpr int64_t kDefaultTimeout = 30;

    // A time-out of 0 or less means 30 s. Born now.
    ServerRead(std::shared_ptr<Subscription> subscription, std::string connectionId, int64_t timeoutSeconds);

    // The time-out (whole seconds) has passed since birth or the last refresh.
    bool isFailed() const;
    void reportError();
    // Delivers the packet to the subscription, which it then drops, or buffers it.
    void reportComplete(const std::shared_ptr<ProtocolParser>& packet);
    // The buffered packets, in arrival order, when there are any (the read is then
    // left without a subscription); otherwise subscribes and answers none.
    std::vector<std::shared_ptr<ProtocolParser>> takeBufferedOrSubscribe(std::shared_ptr<Subscription> subscription);

    void setTimeout(int64_t timeoutSeconds);
    int64_t timeout() const;
    void resetTimeout();

private:
    int64_t timeout_;
    std::vector<std::shared_ptr<ProtocolParser>> dataBuffered_;
    double born_;
};

}  // namespace tovik
