#include "audio/SpeexEncoderInstance.h"

#include "audio/Gain.h"
#include "audio/SpeexCodecHeader.h"

#include <speex/speex.h>

#include <algorithm>
#include <cstring>

namespace tovik {

namespace {
constexpr int32_t kComplexity = 1;
constexpr int32_t kPlcTuning = 10;
constexpr int32_t kQuality = 3;
}  // namespace

SpeexEncoderInstance::SpeexEncoderInstance() = default;

SpeexEncoderInstance::~SpeexEncoderInstance() { release(); }

bool SpeexEncoderInstance::configure(int32_t sampleRate, int32_t framesPerPacket, int32_t bitrate) {
    std::lock_guard lock(mutex_);
    // At least one frame, or no packet would ever be finished.
    if (sampleRate < 1 || framesPerPacket < 1 || encoder_ != nullptr) return false;
    frameSize_ = pending_ = frameCount_ = 0;
    framesPerPacket_ = framesPerPacket;
    encoder_ = speex_encoder_init(speex_lib_get_mode(SpeexCodecHeader::modeForSampleRate(sampleRate)));
    if (encoder_ == nullptr) return false;
    spx_int32_t value = kComplexity;
    speex_encoder_ctl(encoder_, SPEEX_SET_COMPLEXITY, &value);
    value = sampleRate;
    speex_encoder_ctl(encoder_, SPEEX_SET_SAMPLING_RATE, &value);
    value = 0;
    speex_encoder_ctl(encoder_, SPEEX_SET_VBR, &value);
    value = kPlcTuning;
    speex_encoder_ctl(encoder_, SPEEX_SET_PLC_TUNING, &value);
    if (bitrate > 0) {
        value = bitrate;
        speex_encoder_ctl(encoder_, SPEEX_SET_BITRATE, &value);
    } else {
        value = kQuality;
        speex_encoder_ctl(encoder_, SPEEX_SET_QUALITY, &value);
    }
    value = 0;
    speex_encoder_ctl(encoder_, SPEEX_GET_FRAME_SIZE, &value);
    frameSize_ = value;
    if (frameSize_ < 1 || frameSize_ > static_cast<int32_t>(frameBuffer_.size())) {
        release();
        return false;
    }
    speex_bits_init(&bits_);
    bitsReady_ = true;
    return true;
}

int32_t SpeexEncoderInstance::encode(const int16_t* pcm, int32_t sampleCount, uint8_t* out, int32_t gainDb) {
    const int32_t factor = gainFactorFromDb(gainDb);
    std::lock_guard lock(mutex_);
    if (sampleCount <= 0 || pcm == nullptr || encoder_ == nullptr) return 0;
    int32_t result = 0;
    while (sampleCount > 0) {
        const int32_t take = std::min(sampleCount, frameSize_ - pending_);
        applyGain(pcm, frameBuffer_.data() + pending_, take, factor);
        pending_ += take;
        pcm += take;
        sampleCount -= take;
        if (pending_ < frameSize_) continue;
        pending_ = 0;
        speex_encode_int(encoder_, frameBuffer_.data(), &bits_);
        if (++frameCount_ == framesPerPacket_) result = writePacket(out);
    }
    return result;
}

int32_t SpeexEncoderInstance::writePacket(uint8_t* out) {
    frameCount_ = 0;
    speex_bits_insert_terminator(&bits_);
    const int length = speex_bits_write(&bits_, reinterpret_cast<char*>(packetBuffer_.data()), kPacketBytes);
    speex_bits_reset(&bits_);
    if (length > 0) std::memcpy(out, packetBuffer_.data(), static_cast<size_t>(length));
    return std::max(length, 0);
}

int32_t SpeexEncoderInstance::close(uint8_t* out) {
    std::lock_guard lock(mutex_);
    if (encoder_ == nullptr) return 0;
    if (pending_ > 0) {
        std::fill(frameBuffer_.begin() + pending_, frameBuffer_.begin() + frameSize_, int16_t{0});
        pending_ = 0;
        speex_encode_int(encoder_, frameBuffer_.data(), &bits_);
        ++frameCount_;
    }
    int32_t result = 0;
    if (frameCount_ > 0) {
        for (; frameCount_ < framesPerPacket_; ++frameCount_) speex_encode_int(encoder_, frameBuffer_.data(), &bits_);
        result = writePacket(out);
    }
    release();
    return result;
}

void SpeexEncoderInstance::release() {
    if (encoder_ != nullptr) speex_encoder_destroy(encoder_);
    encoder_ = nullptr;
    if (bitsReady_) speex_bits_destroy(&bits_);
    bitsReady_ = false;
}

}  // namespace tovik
