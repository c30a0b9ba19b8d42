/*
 * Reads and writes the stream header; the reader refuses unsupported values, while the writer
 * leaves checking to its caller.
 */
#include "audio/OpusCodecHeader.h"

namespace tovik {

namespace {
constexpr int32_t kMaxPacketMs = 120;
}

bool OpusCodecHeader::isSampleRate(int32_t sampleRate) {
    switch (sampleRate) {
        case 8000: case 12000: case 16000: case 24000: case 48000: return true;
        default: return false;
    }
}

bool OpusCodecHeader::isFrameMs(int32_t frameMs) {
    switch (frameMs) {
        // Opus also has 2.5 ms frames, which a whole number of milliseconds cannot express.
        case 5: case 10: case 20: case 40: case 60: return true;
        default: return false;
    }
}

std::optional<OpusCodecHeader> OpusCodecHeader::read(const uint8_t* bytes, size_t length) {
    if (bytes == nullptr || length < kLength) return std::nullopt;
    OpusCodecHeader header;
    // Low byte first: 0x80 and 0xBB give 128 + 187 * 256 = 48000.
    header.sampleRate = bytes[0] | bytes[1] << 8;
    header.framesPerPacket = bytes[2];
    header.frameMs = bytes[3];
    // Three frames of 40 ms make exactly 120 and pass; three of 60 make 180 and are refused.
    if (!isSampleRate(header.sampleRate) || !isFrameMs(header.frameMs) || header.framesPerPacket < 1 ||
        header.framesPerPacket * header.frameMs > kMaxPacketMs)
        return std::nullopt;
    return header;
}

int32_t opusWriteCodecHeader(int32_t sampleRate, int32_t framesPerPacket, int32_t frameMs, uint8_t* out) {
    // out needs room for four bytes. A count of 256 would be written as 0, which read refuses.
    out[0] = static_cast<uint8_t>(sampleRate);
    out[1] = static_cast<uint8_t>(sampleRate >> 8);
    out[2] = static_cast<uint8_t>(framesPerPacket);
    out[3] = static_cast<uint8_t>(frameMs);
    return static_cast<int32_t>(OpusCodecHeader::kLength);
}

}  // namespace tovik
