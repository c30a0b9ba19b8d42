#include "audio/EncoderAmr.h"

#include "audio/AmrCodec.h"

namespace tovik {

EncoderAmr::EncoderAmr() : NativeEncoder({amrEncoderEncode, amrEncoderClose}) {
    setSampleRate(8000);
    setFramesPerPacket(10);
    setBitrate(12200);
}

std::shared_ptr<EncoderAmr> EncoderAmr::make() { return attached(new EncoderAmr()); }

std::shared_ptr<EncoderAmr> EncoderAmr::make(const EncoderConfig& config) {
    auto encoder = make();
    encoder->initWithConfig(config);
    return encoder;
}

void EncoderAmr::initWithConfig(const EncoderConfig& config) {
    setFramesPerPacket(config.framesPerPacket);
    setBitrate(config.bitRate);
}

EncoderConfig EncoderAmr::saveConfig() const {
    return EncoderConfig::initWithFramesPerPacket(framesPerPacket(), bitrate());
}

std::int32_t EncoderAmr::openNative() {
    return amrEncoderOpen(sampleRate(), framesPerPacket(), bitrate(), gainInternal());
}

}  // namespace tovik
