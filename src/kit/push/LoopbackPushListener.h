#pragma once

#include "kit/net/UdpSocket.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovik::kit::push {

// The receiving end of LoopbackPush: a UDP port that the system chooses, named by
// the listener's token, taking pushes from 127.0.0.1 only and only those that
// carry the whole token. Each payload goes to the deliver function on the
// listener's own queue ("kit.push"); anything else is dropped unanswered. Closes
// when the last owner lets go. Any thread.
class LoopbackPushListener : public net::UdpSocketDelegate,
                             public std::enable_shared_from_this<LoopbackPushListener> {
public:
    using Deliver = std::function<void(const nlohmann::json& payload)>;

    // Listening, or nullptr when no port could be had.
    static std::shared_ptr<LoopbackPushListener> start(Deliver deliver);
    ~LoopbackPushListener() override;

    const std::vector<uint8_t>& token() const { return token_; }

    void onReceived(net::UdpSocket& socket, std::vector<uint8_t> data, const std::string& host, int port) override;
    void onSent(net::UdpSocket&, long) override {}
    void onNotSent(net::UdpSocket&, long, const net::SocketError&) override {}
    void onClosed(net::UdpSocket&, const std::optional<net::SocketError>&) override {}

    explicit LoopbackPushListener(Deliver deliver) : deliver_(std::move(deliver)) {}

private:
    const Deliver deliver_;
    std::shared_ptr<net::UdpSocket> socket_;
    std::vector<uint8_t> token_;
    std::string hexToken_;
};

}  // namespace tovik::kit::push
