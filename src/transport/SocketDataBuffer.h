#pragma once

#include "transport/DataBuffer.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

// A received datagram: its bytes and a copy of the sender's address. The transport
// thread makes it once; afterwards it is only read.
class SocketDataBuffer : public DataBuffer {
public:
    SocketDataBuffer(const std::optional<std::vector<uint8_t>>& data, int64_t offset, int64_t length,
                     const NetworkAddress& address)
        : DataBuffer(data, offset, length), address_(address) {}

    const NetworkAddress& address() const { return address_; }

private:
    NetworkAddress address_;
};

}  // namespace tovik
