#include "audio/AmrDecoderInstance.h"

#include "audio/Gain.h"

#include <opencore-amrnb/interf_dec.h>

#include <algorithm>

namespace tovik {

namespace {
// Bytes after the header by frame type: the eight speech modes, comfort noise,
// then types that carry nothing (9..14) and no data (15).
constexpr std::array<int32_t, 16> kPayloadBytes = {12, 13, 15, 17, 19, 20, 26, 31, 5, 0, 0, 0, 0, 0, 0, 0};
}  // namespace

AmrDecoderInstance::AmrDecoderInstance() = default;

AmrDecoderInstance::~AmrDecoderInstance() { release(); }

int32_t AmrDecoderInstance::frameBytes(uint8_t header) { return 1 + kPayloadBytes[(header >> 3) & 0x0F]; }

bool AmrDecoderInstance::isReservedFrameType(uint8_t header) {
    const int type = (header >> 3) & 0x0F;
    return type >= 9 && type <= 14;
}

bool AmrDecoderInstance::configure() {
    std::lock_guard lock(mutex_);
    if (decoder_ != nullptr) return false;
    // The library does the decoder homing of the reference code itself.
    decoder_ = Decoder_Interface_init();
    if (decoder_ == nullptr) return false;
    sampleRate_ = kSampleRate;
    return true;
}

int32_t AmrDecoderInstance::decode(const uint8_t* packet, int32_t length, int16_t* out, int32_t gainDb) {
    const int32_t factor = gainFactorFromDb(gainDb);
    std::lock_guard lock(mutex_);
    if (packet == nullptr || decoder_ == nullptr || length <= 0) return 0;
    int32_t consumed = 0;
    int32_t samples = 0;
    for (int32_t frame = 0; frame < kMaxFrames && consumed < length; ++frame) {
        const int32_t size = frameBytes(packet[consumed]);
        if (size > length - consumed) break;
        int16_t* pcm = pcmBuffer_.data() + samples;
        std::fill(pcm, pcm + kFrameSamples, int16_t{0});
        // Reserved frame types carry nothing and stay silent: the library takes them
        // as indexes into its speech-mode tables and reads far outside them.
        if (!isReservedFrameType(packet[consumed])) Decoder_Interface_Decode(decoder_, packet + consumed, pcm, 0);
        consumed += size;
        samples += kFrameSamples;
    }
    applyGain(pcmBuffer_.data(), out, samples, factor);
    return samples;
}

void AmrDecoderInstance::close() {
    std::lock_guard lock(mutex_);
    release();
}

int32_t AmrDecoderInstance::sampleRate() {
    std::lock_guard lock(mutex_);
    return sampleRate_;
}

void AmrDecoderInstance::release() {
    if (decoder_ != nullptr) Decoder_Interface_exit(decoder_);
    decoder_ = nullptr;
    sampleRate_ = 0;
}

}  // namespace tovik
