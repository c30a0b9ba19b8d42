#pragma once

#include <cstddef>
#include <cstdint>

namespace tovik {

// The blocking read of a connected socket that ProtocolParser::readFromStream drives
// (QAsyncSocket::syncRead). Called on the reading thread only.
class BlockingStreamReader {
public:
    virtual ~BlockingStreamReader() = default;
    // Waits up to 20 seconds for received bytes and copies at most maxLength of them
    // into buffer: the count copied, 0 when none came, -1 when the socket is not
    // connected or the read failed.
    virtual int64_t syncRead(uint8_t* buffer, size_t maxLength) = 0;
};

}  // namespace tovik
