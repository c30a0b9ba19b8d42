#pragma once

#include <cstdint>
#include <optional>

namespace tovik {

// The standard 80-byte Speex header packet that travels with every Speex message,
// written and parsed by the Speex library. The receiver uses only its mode and
// frames per packet.
struct SpeexCodecHeader {
    static constexpr int32_t kLength = 80;
    // The decoders' buffers: ten ultra-wideband frames.
    static constexpr int32_t kMaxPacketSamples = 6400;

    int32_t mode = 0;  // 0 narrowband, 1 wideband, 2 ultra-wideband
    int32_t framesPerPacket = 0;
    int32_t frameSize = 0;  // samples per frame of the mode

    // Narrowband up to 12500 Hz, wideband up to 25000 Hz, ultra-wideband above.
    static int32_t modeForSampleRate(int32_t sampleRate);

    // The header, when the library accepts it, it names at least one frame per
    // packet and a packet fits kMaxPacketSamples.
    static std::optional<SpeexCodecHeader> read(const uint8_t* bytes, int32_t length);
};

// The header for an encoder of this rate and frames per packet, written to out
// (kLength bytes); its length, or 0.
int32_t speexWriteCodecHeader(int32_t sampleRate, int32_t framesPerPacket, uint8_t* out);

}  // namespace tovik
