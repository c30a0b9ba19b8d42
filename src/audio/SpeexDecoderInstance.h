#pragma once

#include "audio/SpeexCodecHeader.h"

#include <speex/speex_bits.h>

#include <array>
#include <cstdint>
#include <mutex>

namespace tovik {

// One Speex decoder behind a handle: decodes the frames of a packet up to its
// terminator and conceals a missing packet with the library's loss concealment.
// Any thread: each call holds the instance's mutex.
class SpeexDecoderInstance {
public:
    SpeexDecoderInstance();
    ~SpeexDecoderInstance();

    // False for a header that SpeexCodecHeader refuses.
    bool configure(const uint8_t* header, int32_t headerLength);
    // packet null for a missing one. Writes at most framesPerPacket * frameSize
    // samples and returns how many. Concealment is never amplified.
    int32_t decode(const uint8_t* packet, int32_t length, int16_t* out, int32_t gainDb);
    void close();

    int32_t sampleRate();
    int32_t framesPerPacket();

private:
    // Decodes up to framesPerPacket frames from bits (null: concealment) into pcmBuffer;
    // the samples decoded.
    int32_t decodeFrames(SpeexBits* bits);
    void release();

    std::mutex mutex_;
    void* decoder_ = nullptr;
    SpeexBits bits_{};
    bool bitsReady_ = false;
    int32_t frameSize_ = 0;
    int32_t sampleRate_ = 0;
    int32_t framesPerPacket_ = 0;
    std::array<int16_t, SpeexCodecHeader::kMaxPacketSamples> pcmBuffer_{};
};

}  // namespace tovik
