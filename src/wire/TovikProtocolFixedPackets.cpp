// The fixed packets of TovikProtocol: voice headers, keep-alives and confirmations.
#include "wire/AudioPacketHeader.h"
#include "wire/TovikProtocol.h"

#include "foundation/Constants.h"

namespace tovik {

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

std::vector<uint8_t> TovikProtocol::getUdpAudioHeaderWithMessageId(int64_t messageId, int64_t packetId,
                                                                   int64_t contentLength) {
    const auto header = AudioPacketHeader::make(messageId, packetId, contentLength).encode();
    return std::vector<uint8_t>(header.begin(), header.end());
}

std::optional<std::vector<uint8_t>> TovikProtocol::getTcpAudioHeaderWithAddressString(
    const std::optional<std::string>& address, int64_t messageId, int64_t packetId, int64_t packetDuration,
    int64_t contentLength) {
    if (!address) return std::nullopt;
    std::string header = "QM\n";
    if (!appendLine(header, "getTcpAudioHeader", "to", *address)) return std::nullopt;
    header += "ct:a\n";
    appendLine(header, "getTcpAudioHeader", "mid", std::to_string(messageId));
    appendLine(header, "getTcpAudioHeader", "pid", std::to_string(packetId));
    appendLine(header, "getTcpAudioHeader", "dur", std::to_string(packetDuration));
    appendLine(header, "getTcpAudioHeader", "cl", std::to_string(contentLength));
    header += "\n";
    return bytesOf(header);
}

std::optional<std::vector<uint8_t>> TovikProtocol::getSnKeepAlive(const std::string& username) {
    std::string header = "QM\nct:snka\n";
    if (!appendLine(header, "getSnKeepAlive", "un", username)) return std::nullopt;
    header += "cl:0\n";
    // The network line follows "cl", which readers accept.
    const std::string network = Constants::getNetwork();
    if (!network.empty() && !appendLine(header, "getSnKeepAlive", "nw", network)) return std::nullopt;
    header += "\n";
    return bytesOf(header);
}

std::vector<uint8_t> TovikProtocol::getRlKeepAlive(const std::optional<std::string>& connectionCookie) {
    return bytesOf("RL" + connectionCookie.value_or(""));
}

std::optional<std::vector<uint8_t>> TovikProtocol::getConfirm(const std::optional<std::string>& connectionId,
                                                              const std::optional<std::string>& confirmationId) {
    if (!connectionId || !confirmationId) return std::nullopt;
    std::string header = "QM\nct:confirm\n";
    if (!appendLine(header, "getConfirm", "cid", *connectionId) ||
        !appendLine(header, "getConfirm", "rid", *confirmationId)) {
        return std::nullopt;
    }
    header += "cl:0\n\n";
    return bytesOf(header);
}

}  // namespace tovik
