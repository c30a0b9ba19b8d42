/*
 * Builds the push payloads and carries one to the loopback port that a user's device token names.
 * Each send looks the token up anew, opens its own UDP socket, writes one datagram and closes the
 * socket, so nothing is kept between calls.
 */
#include "testnet/PushSender.h"

#include "kit/push/LoopbackPush.h"
#include "wire/TovikProtocol.h"
#include "testnet/SubscribeAnswerer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tovik::testnet {

using P = TovikProtocol;

nlohmann::json PushSender::checkUser() { return {{P::command(), P::checkUser()}}; }

nlohmann::json PushSender::remoteNotification(const std::string& sender, const std::string& type) {
    return {{P::userName(), sender},
            {P::type(), type},
            {"aps", {{"alert", sender + (type == "i" ? " sent you a picture" : " sent you an alert")}}}};
}

int PushSender::send(const std::string& username, Kind kind, const nlohmann::json& payload,
                     std::string* error) const {
    // The token reference taken next points into this local result, which therefore has to live
    // until the send is done.
    const auto tokens = subscriptions_.pushTokens(username);
    const std::string& token = kind == Kind::Voip ? tokens.voipToken : tokens.apnToken;
    const auto port = kit::push::LoopbackPush::portOf(token);
    if (!port) {
        const char* named = kind == Kind::Voip ? "VoIP" : "notification";
        if (error) *error = username + " gave no " + named + " token for this machine";
        return 0;
    }
    const auto datagram = kit::push::LoopbackPush::datagram(token, payload);
    const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(*port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool sent = descriptor >= 0 && sendto(descriptor, datagram.data(), datagram.size(), 0,
                                                reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
                                             static_cast<ssize_t>(datagram.size());
    // errno is read before close(), which may overwrite it. A failed socket() ends up here too, as
    // sendto() is then not tried.
    if (!sent && error) *error = std::string("the push was not sent: ") + std::strerror(errno);
    if (descriptor >= 0) close(descriptor);
    // A port means the kernel took the whole datagram; UDP does not tell whether anything listened
    // there.
    return sent ? *port : 0;
}

}  // namespace tovik::testnet
