#include "kit/net/HeldBytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tovik::kit::net {

void HeldBytes::append(const uint8_t* data, size_t count) {
    if (count == 0) return;
    if (front_ > 0 && front_ >= bytes_.size() / 2) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(front_));
        front_ = 0;
    }
    bytes_.insert(bytes_.end(), data, data + count);
}

void HeldBytes::prepend(const std::vector<uint8_t>& data) {
    if (data.size() <= front_) {
        front_ -= data.size();
        std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(front_));
        return;
    }
    bytes_.insert(bytes_.begin() + static_cast<std::ptrdiff_t>(front_), data.begin(), data.end());
}

size_t HeldBytes::take(uint8_t* target, size_t maxLength) {
    const size_t count = std::min(maxLength, size());
    if (count > 0) std::memcpy(target, bytes_.data() + front_, count);
    front_ += count;
    if (front_ == bytes_.size()) clear();
    return count;
}

std::vector<uint8_t> HeldBytes::takeAll() {
    std::vector<uint8_t> all;
    if (front_ == 0) all = std::exchange(bytes_, {});
    else all.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(front_), bytes_.end());
    clear();
    return all;
}

void HeldBytes::clear() {
    bytes_.clear();
    front_ = 0;
}

}  // namespace tovik::kit::net
