#pragma once

#include "kit/push/LoopbackPushListener.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tovik::kit::push {

// A device token of the push stand-ins. Unless one was set, the first read starts
// a LoopbackPushListener whose token it is, so that the service's pushes to that
// token reach the deliver function; without a port the token is random and names
// none. A set token names no listener (tests push through the stand-in). Any thread.
class DeviceToken {
public:
    explicit DeviceToken(LoopbackPushListener::Deliver deliver) : deliver_(std::move(deliver)) {}

    std::vector<uint8_t> get();
    void set(std::vector<uint8_t> token);

private:
    const LoopbackPushListener::Deliver deliver_;
    std::mutex mutex_;
    std::vector<uint8_t> token_;
    std::shared_ptr<LoopbackPushListener> listener_;
};

}  // namespace tovik::kit::push
