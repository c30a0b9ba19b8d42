#pragma once

#include "audio/Decoder.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tovik {

// What the three codec decoders share: the playback gain, the handle of the native
// decoder instance with the lock that every native call on it is made under, the
// PCM output buffer, and the preparation: open the instance, read the stream's
// parameters, prepare the player. The codecs supply the entry points and the
// decoding itself.
class NativeDecoder : public Decoder {
public:
    void prepareAsync(const std::vector<std::uint8_t>& header, std::int32_t gain) override;
    // Stored; the native decoders take it with the next packet.
    void setGain(std::int32_t gain) override;
    std::int32_t gain();
    std::int32_t framesPerPacket() const { return framesPerPacket_.load(); }

protected:
    struct StreamParameters {
        std::int32_t sampleRate = 0;
        std::int32_t packetDuration = 0;  // ms
    };
    NativeDecoder(std::size_t outSamples, void (*closeEntry)(std::int32_t handle));
    ~NativeDecoder() override;

    // With decoderSync held: the native handle for the header, 0 on failure.
    virtual std::int32_t openNative(const std::vector<std::uint8_t>& header, std::int32_t gain) = 0;
    virtual void onOpenFailed(std::int32_t, const std::vector<std::uint8_t>&) {}
    // With decoderSync held, on an open handle.
    virtual StreamParameters readStreamParameters() = 0;
    void setFramesPerPacket(std::int32_t framesPerPacket) { framesPerPacket_.store(framesPerPacket); }

    // The first samples of outBuffer as data of their own.
    PcmData samplesOut(std::int32_t samples) const;

    // Held around every native call on decoderId and every change of it.
    std::mutex decoderSync;
    std::int32_t decoderId = 0;        // under decoderSync
    std::int32_t gainDb = 0;           // under decoderSync
    std::vector<std::int16_t> outBuffer;  // written under decoderSync

private:
    void (*const closeEntry_)(std::int32_t handle);
    std::atomic<std::int32_t> framesPerPacket_{0};
};

}  // namespace tovik
