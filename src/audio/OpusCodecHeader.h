#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tovik {

// The 4 bytes that travel with every Opus message so that the receiver can set up
// its decoder: the rate in Hz (16 bits, little-endian), frames per packet and the
// frame duration in ms (8 bits each).
struct OpusCodecHeader {
    static constexpr size_t kLength = 4;

    int32_t sampleRate = 0;
    int32_t framesPerPacket = 0;
    int32_t frameMs = 0;

    static bool isSampleRate(int32_t sampleRate);
    static bool isFrameMs(int32_t frameMs);

    // The header at the start of bytes, when its rate and frame duration are ones
    // Opus knows and its packets are 1 to 120 ms long; bytes after the fourth are ignored.
    static std::optional<OpusCodecHeader> read(const uint8_t* bytes, size_t length);
};

// Writes the low 16 bits of the rate and the low 8 bits of the counts, unchecked;
// returns 4.
int32_t opusWriteCodecHeader(int32_t sampleRate, int32_t framesPerPacket, int32_t frameMs, uint8_t* out);

}  // namespace tovik
