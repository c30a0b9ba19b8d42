/*
 * Keeps the unread bytes as the range from front_ to end_ of one growing buffer. Writers extend
 * the back through spaceFor() and commit(), take() advances the front, and prepend() lowers it
 * again or shifts the held bytes back.
 */
#include "kit/net/HeldBytes.h"

#include <algorithm>
#include <cstring>

namespace tovik::kit::net {

uint8_t* HeldBytes::spaceFor(size_t count) {
    const size_t held = size();
    // With front_ 6 and end_ 10, the four held bytes move to the start and end_ becomes 4. The two
    // ranges may overlap, hence memmove.
    if (front_ > 0 && (front_ >= end_ / 2 || capacity_ - end_ < count)) {
        std::memmove(bytes_.get(), bytes_.get() + front_, held);
        front_ = 0;
        end_ = held;
    }
    if (capacity_ - end_ < count) {
        const size_t capacity = std::max(2 * capacity_, held + count);
        auto bytes = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        // A front_ above 0 was moved to 0 above whenever room was short, so the held bytes start
        // at the buffer's start here.
        if (held > 0) std::memcpy(bytes.get(), bytes_.get(), held);
        bytes_ = std::move(bytes);
        capacity_ = capacity;
    }
    return bytes_.get() + end_;
}

void HeldBytes::append(const uint8_t* data, size_t count) {
    if (count == 0) return;
    std::memcpy(spaceFor(count), data, count);
    commit(count);
}

void HeldBytes::prepend(const std::vector<uint8_t>& data) {
    if (data.size() > front_) {
        // Room in front for the bytes put back: the held ones move behind it.
        const size_t held = size();
        // This may move the held bytes or replace the buffer, so front_ and bytes_ are read again
        // only afterwards.
        spaceFor(data.size());
        std::memmove(bytes_.get() + front_ + data.size(), bytes_.get() + front_, held);
        end_ += data.size();
    } else {
        front_ -= data.size();
    }
    std::copy(data.begin(), data.end(), bytes_.get() + front_);
}

size_t HeldBytes::take(uint8_t* target, size_t maxLength) {
    const size_t count = std::min(maxLength, size());
    if (count > 0) std::memcpy(target, bytes_.get() + front_, count);
    front_ += count;
    if (front_ == end_) front_ = end_ = 0;
    return count;
}

std::vector<uint8_t> HeldBytes::takeAll() {
    if (empty()) return {};
    std::vector<uint8_t> all(bytes_.get() + front_, bytes_.get() + end_);
    front_ = end_ = 0;
    return all;
}

void HeldBytes::clear() { front_ = end_ = 0; }

}  // namespace tovik::kit::net
