#include "kit/push/DeviceToken.h"

#include <openssl/rand.h>

namespace tovik::kit::push {

namespace {
constexpr std::size_t kTokenBytes = 32;
}  // namespace

std::vector<uint8_t> DeviceToken::get() {
    std::lock_guard lock(mutex_);
    if (token_.empty()) {
        token_.resize(kTokenBytes);
        if (RAND_bytes(token_.data(), static_cast<int>(token_.size())) != 1) token_.assign(kTokenBytes, 0);
    }
    return token_;
}

void DeviceToken::set(std::vector<uint8_t> token) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
}

}  // namespace tovik::kit::push
