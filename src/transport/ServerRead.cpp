/*
 * Passes the packets of one connection id to a subscriber, or keeps them until one asks. Each
 * delivery uses up the subscription, so the owner must call takeBufferedOrSubscribe again before
 * it can receive the next packet directly.
 */
#include "transport/ServerRead.h"

#include "kit/clock/Clock.h"
#include "transport/NetworkResult.h"

#include <cmath>

namespace tovik {

ServerRead::ServerRead(std::shared_ptr<Subscription> subscription, std::string connectionId, int64_t timeoutSeconds)
    : ServerItem(std::move(subscription), std::move(connectionId), std::nullopt),
      timeout_(timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeout),
      born_(kit::Clock::nowSinceReferenceDate()) {}

bool ServerRead::isFailed() const {
    std::lock_guard lock(syncObj_);
    // Rounding the clock down makes the time-out up to a second late: born at 100.5 with 30 s, the
    // read fails once the floor exceeds 130.5, that is from 131.0 on.
    return std::floor(kit::Clock::nowSinceReferenceDate()) - born_ > static_cast<double>(timeout_);
}

void ServerRead::reportError() {
    if (auto owner = subscription()) owner->onReadError(NetworkResult::NR_NetworkError);
}

void ServerRead::reportComplete(const std::shared_ptr<ProtocolParser>& packet) {
    std::shared_ptr<Subscription> owner;
    {
        std::lock_guard lock(syncObj_);
        // Taking the owner out under the lock means that of two packets arriving together one is
        // delivered and the other buffered.
        owner = std::move(subscription_);
        subscription_ = nullptr;
        if (!owner) {
            dataBuffered_.push_back(packet);
            return;
        }
    }
    owner->onReadComplete(packet);
}

std::vector<std::shared_ptr<ProtocolParser>> ServerRead::takeBufferedOrSubscribe(
    std::shared_ptr<Subscription> subscription) {
    std::lock_guard lock(syncObj_);
    std::vector<std::shared_ptr<ProtocolParser>> buffered = std::move(dataBuffered_);
    dataBuffered_.clear();
    // When packets were waiting, the new subscription is not kept: the caller handles those
    // packets and subscribes with a further call.
    subscription_ = buffered.empty() ? std::move(subscription) : nullptr;
    return buffered;
}

void ServerRead::setTimeout(int64_t timeoutSeconds) {
    std::lock_guard lock(syncObj_);
    timeout_ = timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeout;
}

int64_t ServerRead::timeout() const {
    std::lock_guard lock(syncObj_);
    return timeout_;
}

void ServerRead::resetTimeout() {
    std::lock_guard lock(syncObj_);
    born_ = kit::Clock::nowSinceReferenceDate();
}

}  // namespace tovik
