#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tovik::kit::net {

// The bytes a connection received that its owner has not read yet, in order. Reads
// take from the front without moving what stays; the space they leave is reused
// once it is at least half of what is in use. The system can receive straight into
// the space at the back, which is not cleared first. Not thread-safe: its socket
// guards it.
class HeldBytes {
public:
    size_t size() const { return end_ - front_; }
    bool empty() const { return size() == 0; }

    // Room for count more bytes at the back, valid until the next call that changes
    // them; commit() then adds what was placed there.
    uint8_t* spaceFor(size_t count);
    void commit(size_t count) { end_ += count; }
    void append(const uint8_t* data, size_t count);
    // Puts bytes back in front of those held.
    void prepend(const std::vector<uint8_t>& data);
    // Copies up to maxLength of the first bytes into target and drops them: the count.
    size_t take(uint8_t* target, size_t maxLength);
    // Every byte held, leaving none.
    std::vector<uint8_t> takeAll();
    void clear();

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t capacity_ = 0;
    size_t front_ = 0;  // bytes_ before it are taken
    size_t end_ = 0;    // and from it on free
};

}  // namespace tovik::kit::net
