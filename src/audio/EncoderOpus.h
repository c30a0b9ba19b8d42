#pragma once

#include "audio/NativeEncoder.h"

namespace tovik {

// Opus voice packets of framesPerPacket frames of frameSize ms, at most 120 ms.
class EncoderOpus : public NativeEncoder {
public:
    // Defaults: 8000 Hz, 1 frame of 60 ms a packet, automatic bitrate.
    static std::shared_ptr<EncoderOpus> make();
    static std::shared_ptr<EncoderOpus> make(const EncoderConfig& config);

    // Frames per packet, frame size, sample rate and bitrate.
    void initWithConfig(const EncoderConfig& config) override;
    CodecId getId() const override { return kCodecOpus; }
    std::optional<std::string> getName() const override { return "opus"; }
    // The 4-byte Opus codec header.
    std::optional<std::vector<std::uint8_t>> getHeader() override;
    std::int32_t getFrameDuration() const override { return frameSize(); }
    std::int32_t getBufferSampleCount() const override;
    EncoderConfig saveConfig() const override;

    // Lowers framesPerPacket so that a packet lasts at most 120 ms: receivers
    // refuse longer ones.
    void capPacketDuration();

protected:
    bool acceptsSampleRate(std::int32_t sampleRate) const override;
    void beforeOpen() override { capPacketDuration(); }
    void onOpenFailed() override;
    std::int32_t openNative() override;
    std::size_t packetBufferSize() const override;

private:
    EncoderOpus();
};

}  // namespace tovik
