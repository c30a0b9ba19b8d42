#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tovik {

// A slice of bytes: the buffer keeps its own copy of all the bytes it was given,
// and offset and length select the slice inside that copy (they are stored as
// given, without a check against the size). No locks: written once, then read.
class DataBuffer {
public:
    DataBuffer() = default;
    DataBuffer(const std::optional<std::vector<uint8_t>>& data, int64_t offset, int64_t length);
    virtual ~DataBuffer() = default;

    void set(const std::optional<std::vector<uint8_t>>& data, int64_t offset, int64_t length);
    void reset() { set(std::nullopt, 0, 0); }

    // All the bytes; nothing for an empty buffer.
    const std::optional<std::vector<uint8_t>>& getData() const { return data_; }
    std::optional<std::vector<uint8_t>>& data() { return data_; }
    int64_t offset() const { return offset_; }
    int64_t length() const { return length_; }

private:
    int64_t offset_ = 0;
    int64_t length_ = 0;
    std::optional<std::vector<uint8_t>> data_;
};

}  // namespace tovik
