#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::push {

// How a push reaches this device on one machine: the token the stand-ins hand the
// service names a UDP port on 127.0.0.1 in its first two bytes (big-endian); the
// rest is random, so the token also proves the sender was given it. A push is one
// datagram, the JSON object {"token": <the token as lowercase hex>, "payload": {...}}.
// Plain functions; any thread.
class LoopbackPush {
public:
    static constexpr std::size_t kTokenBytes = 32;

    LoopbackPush() = delete;

    // A fresh token for the port (1 to 65535; 0 names none).
    static std::vector<uint8_t> tokenForPort(int port);
    // The port a token in hex names; none for a text that is no such token.
    static std::optional<int> portOf(const std::string& hexToken);
    // The datagram that carries the payload to the token's listener.
    static std::vector<uint8_t> datagram(const std::string& hexToken, const nlohmann::json& payload);
    // The payload of a datagram meant for this token: none unless it is such an
    // object with exactly this token and an object as its payload.
    static std::optional<nlohmann::json> payloadOf(const std::vector<uint8_t>& datagram,
                                                   const std::string& hexToken);
};

}  // namespace tovik::kit::push
