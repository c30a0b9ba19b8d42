#include "audio/SpeexDecoderInstance.h"

#include "audio/Gain.h"

#include <speex/speex.h>

#include <cstring>

namespace tovik {

SpeexDecoderInstance::SpeexDecoderInstance() = default;

SpeexDecoderInstance::~SpeexDecoderInstance() { release(); }

bool SpeexDecoderInstance::configure(const uint8_t* header, int32_t headerLength) {
    std::lock_guard lock(mutex_);
    if (header == nullptr || decoder_ != nullptr) return false;
    frameSize_ = sampleRate_ = framesPerPacket_ = 0;
    const auto parsed = SpeexCodecHeader::read(header, headerLength);
    if (!parsed) return false;
    decoder_ = speex_decoder_init(speex_lib_get_mode(parsed->mode));
    if (decoder_ == nullptr) return false;
    spx_int32_t value = 0;
    speex_decoder_ctl(decoder_, SPEEX_SET_ENH, &value);
    speex_decoder_ctl(decoder_, SPEEX_GET_FRAME_SIZE, &value);
    frameSize_ = value;
    value = 0;
    speex_decoder_ctl(decoder_, SPEEX_GET_SAMPLING_RATE, &value);
    sampleRate_ = value;
    framesPerPacket_ = parsed->framesPerPacket;
    // The header was checked against the mode's frame size; the decoder must agree.
    if (frameSize_ != parsed->frameSize) {
        release();
        return false;
    }
    speex_bits_init(&bits_);
    bitsReady_ = true;
    return true;
}

int32_t SpeexDecoderInstance::decode(const uint8_t* packet, int32_t length, int16_t* out, int32_t gainDb) {
    const int32_t factor = gainFactorFromDb(gainDb);
    std::lock_guard lock(mutex_);
    if (decoder_ == nullptr) return 0;
    if (packet != nullptr && length > 0) {
        speex_bits_read_from(&bits_, reinterpret_cast<const char*>(packet), length);
        if (const int32_t samples = decodeFrames(&bits_); samples > 0) {
            applyGain(pcmBuffer_.data(), out, samples, factor);
            return samples;
        }
    }
    const int32_t samples = decodeFrames(nullptr);
    if (samples > 0) std::memcpy(out, pcmBuffer_.data(), static_cast<size_t>(samples) * sizeof(int16_t));
    return samples;
}

int32_t SpeexDecoderInstance::decodeFrames(SpeexBits* bits) {
    int32_t frames = 0;
    // The terminator or a damaged frame ends the packet.
    while (frames < framesPerPacket_ &&
           speex_decode_int(decoder_, bits, pcmBuffer_.data() + frames * frameSize_) == 0)
        ++frames;
    return frames * frameSize_;
}

void SpeexDecoderInstance::close() {
    std::lock_guard lock(mutex_);
    release();
}

int32_t SpeexDecoderInstance::sampleRate() {
    std::lock_guard lock(mutex_);
    return sampleRate_;
}

int32_t SpeexDecoderInstance::framesPerPacket() {
    std::lock_guard lock(mutex_);
    return framesPerPacket_;
}

void SpeexDecoderInstance::release() {
    if (decoder_ != nullptr) speex_decoder_destroy(decoder_);
    decoder_ = nullptr;
    if (bitsReady_) speex_bits_destroy(&bits_);
    bitsReady_ = false;
}

}  // namespace tovik
