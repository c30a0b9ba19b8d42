#pragma once

#include <array>
#include <cstdint>
#include <mutex>

struct OpusDecoder;

namespace tovik {

// One Opus decoder behind a handle. It works one packet behind: each call outputs
// the packet before the one it is given, so that after a loss the next packet's
// in-band error correction can rebuild the lost one. Any thread: each call holds
// the instance's mutex.
class OpusDecoderInstance {
public:
    // Packets this long or longer are not held; they count as missing.
    static constexpr int32_t kHeldPacketBytes = 5760;

    OpusDecoderInstance();
    ~OpusDecoderInstance();

    // False for a header that OpusCodecHeader refuses.
    bool configure(const uint8_t* header, int32_t headerLength);
    // Applies to everything decoded afterwards, concealment included.
    void setGain(int32_t gainDb);
    // packet null for a missing one. Writes at most frameSamples * framesPerPacket
    // samples; returns how many (0 when none).
    int32_t decode(const uint8_t* packet, int32_t length, int16_t* out);
    void close();

    int32_t sampleRate();
    int32_t framesPerPacket();
    int32_t frameMs();

private:
    void release();

    std::mutex mutex_;
    OpusDecoder* decoder_ = nullptr;
    int32_t sampleRate_ = 0;
    int32_t framesPerPacket_ = 0;
    int32_t frameSamples_ = 0;
    int32_t frameMs_ = 0;
    std::array<uint8_t, kHeldPacketBytes> heldPacket_{};
    int32_t heldLength_ = 0;
    bool previousLost_ = false;
};

}  // namespace tovik
