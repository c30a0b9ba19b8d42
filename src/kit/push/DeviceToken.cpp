/*
 * Makes the token on the first get() and keeps it until set(), which lets go of the listener; an
 * empty token makes the next get() start anew.
 */
#include "kit/push/DeviceToken.h"

#include "kit/push/LoopbackPush.h"

namespace tovik::kit::push {

std::vector<uint8_t> DeviceToken::get() {
    std::lock_guard lock(mutex_);
    if (token_.empty()) {
        listener_ = LoopbackPushListener::start(deliver_);
        // The fallback is kept too, so later reads do not retry a failed start.
        token_ = listener_ ? listener_->token() : LoopbackPush::tokenForPort(0);
    }
    return token_;
}

void DeviceToken::set(std::vector<uint8_t> token) {
    std::lock_guard lock(mutex_);
    listener_.reset();
    token_ = std::move(token);
}

}  // namespace tovik::kit::push
