#pragma once

#include "audio/NativeEncoder.h"

namespace tovik {

// AMR-NB voice packets of framesPerPacket 20 ms frames at 8000 Hz; no header.
class EncoderAmr : public NativeEncoder {
public:
    // Defaults: 8000 Hz, 10 frames a packet, 12200 bit/s.
    static std::shared_ptr<EncoderAmr> make();
    static std::shared_ptr<EncoderAmr> make(const EncoderConfig& config);

    // Frames per packet and bitrate.
    void initWithConfig(const EncoderConfig& config) override;
    CodecId getId() const override { return kCodecAmr; }
    std::optional<std::string> getName() const override { return "amr"; }
    EncoderConfig saveConfig() const override;

protected:
    std::int32_t openNative() override;
    // Ten frames of at most 32 bytes.
    std::size_t packetBufferSize() const override { return 320; }

private:
    EncoderAmr();
};

}  // namespace tovik
