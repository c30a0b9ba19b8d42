// The fixed packets of TovikProtocol: voice headers, keep-alives and confirmations.
#include "protocol/AudioPacketHeader.h"
#include "protocol/TovikProtocol.h"

#include "kit/log/Log.h"

#include <fmt/format.h>

namespace tovik {

namespace {

// The length comes from the text itself, so a zero byte inside a value is kept and no terminator
// is added.
std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Logs and answers NO when a peer-supplied value would break the header's lines.
bool headerValueAllowed(const char* packet, const char* key, const std::string& value) {
    if (TovikProtocol::isSafeHeaderValue(value)) return true;
    TLOG_ERROR("[QP] {}: refused a \"{}\" value holding a control character", packet, key);
    return false;
}

}  // namespace

// The values are numbers encoded by AudioPacketHeader, so no text check is needed and a header is
// returned for any arguments.
std::vector<uint8_t> TovikProtocol::getUdpAudioHeaderWithMessageId(int64_t messageId, int64_t packetId,
                                                                   int64_t contentLength) {
    const auto header = AudioPacketHeader::make(messageId, packetId, contentLength).encode();
    return std::vector<uint8_t>(header.begin(), header.end());
}

std::optional<std::vector<uint8_t>> TovikProtocol::getTcpAudioHeaderWithAddressString(
    const std::optional<std::string>& address, int64_t messageId, int64_t packetId, int64_t packetDuration,
    int64_t contentLength) {
    // The test for an absent address must stay first, since the check after it dereferences the
    // address. Lines end at a line feed and an empty line closes the header, so a line feed in the
    // address would start a line of its own.
    if (!address || !headerValueAllowed("getTcpAudioHeader", "to", *address)) return std::nullopt;
    // For address "bob", ids 7 and 3, duration 60 and length 120 the lines are QM, to:bob, ct:a,
    // mid:7, pid:3, dur:60, cl:120 and an empty one. The content itself is not appended.
    return bytesOf(fmt::format("QM\nto:{}\nct:a\nmid:{}\npid:{}\ndur:{}\ncl:{}\n\n", *address, messageId, packetId,
                               packetDuration, contentLength));
}

// Without a cookie the packet is just the two bytes "RL".
std::vector<uint8_t> TovikProtocol::getRlKeepAlive(const std::optional<std::string>& connectionCookie) {
    return bytesOf("RL" + connectionCookie.value_or(""));
}

std::optional<std::vector<uint8_t>> TovikProtocol::getConfirm(const std::optional<std::string>& connectionId,
                                                              const std::optional<std::string>& confirmationId) {
    // An absent id is refused without a log line, unlike an id with a bad value.
    if (!connectionId || !confirmationId) return std::nullopt;
    if (!headerValueAllowed("getConfirm", "cid", *connectionId) ||
        !headerValueAllowed("getConfirm", "rid", *confirmationId)) {
        return std::nullopt;
    }
    return bytesOf(fmt::format("QM\nct:confirm\ncid:{}\nrid:{}\ncl:0\n\n", *connectionId, *confirmationId));
}

}  // namespace tovik
