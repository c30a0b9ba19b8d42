#pragma once

#include <cstddef>
#include <cstdint>

namespace tovik {

// Whether [offset, offset + length) lies inside a buffer of the given size; a
// negative offset or length never does.
inline bool isRangeInside(size_t size, int64_t offset, int64_t length) {
    return offset >= 0 && length >= 0 && uint64_t(offset) <= size && uint64_t(length) <= size - uint64_t(offset);
}

}  // namespace tovik
