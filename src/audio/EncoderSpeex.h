#pragma once

#include "audio/NativeEncoder.h"

namespace tovik {

// Speex voice packets of framesPerPacket 20 ms frames.
class EncoderSpeex : public NativeEncoder {
public:
    // Defaults: 8000 Hz, 10 frames a packet, 12000 bit/s.
    static std::shared_ptr<EncoderSpeex> make();
    static std::shared_ptr<EncoderSpeex> make(const EncoderConfig& config);

    // Frames per packet, sample rate and bitrate.
    void initWithConfig(const EncoderConfig& config) override;
    CodecId getId() const override { return kCodecSpeex; }
    std::optional<std::string> getName() const override { return "speex"; }
    // The Speex header packet; nil when the library writes none.
    std::optional<std::vector<std::uint8_t>> getHeader() override;
    EncoderConfig saveConfig() const override;

protected:
    bool acceptsSampleRate(std::int32_t sampleRate) const override;
    std::int32_t openNative() override;
    std::size_t packetBufferSize() const override { return 2048; }

private:
    EncoderSpeex();
};

}  // namespace tovik
