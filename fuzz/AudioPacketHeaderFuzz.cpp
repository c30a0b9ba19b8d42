// Feeds arbitrary bytes as one received datagram. A binary voice header reads the
// same fields that the writer would write for them, and the packet parser accepts
// exactly the headers the reader does, with their fields and payload. The fixed
// packets the client answers with, built from the texts a received packet carried
// (a confirmation echoes its ids, a keep-alive its user name, a voice header over
// TCP its address), are refused or read back as one packet with those texts.
#include "FuzzSupport.h"

#include "wire/AudioPacketHeader.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using namespace tovik;

// The one packet of bytes, or nullptr when they do not make exactly one.
std::unique_ptr<ProtocolParser> onePacket(const std::vector<uint8_t>& bytes) {
    auto parser = std::make_unique<ProtocolParser>();
    parser->write(bytes, 0, static_cast<int64_t>(bytes.size()));
    if (!parser->isDone() || parser->isFailed()) return nullptr;
    if (parser->contentOffset() + parser->contentLength() != static_cast<int64_t>(bytes.size())) return nullptr;
    return parser;
}

void checkBinaryHeader(const uint8_t* data, size_t size) {
    if (size < AudioPacketHeader::kSize) return;
    const auto header = AudioPacketHeader::decode(data);
    const auto encoded = header.encode();
    fuzz::require(std::equal(encoded.begin(), encoded.end(), data));
    const auto made = AudioPacketHeader::make(header.messageId, header.packetId, header.contentLength);
    fuzz::require(made.encode() == encoded);
    fuzz::require(TovikProtocol::getUdpAudioHeaderWithMessageId(header.messageId, header.packetId,
                                                                header.contentLength) ==
                  std::vector<uint8_t>(encoded.begin(), encoded.end()));
    if (size >= 3 && data[0] == 'Q' && data[1] == 'M' && data[2] == '\n') return;

    ProtocolParser parser;
    parser.write(data, size, 0, static_cast<int64_t>(size));
    fuzz::require(parser.isFailed() == !header.isAcceptable());
    if (!header.isAcceptable()) return;
    const size_t end = AudioPacketHeader::kSize + header.contentLength;
    fuzz::require(parser.isDone() == (size >= end));
    if (!parser.isDone()) return;
    fuzz::require(parser.contentType() == ContentTypeAudio);
    fuzz::require(parser.messageId() == header.messageId && parser.packetId() == header.packetId);
    if (header.contentLength == 0) return;
    const auto body = parser.getBodyCopy();
    fuzz::require(body && std::equal(body->begin(), body->end(), data + AudioPacketHeader::kSize, data + end) &&
                  body->size() == header.contentLength);
}

void checkAnswers(const uint8_t* data, size_t size) {
    ProtocolParser received;
    received.write(data, size, 0, static_cast<int64_t>(size));
    if (!received.isDone()) return;
    const std::string connectionId = received.connectionId();
    const std::string confirmationId = received.confirmationId();
    if (auto confirm = TovikProtocol::getConfirm(connectionId, confirmationId)) {
        auto parsed = onePacket(*confirm);
        fuzz::require(parsed != nullptr);
        fuzz::require(parsed->contentType() == ContentTypeConfirm && parsed->connectionId() == connectionId &&
                      parsed->confirmationId() == confirmationId);
    }
    const std::string username = received.username();
    if (auto keepAlive = TovikProtocol::getSnKeepAlive(username)) {
        auto parsed = onePacket(*keepAlive);
        fuzz::require(parsed != nullptr);
        fuzz::require(parsed->contentType() == ContentTypeSnka && parsed->username() == username);
    }
    const std::string to = received.to();
    const int64_t length = std::min<int64_t>(received.contentLength(), AudioPacketHeader::kMaxContentLength - 1);
    if (auto voice = TovikProtocol::getTcpAudioHeaderWithAddressString(to, received.messageId(), received.packetId(),
                                                                       received.duration(), length)) {
        voice->resize(voice->size() + static_cast<size_t>(length), 0x5A);
        auto parsed = onePacket(*voice);
        fuzz::require(parsed != nullptr);
        fuzz::require(parsed->contentType() == ContentTypeAudio && parsed->to() == to &&
                      parsed->messageId() == received.messageId() && parsed->packetId() == received.packetId() &&
                      parsed->duration() == received.duration());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkBinaryHeader(data, size);
    checkAnswers(data, size);
    return 0;
}
