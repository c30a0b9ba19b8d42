#include "wire/AudioPacketHeader.h"

namespace tovik {

AudioPacketHeader AudioPacketHeader::make(int64_t messageId, int64_t packetId, int64_t contentLength) {
    AudioPacketHeader header;
    header.contentLength = static_cast<uint16_t>(contentLength & 0xFFFF);
    header.messageId = static_cast<int32_t>(static_cast<uint32_t>(messageId & 0xFFFFFFFF));
    header.packetId = static_cast<uint16_t>(packetId & 0xFFFF);
    return header;
}

std::array<uint8_t, AudioPacketHeader::kSize> AudioPacketHeader::encode() const {
    const auto id = static_cast<uint32_t>(messageId);
    return {static_cast<uint8_t>(contentLength & 0xFF), static_cast<uint8_t>(contentLength >> 8),
            static_cast<uint8_t>(id & 0xFF),            static_cast<uint8_t>((id >> 8) & 0xFF),
            static_cast<uint8_t>((id >> 16) & 0xFF),    static_cast<uint8_t>(id >> 24),
            static_cast<uint8_t>(packetId & 0xFF),      static_cast<uint8_t>(packetId >> 8)};
}

AudioPacketHeader AudioPacketHeader::decode(const uint8_t* bytes) {
    AudioPacketHeader header;
    header.contentLength = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    const uint32_t id = static_cast<uint32_t>(bytes[2]) | (static_cast<uint32_t>(bytes[3]) << 8) |
                        (static_cast<uint32_t>(bytes[4]) << 16) | (static_cast<uint32_t>(bytes[5]) << 24);
    header.messageId = static_cast<int32_t>(id);
    header.packetId = static_cast<uint16_t>(bytes[6] | (bytes[7] << 8));
    return header;
}

bool AudioPacketHeader::isAcceptable() const {
    return contentLength < kMaxContentLength && messageId >= 0;
}

}  // namespace tovik
