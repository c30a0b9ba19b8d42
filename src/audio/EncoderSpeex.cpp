#include "audio/EncoderSpeex.h"

#include "audio/SpeexCodec.h"

namespace tovik {

EncoderSpeex::EncoderSpeex() : NativeEncoder({speexEncoderEncode, speexEncoderClose}) {
    setSampleRate(8000);
    setFramesPerPacket(10);
    setBitrate(12000);
}

std::shared_ptr<EncoderSpeex> EncoderSpeex::make() { return attached(new EncoderSpeex()); }

std::shared_ptr<EncoderSpeex> EncoderSpeex::make(const EncoderConfig& config) {
    auto encoder = make();
    encoder->initWithConfig(config);
    return encoder;
}

void EncoderSpeex::initWithConfig(const EncoderConfig& config) {
    setFramesPerPacket(config.framesPerPacket);
    setSampleRate(config.sampleRate);
    setBitrate(config.bitRate);
}

EncoderConfig EncoderSpeex::saveConfig() const {
    return EncoderConfig::initWithFramesPerPacket(framesPerPacket(), bitrate(), sampleRate());
}

bool EncoderSpeex::acceptsSampleRate(std::int32_t sampleRate) const {
    return sampleRate == 8000 || sampleRate == 16000 || sampleRate == 32000;
}

std::optional<std::vector<std::uint8_t>> EncoderSpeex::getHeader() {
    std::vector<std::uint8_t> header(2048);
    std::int32_t length = 0;
    {
        std::lock_guard lock(encoderSync);
        length = speexWriteCodecHeader(sampleRate(), framesPerPacket(), header.data());
    }
    if (length < 1) return std::nullopt;
    header.resize(static_cast<std::size_t>(length));
    return header;
}

std::int32_t EncoderSpeex::openNative() {
    return speexEncoderOpen(sampleRate(), framesPerPacket(), bitrate(), gainInternal());
}

}  // namespace tovik
