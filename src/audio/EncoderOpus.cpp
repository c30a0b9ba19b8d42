#include "audio/EncoderOpus.h"

#include "audio/OpusCodec.h"
#include "kit/log/Log.h"

#include <algorithm>

namespace tovik {
namespace {

constexpr std::int32_t kMaxPacketMs = 120;
// The most bytes the Opus library writes for one frame.
constexpr std::size_t kMaxFrameBytes = 1277;
constexpr std::size_t kPacketBufferBytes = 2048;

}  // namespace

EncoderOpus::EncoderOpus() : NativeEncoder({opusEncoderEncode, opusEncoderClose}) {
    setSampleRate(8000);
    setFramesPerPacket(1);
    setBitrate(-1);
    setFrameSize(60);
}

std::shared_ptr<EncoderOpus> EncoderOpus::make() { return attached(new EncoderOpus()); }

std::shared_ptr<EncoderOpus> EncoderOpus::make(const EncoderConfig& config) {
    auto encoder = make();
    encoder->initWithConfig(config);
    return encoder;
}

void EncoderOpus::initWithConfig(const EncoderConfig& config) {
    setFramesPerPacket(config.framesPerPacket);
    setFrameSize(config.frameSize);
    setSampleRate(config.sampleRate);
    setBitrate(config.bitRate);
}

EncoderConfig EncoderOpus::saveConfig() const {
    return EncoderConfig::initWithFramesPerPacket(framesPerPacket(), bitrate(), sampleRate(), frameSize());
}

bool EncoderOpus::acceptsSampleRate(std::int32_t sampleRate) const {
    return sampleRate == 8000 || sampleRate == 16000 || sampleRate == 24000 || sampleRate == 32000;
}

std::int32_t EncoderOpus::getBufferSampleCount() const {
    return sampleRate() * framesPerPacket() * getFrameDuration() / 1000;
}

std::optional<std::vector<std::uint8_t>> EncoderOpus::getHeader() {
    std::vector<std::uint8_t> header(OpusCodecHeader::kLength);
    std::lock_guard lock(encoderSync);
    opusWriteCodecHeader(sampleRate(), framesPerPacket(), frameSize(), header.data());
    return header;
}

void EncoderOpus::capPacketDuration() {
    const std::int32_t limit = frameSize() > 0 ? std::max(kMaxPacketMs / frameSize(), 1) : 1;
    if (framesPerPacket() > limit) setFramesPerPacket(limit);
}

std::int32_t EncoderOpus::openNative() {
    return opusEncoderOpen(sampleRate(), framesPerPacket(), frameSize(), bitrate(), gainInternal());
}

void EncoderOpus::onOpenFailed() {
    TLOG_ERROR("Failed to start encoder (opus) SR: {} FPP: {} FS:{} BR:{}", sampleRate(), framesPerPacket(),
               frameSize(), bitrate());
}

std::size_t EncoderOpus::packetBufferSize() const {
    // A high configured bitrate may make a packet longer than the usual buffer.
    return std::max(kPacketBufferBytes, static_cast<std::size_t>(std::max(framesPerPacket(), 1)) * kMaxFrameBytes);
}

}  // namespace tovik
