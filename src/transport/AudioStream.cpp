/*
 * Frames each voice packet with a header and sends it by UDP or through the TCP pipe. The route is
 * chosen anew on each write from the members set at construction, and a shared counter numbers the
 * packets on both routes.
 */
#include "transport/AudioStream.h"

#include "kit/log/Log.h"
#include "kit/net/UdpSocket.h"
#include "wire/TovikProtocol.h"
#include "transport/QAsyncSocket.h"

namespace tovik {

AudioStream::AudioStream(std::shared_ptr<NetworkAddress> address, int32_t messageId, int32_t packetDuration,
                         std::shared_ptr<QAsyncSocket> tcpSocket, std::shared_ptr<kit::net::UdpSocket> udpSocket)
    : address_(std::move(address)),
      messageId_(messageId),
      packetDuration_(packetDuration),
      socketUdp_(std::move(udpSocket)),
      socketTcpPipe_(std::move(tcpSocket)) {
    if (address_) addressString_ = address_->toString(true);
}

void AudioStream::write(const std::vector<uint8_t>& payload) {
    if (payload.empty()) return;
    const auto length = static_cast<int64_t>(payload.size());
    // UDP needs the address as well as the socket; with a socket but no address the packet goes to
    // the pipe.
    if (socketUdp_ && address_) {
        std::vector<uint8_t> datagram = TovikProtocol::getUdpAudioHeaderWithMessageId(messageId_, packetId_, length);
        datagram.insert(datagram.end(), payload.begin(), payload.end());
        TLOG_VERBOSE("audio >>> {}", datagram.size());
        socketUdp_->send(std::move(datagram), address_->host(), address_->port(), 0);
    } else if (socketTcpPipe_) {
        std::optional<std::vector<uint8_t>> header = TovikProtocol::getTcpAudioHeaderWithAddressString(
            addressString_, messageId_, packetId_, packetDuration_, length);
        if (header) {
            header->insert(header->end(), payload.begin(), payload.end());
            TLOG_VERBOSE("[AS]->write tcp > {}", header->size());
            socketTcpPipe_->writeData(std::move(*header), kPipeWriteTimeout, 0);
        }
    }
    // Counts even when no header could be made or there is no route. Starting from 7, three
    // non-empty writes use 7, 8 and 9 and leave 10.
    ++packetId_;
}

}  // namespace tovik
