#pragma once

#include "wire/WireVocabulary.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class AesKey;
class RsaKeyPublic;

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

    // The protocol version the client speaks: 1 in the enterprise edition, 2 otherwise.
    static int64_t currentProtocolVersion();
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

    // The supernode keep-alive of the signed-in user; nil when the name or the configured
    // network holds a control character.
    static std::optional<std::vector<uint8_t>> getSnKeepAlive(const std::string& username);

    // Text packets: "QM", the header lines in their fixed order, an empty line, the body.
    // A nil body, or a header value holding a control character (logged), gives nil.
    // username nil leaves out "un", "cid", "rid", "rt" and "sign"; network nil stands for
    // the configured network and the empty text for none; encryptionKey nil gives no
    // "key" line; ocl and icl of 0 or less, keyIndex and jsonLength of 0 give no line;
    // imageType 5 and 4 add the upload "cmd" line. Signing uses the account's key pair
    // and is left out without a valid one.
    static std::optional<std::vector<uint8_t>> getCommandHeader(
        const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
        const std::string& connectionId, const std::string& confirmationId, bool sign, const std::string& replyTo,
        const std::optional<std::string>& network, const std::optional<std::string>& encryptionKey, int64_t ocl,
        int64_t icl, int64_t imageType, const std::string& channelName, int64_t keyIndex,
        const std::string& contentType, const std::string& uid, int64_t jsonLength);
    static std::optional<std::vector<uint8_t>> getCommandHeader(
        const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
        const std::string& connectionId, const std::string& confirmationId, bool sign, const std::string& replyTo,
        const std::optional<std::string>& network, const std::optional<std::string>& encryptionKey, int64_t ocl,
        int64_t icl, int64_t imageType, const std::string& channelName, int64_t keyIndex,
        const std::string& contentType, const std::string& uid);
    static std::optional<std::vector<uint8_t>> getCommandHeader(
        const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
        const std::string& connectionId, const std::string& confirmationId, bool sign, const std::string& replyTo,
        const std::optional<std::string>& network, const std::optional<std::string>& encryptionKey, int64_t ocl,
        int64_t icl);
    // The form of plain commands and the hub's replies.
    static std::optional<std::vector<uint8_t>> getCommandHeader(
        const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
        const std::string& connectionId, const std::string& confirmationId, bool sign, const std::string& replyTo,
        const std::optional<std::string>& network);
    static std::optional<std::vector<uint8_t>> getCommandHeader(
        const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
        const std::string& connectionId, const std::string& confirmationId, bool sign, int64_t imageType,
        const std::string& contentType, const std::string& channelName, int64_t keyIndex);
    // The "un", "cid", "rid", "rt" and "sign" lines; empty for a nil user name.
    static std::optional<std::string> buildCommon(const std::optional<std::string>& username,
                                                  const std::string& connectionId, const std::string& confirmationId,
                                                  const std::string& replyTo, bool sign,
                                                  const std::optional<std::vector<uint8_t>>& data);
    // The "nw", "key", "ocl", "icl" and "cl" lines and the empty line.
    static std::optional<std::string> buildEnd(const std::optional<std::string>& network,
                                               const std::optional<std::string>& encryptionKey, int64_t ocl,
                                               int64_t icl, const std::optional<std::vector<uint8_t>>& data);

    // Whole packets: the body deflated when compress is asked, then, with a recipient
    // key, enciphered with blockKey (a new key when nil) whose bytes travel wrapped
    // with the recipient key in the "key" line; then the header. Nil for a nil body or
    // when the key cannot be wrapped.
    static std::optional<std::vector<uint8_t>> getEncryptedPacket(
        int64_t keyIndex, const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
        const std::string& connectionId, const std::string& confirmationId, bool sign,
        const std::optional<std::string>& network, const std::string& replyTo, int64_t type,
        const std::string& channel, const std::string& contentType, const std::string& uid,
        const std::shared_ptr<RsaKeyPublic>& serverPublicKey, const std::shared_ptr<AesKey>& blockKey, bool compress,
        int64_t jsonLength);
    static std::optional<std::vector<uint8_t>> getEncryptedPacket(
        int64_t keyIndex, const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
        const std::string& connectionId, const std::string& confirmationId, bool sign,
        const std::optional<std::string>& network, const std::string& replyTo, int64_t type,
        const std::string& channel, const std::string& contentType, const std::string& uid,
        const std::shared_ptr<RsaKeyPublic>& serverPublicKey, const std::shared_ptr<AesKey>& blockKey, bool compress);
    // Neither compressed nor given a block key: picture uploads and media-server requests.
    static std::optional<std::vector<uint8_t>> getEncryptedUncompressedPacket(
        int64_t keyIndex, const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
        const std::string& connectionId, const std::string& confirmationId, bool sign,
        const std::optional<std::string>& network, const std::string& replyTo, int64_t type,
        const std::string& channel, const std::string& contentType, const std::string& uid,
        const std::shared_ptr<RsaKeyPublic>& serverPublicKey);

    // Whether a text may stand as a header value: no line break or other control
    // character that could end the line and start another.
    static bool isSafeHeaderValue(const std::string& value);

private:
    // Appends "key:value\n", or logs and answers NO when the value is not safe.
    static bool appendLine(std::string& header, const char* builder, const char* key, const std::string& value);
};

}  // namespace tovik
