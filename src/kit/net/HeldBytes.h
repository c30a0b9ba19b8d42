#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovik::kit::net {

// The bytes a connection received that its owner has not read yet, in order. Reads
// take from the front without moving what stays; the space they leave is reused
// once it is at least half of the whole. Not thread-safe: its socket guards it.
class HeldBytes {
public:
    size_t size() const { return bytes_.size() - front_; }
    bool empty() const { return size() == 0; }

    void append(const uint8_t* data, size_t count);
    // Puts bytes back in front of those held.
    void prepend(const std::vector<uint8_t>& data);
    // Copies up to maxLength of the first bytes into target and drops them: the count.
    size_t take(uint8_t* target, size_t maxLength);
    // Every byte held, leaving none.
    std::vector<uint8_t> takeAll();
    void clear();

private:
    std::vector<uint8_t> bytes_;
    size_t front_ = 0;  // bytes_ before it are taken
};

}  // namespace tovik::kit::net
