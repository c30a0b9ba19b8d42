/*
 * Opens a UDP socket, derives the token from its port and passes on the payloads that carry that
 * token. start() has to bind before it can make the token, and make the token before it receives,
 * since onReceived() reads hexToken_ without a lock.
 */
#include "kit/push/LoopbackPushListener.h"

#include "kit/log/Log.h"
#include "kit/push/LoopbackPush.h"
#include "kit/text/HexDigits.h"

namespace tovik::kit::push {

std::shared_ptr<LoopbackPushListener> LoopbackPushListener::start(Deliver deliver) {
    auto listener = std::make_shared<LoopbackPushListener>(std::move(deliver));
    auto socket = net::UdpSocket::create(listener, DispatchQueue::makeSerial("kit.push"));
    net::SocketError error;
    if (!socket->bind(0, &error)) {
        TLOG_ERROR("[Push] No port for pushes: {}", error.message);
        return nullptr;
    }
    // The token is known before the first datagram can be read.
    listener->token_ = LoopbackPush::tokenForPort(socket->localPort());
    listener->hexToken_ = text::bytesToHex(listener->token_);
    if (!socket->beginReceiving(&error)) {
        TLOG_ERROR("[Push] No port for pushes: {}", error.message);
        socket->close();
        return nullptr;
    }
    // Set after receiving has begun, which is harmless to onReceived() as it does not use socket_.
    listener->socket_ = std::move(socket);
    return listener;
}

LoopbackPushListener::~LoopbackPushListener() {
    // Null when start() gave up before handing the socket over.
    if (socket_) socket_->close();
}

void LoopbackPushListener::onReceived(net::UdpSocket&, std::vector<uint8_t> data, const std::string& host, int) {
    // The service of this machine only; the port listens on every address.
    if (host != "127.0.0.1") return;
    if (const auto payload = LoopbackPush::payloadOf(data, hexToken_)) deliver_(*payload);
}

}  // namespace tovik::kit::push
