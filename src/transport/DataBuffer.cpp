#include "transport/DataBuffer.h"

namespace tovik {

DataBuffer::DataBuffer(const std::optional<std::vector<uint8_t>>& data, int64_t offset, int64_t length) {
    set(data, offset, length);
}

void DataBuffer::set(const std::optional<std::vector<uint8_t>>& data, int64_t offset, int64_t length) {
    offset_ = offset;
    length_ = length;
    data_ = data;
}

}  // namespace tovik
