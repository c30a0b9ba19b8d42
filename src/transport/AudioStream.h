#pragma once

#include "foundation/NetworkAddress.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

namespace kit::net {
class UdpSocket;
}
class QAsyncSocket;

// Sends the voice packets of one outgoing message to its stream location: each
// packet behind the binary audio header as one datagram when there is a UDP
// socket, else behind the text header as one write on the pipe. Numbers the
// packets from 0 or from the first id set; a packet that could not be sent still
// takes its id. Not thread-safe: the message's outgoing context is its only caller.
class AudioStream {
public:
    static constexpr double kPipeWriteTimeout = 20;

    AudioStream(std::shared_ptr<NetworkAddress> address, int32_t messageId, int32_t packetDuration,
                std::shared_ptr<QAsyncSocket> tcpSocket, std::shared_ptr<kit::net::UdpSocket> udpSocket);

    void setFirstPacketId(int32_t packetId) { packetId_ = packetId; }
    int32_t currentPacketId() const { return packetId_; }
    // Sends one encoded, enciphered voice packet; an empty one is ignored.
    void write(const std::vector<uint8_t>& payload);

    bool hasUdpSocket() const { return socketUdp_ != nullptr; }

private:
    std::shared_ptr<NetworkAddress> address_;
    int32_t messageId_;
    int32_t packetDuration_;
    int32_t packetId_ = 0;
    std::shared_ptr<kit::net::UdpSocket> socketUdp_;
    std::optional<std::string> addressString_;
    std::shared_ptr<QAsyncSocket> socketTcpPipe_;
};

}  // namespace tovik
