#pragma once

#include "protocol/WireVocabulary.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// The protocol's words and the builders of the packets the client sends. Every
// operation is a class operation without shared state, callable from any thread.
class TovikProtocol {
public:
    TovikProtocol() = delete;

    // The vocabulary: one operation per protocol word, returning its constant text.
#define TOVIK_DECLARE_WORD(operation, text) static const std::string& operation();
    TOVIK_WIRE_VOCABULARY(TOVIK_DECLARE_WORD)
#undef TOVIK_DECLARE_WORD

    // Status, platform and codec words.
    static std::string getStatusString(int64_t status);
    // Case is ignored; nil and unknown words give 0 (offline).
    static int64_t parseStatusString(const std::optional<std::string>& value);
    // The platform bit of a platform word, case ignored; 0 when nil or not listed.
    static int64_t parsePlatformString(const std::optional<std::string>& value);
    // The codec id of a codec word, case ignored; 0 when nil or not listed.
    static int64_t parseAudioCodecString(const std::optional<std::string>& value);

    // The two standard reply bodies: {"status":"success"} and {"error":"<text>"}.
    // The error text is inserted as given; callers pass fixed texts without quotes.
    static std::string getSuccessMessage();
    static std::string getErrorMessage(const std::optional<std::string>& text);

    // The non-empty texts under "server" and then "alt_server"; nil when neither is there.
    static std::optional<std::vector<std::string>> imageServersFromJson(const nlohmann::json& json);

    // The largest JSON text one command part may carry.
    static int64_t maxCommandSize();

    // Fixed packets. The binary header in front of a voice payload over UDP; each value
    // is cut to its field's width.
    static std::vector<uint8_t> getUdpAudioHeaderWithMessageId(int64_t messageId, int64_t packetId,
                                                               int64_t contentLength);
    // The text header in front of a voice payload over the pipe; nil when the address is
    // nil or holds a control character.
    static std::optional<std::vector<uint8_t>> getTcpAudioHeaderWithAddressString(
        const std::optional<std::string>& address, int64_t messageId, int64_t packetId,
        int64_t packetDuration, int64_t contentLength);
    // The relay keep-alive: "RL" and the connection cookie.
    static std::vector<uint8_t> getRlKeepAlive(const std::optional<std::string>& connectionCookie);
    // The delivery confirmation of a packet with these ids; nil when either is nil or
    // holds a control character.
    static std::optional<std::vector<uint8_t>> getConfirm(const std::optional<std::string>& connectionId,
                                                          const std::optional<std::string>& confirmationId);

    // Whether a text may stand as a header value: no line break or other control
    // character that could end the line and start another.
    static bool isSafeHeaderValue(const std::string& value);
};

}  // namespace tovik
