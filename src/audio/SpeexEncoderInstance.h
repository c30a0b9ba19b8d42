#pragma once

#include <speex/speex_bits.h>

#include <array>
#include <cstdint>
#include <mutex>

namespace tovik {

// One Speex encoder behind a handle: gathers PCM into 20 ms frames and closes every
// framesPerPacket of them with the in-band terminator into one packet of at most
// 2048 bytes. Constant bitrate; encoding allocates nothing. Any thread: each call
// holds the instance's mutex.
class SpeexEncoderInstance {
public:
    static constexpr int32_t kPacketBytes = 2048;

    SpeexEncoderInstance();
    ~SpeexEncoderInstance();

    // The mode follows the rate; bitrate <= 0 encodes at quality 3 instead.
    bool configure(int32_t sampleRate, int32_t framesPerPacket, int32_t bitrate);
    // The length of the packet finished by this call (written to out), or 0. Pass at
    // most one packet's worth: of several finished packets only the last stays in out.
    int32_t encode(const int16_t* pcm, int32_t sampleCount, uint8_t* out, int32_t gainDb);
    // Completes a partial frame with silence and a partial packet with repeats of the
    // last frame; that packet's length (written to out), or 0. Releases the encoder.
    int32_t close(uint8_t* out);

private:
    int32_t writePacket(uint8_t* out);
    void release();

    std::mutex mutex_;
    void* encoder_ = nullptr;
    SpeexBits bits_{};
    bool bitsReady_ = false;
    int32_t frameSize_ = 0;
    int32_t pending_ = 0;
    int32_t frameCount_ = 0;
    int32_t framesPerPacket_ = 0;
    std::array<int16_t, 2048> frameBuffer_{};
    std::array<uint8_t, kPacketBytes> packetBuffer_{};
};

}  // namespace tovik
