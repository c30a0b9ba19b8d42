#include "audio/OpusDecoderInstance.h"

#include "audio/OpusCodecHeader.h"

#include <opus/opus.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace tovik {

OpusDecoderInstance::OpusDecoderInstance() = default;

OpusDecoderInstance::~OpusDecoderInstance() { release(); }

bool OpusDecoderInstance::configure(const uint8_t* header, int32_t headerLength) {
    std::lock_guard lock(mutex_);
    if (decoder_ != nullptr || headerLength < 0) return false;
    const auto parsed = OpusCodecHeader::read(header, static_cast<size_t>(headerLength));
    if (!parsed) return false;
    int error = OPUS_OK;
    decoder_ = opus_decoder_create(parsed->sampleRate, 1, &error);
    if (decoder_ == nullptr || error != OPUS_OK) {
        release();
        return false;
    }
    sampleRate_ = parsed->sampleRate;
    framesPerPacket_ = parsed->framesPerPacket;
    frameMs_ = parsed->frameMs;
    frameSamples_ = frameMs_ * sampleRate_ / 1000;
    return true;
}

void OpusDecoderInstance::setGain(int32_t gainDb) {
    std::lock_guard lock(mutex_);
    // The library counts gain in 1/256 dB and refuses what is beyond its range.
    const auto gain = static_cast<opus_int32>(std::clamp<int64_t>(int64_t{gainDb} * 256, INT32_MIN, INT32_MAX));
    if (decoder_ != nullptr) opus_decoder_ctl(decoder_, OPUS_SET_GAIN(gain));
}

int32_t OpusDecoderInstance::decode(const uint8_t* packet, int32_t length, int16_t* out) {
    std::lock_guard lock(mutex_);
    if (decoder_ == nullptr) return 0;
    // A packet that cannot be held is lost like a missing one, so that the next
    // packet repairs it instead of the older held packet being played twice.
    if (packet != nullptr && (length < 1 || length >= kHeldPacketBytes)) packet = nullptr;
    // Concealment and repair get the lost packet's exact length: the library
    // fills precisely the room it is given.
    const int32_t packetSamples = frameSamples_ * framesPerPacket_;
    int produced = 0;
    if (heldLength_ < 1) {
        produced = 0;
    } else if (previousLost_ && packet == nullptr) {
        return std::max(opus_decode(decoder_, nullptr, 0, out, packetSamples, 0), 0);
    } else if (previousLost_) {
        produced = opus_decode(decoder_, packet, length, out, packetSamples, 1);
    } else {
        produced = opus_decode(decoder_, heldPacket_.data(), heldLength_, out, packetSamples, 0);
    }
    previousLost_ = packet == nullptr;
    if (packet != nullptr) {
        std::memcpy(heldPacket_.data(), packet, static_cast<size_t>(length));
        heldLength_ = length;
    }
    return std::max(produced, 0);
}

void OpusDecoderInstance::close() {
    std::lock_guard lock(mutex_);
    release();
}

int32_t OpusDecoderInstance::sampleRate() {
    std::lock_guard lock(mutex_);
    return sampleRate_;
}

int32_t OpusDecoderInstance::framesPerPacket() {
    std::lock_guard lock(mutex_);
    return framesPerPacket_;
}

int32_t OpusDecoderInstance::frameMs() {
    std::lock_guard lock(mutex_);
    return frameMs_;
}

void OpusDecoderInstance::release() {
    if (decoder_ != nullptr) opus_decoder_destroy(decoder_);
    decoder_ = nullptr;
    sampleRate_ = framesPerPacket_ = frameSamples_ = frameMs_ = 0;
}

}  // namespace tovik
