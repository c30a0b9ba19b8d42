#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct OpusEncoder;
struct OpusRepacketizer;

namespace tovik {

// One Opus encoder behind a handle: gathers PCM into frames, encodes each and joins
// framesPerPacket of them into one packet. Every buffer is made at configure, so
// encoding allocates nothing. Any thread: each call holds the instance's mutex.
class OpusEncoderInstance {
public:
    static constexpr int32_t kMaxFrameSamples = 2880;  // 60 ms at 48 kHz
    static constexpr int32_t kFrameBytes = 1276;       // the largest Opus frame
    static constexpr int32_t kPacketBytesPerFrame = 1277;

    OpusEncoderInstance();
    ~OpusEncoderInstance();

    // False for a rate or frame duration Opus does not know, or packets that are
    // empty or longer than 120 ms. bitrate <= 0 leaves the library's choice.
    bool configure(int32_t sampleRate, int32_t framesPerPacket, int32_t frameMs, int32_t bitrate);
    // Consumes at most one packet's worth of samples; the length of the packet
    // finished by this call (written to out), or 0.
    int32_t encode(const int16_t* pcm, int32_t sampleCount, uint8_t* out, int32_t gainDb);
    // Encodes what is left (a partial frame is completed with silence) into a last,
    // possibly shorter packet; its length, or 0. Releases the encoder.
    int32_t close(uint8_t* out);

private:
    // Encodes frameBuffer; the length of a packet this completes in packetBuffer, or 0.
    int32_t finishFrame();
    int32_t flushRepacketizer();
    void release();

    std::mutex mutex_;
    OpusEncoder* encoder_ = nullptr;
    OpusRepacketizer* repacketizer_ = nullptr;
    int32_t framesPerPacket_ = 0;
    int32_t frameSamples_ = 0;
    int32_t frameIndex_ = 0;
    int32_t pending_ = 0;
    std::array<int16_t, kMaxFrameSamples> frameBuffer_{};
    std::vector<uint8_t> frameBuffers_;  // framesPerPacket frames of kFrameBytes, with a repacketizer
    std::vector<uint8_t> packetBuffer_;
};

}  // namespace tovik
