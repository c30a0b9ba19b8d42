/*
 * Holds both directions of the push format: tokenForPort() writes the port that portOf() reads
 * back, and datagram() builds the message that payloadOf() opens. The two readers answer none for
 * malformed input.
 */
#include "kit/push/LoopbackPush.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace tovik::kit::push {

namespace {

constexpr int kHighestPort = 65535;

// Lowercase only, so portOf() turns down a token written in uppercase hex.
std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

}  // namespace

std::vector<uint8_t> LoopbackPush::tokenForPort(int port) {
    std::vector<uint8_t> token(kTokenBytes, 0);
    if (RAND_bytes(token.data() + 2, static_cast<int>(token.size() - 2)) != 1) token.assign(kTokenBytes, 0);
    // High byte first: port 49200 is 0xC030, so the token starts with the bytes C0 and 30.
    token[0] = static_cast<uint8_t>((port >> 8) & 0xFF);
    token[1] = static_cast<uint8_t>(port & 0xFF);
    return token;
}

std::optional<int> LoopbackPush::portOf(const std::string& hexToken) {
    if (hexToken.size() != kTokenBytes * 2) return std::nullopt;
    int port = 0;
    for (std::size_t i = 0; i < hexToken.size(); ++i) {
        const auto digit = hexDigit(hexToken[i]);
        if (!digit) return std::nullopt;
        // Only the first four digits make up the port: "c030" runs through 12, 192 and 3075 to
        // 49200. The others are just checked to be hex.
        if (i < 4) port = port * 16 + *digit;
    }
    if (port < 1 || port > kHighestPort) return std::nullopt;
    return port;
}

std::vector<uint8_t> LoopbackPush::datagram(const std::string& hexToken, const nlohmann::json& payload) {
    const std::string text = nlohmann::json{{"token", hexToken}, {"payload", payload}}.dump();
    return {text.begin(), text.end()};
}

std::optional<nlohmann::json> LoopbackPush::payloadOf(const std::vector<uint8_t>& datagram,
                                                      const std::string& hexToken) {
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
    // is not an object and so is dropped below.
    const auto message = nlohmann::json::parse(datagram.begin(), datagram.end(), nullptr, false);
    if (!message.is_object()) return std::nullopt;
    const auto token = message.find("token");
    const auto payload = message.find("payload");
    if (token == message.end() || !token->is_string() || payload == message.end() || !payload->is_object())
        return std::nullopt;
    // The sizes are compared before the bytes because CRYPTO_memcmp reads the same count from both
    // buffers.
    const auto& given = token->get_ref<const std::string&>();
    // The token is the one secret a sender shows: compared in constant time.
    if (hexToken.empty() || given.size() != hexToken.size() ||
        CRYPTO_memcmp(given.data(), hexToken.data(), given.size()) != 0)
        return std::nullopt;
    return *payload;
}

}  // namespace tovik::kit::push
