#pragma once

#include <cstdint>

namespace tovik {

// A complete set of encoder parameters, so that an encoder can be made again with
// exactly the parameters of an earlier one. Each codec fills and reads back only
// the fields it uses; the others stay 0.
struct EncoderConfig {
    std::int32_t framesPerPacket = 0;
    std::int32_t bitRate = 0;     // bit/s, -1 automatic
    std::int32_t frameSize = 0;   // frame duration in ms (Opus only)
    std::int32_t sampleRate = 0;  // Hz

    static EncoderConfig initWithFramesPerPacket(std::int32_t framesPerPacket, std::int32_t bitRate,
                                                 std::int32_t sampleRate = 0, std::int32_t frameSize = 0) {
        return EncoderConfig{framesPerPacket, bitRate, frameSize, sampleRate};
    }

    bool operator==(const EncoderConfig&) const = default;
};

}  // namespace tovik
