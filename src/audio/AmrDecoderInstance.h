#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace tovik {

// One AMR-NB decoder behind a handle: walks a packet of storage-format frames by
// each frame's size and decodes at most ten of them into 160 samples each; a
// no-data frame decodes into comfort noise and concealment. A frame cut short by
// the end of the packet is dropped: decoding never reads past the packet.
// Any thread: each call holds the instance's mutex.
class AmrDecoderInstance {
public:
    static constexpr int32_t kFrameSamples = 160;
    static constexpr int32_t kSampleRate = 8000;
    static constexpr int32_t kMaxFrames = 10;

    AmrDecoderInstance();
    ~AmrDecoderInstance();

    // Bytes of a frame with this header byte, the header included.
    static int32_t frameBytes(uint8_t header);
    // Types 9 to 14: no speech mode, nothing to decode.
    static bool isReservedFrameType(uint8_t header);

    bool configure();
    // The samples written to out (at most 1600), or 0.
    int32_t decode(const uint8_t* packet, int32_t length, int16_t* out, int32_t gainDb);
    void close();

    int32_t sampleRate();

private:
    void release();

    std::mutex mutex_;
    void* decoder_ = nullptr;
    int32_t sampleRate_ = 0;
    std::array<int16_t, kMaxFrames * kFrameSamples> pcmBuffer_{};
};

}  // namespace tovik
