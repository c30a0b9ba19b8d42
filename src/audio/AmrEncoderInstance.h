#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace tovik {

// One AMR-NB encoder behind a handle: 20 ms frames of 8000 Hz PCM in one mode with
// discontinuous transmission, each in the storage format (a header byte, then the
// packed speech bits), joined framesPerPacket (1..10) to a packet. Any thread:
// each call holds the instance's mutex.
class AmrEncoderInstance {
public:
    static constexpr int32_t kFrameSamples = 160;
    static constexpr int32_t kMaxFramesPerPacket = 10;
    static constexpr int32_t kMaxFrameBytes = 32;
    static constexpr int32_t kPacketBytes = kMaxFramesPerPacket * kMaxFrameBytes;

    AmrEncoderInstance();
    ~AmrEncoderInstance();

    // The lowest mode (0..7) whose bit rate reaches the request; <= 0 means 12200.
    static int32_t modeForBitrate(int32_t bitrate);

    bool configure(int32_t sampleRate, int32_t framesPerPacket, int32_t bitrate);
    // The length of the packet finished by this call (written to out), or 0. Pass at
    // most one packet's worth of samples.
    int32_t encode(const int16_t* pcm, int32_t sampleCount, uint8_t* out, int32_t gainDb);
    // The frames of an unfinished packet (written to out), or 0; samples short of a
    // frame are dropped. Releases the encoder.
    int32_t close(uint8_t* out);

private:
    void release();

    std::mutex mutex_;
    void* encoder_ = nullptr;
    int32_t framesPerPacket_ = 0;
    int32_t mode_ = 0;
    int32_t pending_ = 0;
    int32_t frameCount_ = 0;
    int32_t packetLength_ = 0;
    std::array<int16_t, kFrameSamples> frameBuffer_{};
    std::array<uint8_t, kPacketBytes> packetBuffer_{};
};

}  // namespace tovik
