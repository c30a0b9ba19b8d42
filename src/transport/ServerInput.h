#pragma once

#include "foundation/NetworkAddress.h"
#include "transport/SocketDataBuffer.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tovik {

class ProtocolParser;

// One received packet on its way through the engine: a datagram with its sender,
// parsed on first use, or a finished packet from the pipe's streaming parser.
// Made on the receiving queue, then handled by one thread at a time.
class ServerInput {
public:
    // A finished packet from the pipe; marked as such in the parser.
    explicit ServerInput(std::shared_ptr<ProtocolParser> parser);
    // A datagram.
    explicit ServerInput(std::shared_ptr<SocketDataBuffer> buffer);

    // The datagram's parser is made and fed on the first call.
    const std::shared_ptr<ProtocolParser>& parser();
    std::optional<std::vector<uint8_t>> getBodyCopy();

    // The datagram did not parse into one whole packet.
    bool isFailed();
    bool isFromPipe() const { return pipe_; }
    // The datagram's source; none for the pipe.
    const NetworkAddress* senderAddress() const { return buffer_ ? &buffer_->address() : nullptr; }
    const std::shared_ptr<NetworkAddress>& contactAddress() const { return address_; }
    void setContactAddress(std::shared_ptr<NetworkAddress> address) { address_ = std::move(address); }
    const std::shared_ptr<SocketDataBuffer>& buffer() const { return buffer_; }

private:
    bool pipe_;
    std::shared_ptr<ProtocolParser> parser_;
    bool error_ = false;
    std::shared_ptr<NetworkAddress> address_;
    std::shared_ptr<SocketDataBuffer> buffer_;
    std::once_flag parsed_;
};

}  // namespace tovik
