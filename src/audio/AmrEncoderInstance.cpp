/*
 * Turns PCM chunks of varying size into packets of AMR-NB frames. encode scales samples into
 * frameBuffer_ until 160 are there, has the library append one frame to packetBuffer_, and copies
 * the packet out once framesPerPacket_ frames are joined. Partial frames and packets stay in the
 * instance between calls, so chunks must arrive in stream order. configure must succeed before
 * encode, and close hands over the frames left.
 */
#include "audio/AmrEncoderInstance.h"

#include "audio/Gain.h"

#include <opencore-amrnb/interf_enc.h>

#include <algorithm>
#include <cstring>

namespace tovik {

namespace {
constexpr int32_t kSampleRate = 8000;
constexpr int32_t kDefaultBitrate = 12200;
constexpr std::array<int32_t, 8> kModeBitrates = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
}  // namespace

AmrEncoderInstance::AmrEncoderInstance() = default;

AmrEncoderInstance::~AmrEncoderInstance() { release(); }

int32_t AmrEncoderInstance::modeForBitrate(int32_t bitrate) {
    if (bitrate <= 0) bitrate = kDefaultBitrate;
    // Rounds up to the next listed rate: 7000 gives index 4 (7400). A request above 12200 finds no
    // entry and gets the top mode.
    const auto mode = std::lower_bound(kModeBitrates.begin(), kModeBitrates.end(), bitrate);
    return mode == kModeBitrates.end() ? MR122 : static_cast<int32_t>(mode - kModeBitrates.begin());
}

bool AmrEncoderInstance::configure(int32_t sampleRate, int32_t framesPerPacket, int32_t bitrate) {
    std::lock_guard lock(mutex_);
    if (framesPerPacket < 1 || framesPerPacket > kMaxFramesPerPacket || sampleRate != kSampleRate ||
        encoder_ != nullptr)
        return false;
    mode_ = modeForBitrate(bitrate);
    pending_ = frameCount_ = packetLength_ = 0;
    // Discontinuous transmission: silence becomes comfort-noise and no-data frames.
    encoder_ = Encoder_Interface_init(1);
    if (encoder_ == nullptr) return false;
    framesPerPacket_ = framesPerPacket;
    return true;
}

int32_t AmrEncoderInstance::encode(const int16_t* pcm, int32_t sampleCount, uint8_t* out, int32_t gainDb) {
    const int32_t factor = gainFactorFromDb(gainDb);
    std::lock_guard lock(mutex_);
    if (sampleCount <= 0 || pcm == nullptr || encoder_ == nullptr) return 0;
    int32_t result = 0;
    while (sampleCount > 0) {
        // Takes only what the current frame still lacks: with 100 samples pending and 200 passed
        // in, the first pass takes 60 and completes a frame, the second leaves 140 pending.
        const int32_t take = std::min(sampleCount, kFrameSamples - pending_);
        applyGain(pcm, frameBuffer_.data() + pending_, take, factor);
        pending_ += take;
        pcm += take;
        sampleCount -= take;
        if (pending_ < kFrameSamples) continue;
        pending_ = 0;
        // The library tests for the homing frame, packs the bits and writes the
        // storage-format frame; at most kMaxFrameBytes, and frameCount < 10 leaves room.
        const int length = Encoder_Interface_Encode(encoder_, static_cast<Mode>(mode_), frameBuffer_.data(),
                                                    packetBuffer_.data() + packetLength_, 0);
        if (length > 0) packetLength_ += length;
        // A frame counts even if the library returned no bytes, so a packet spans the configured
        // number of 20 ms frames.
        if (++frameCount_ == framesPerPacket_) {
            std::memcpy(out, packetBuffer_.data(), static_cast<size_t>(packetLength_));
            result = packetLength_;
            frameCount_ = packetLength_ = 0;
        }
    }
    return result;
}

int32_t AmrEncoderInstance::close(uint8_t* out) {
    std::lock_guard lock(mutex_);
    if (encoder_ == nullptr) return 0;
    int32_t result = 0;
    if (frameCount_ > 0 && packetLength_ > 0) {
        std::memcpy(out, packetBuffer_.data(), static_cast<size_t>(packetLength_));
        result = packetLength_;
    }
    frameCount_ = packetLength_ = pending_ = 0;
    release();
    return result;
}

void AmrEncoderInstance::release() {
    if (encoder_ != nullptr) Encoder_Interface_exit(encoder_);
    encoder_ = nullptr;
}

}  // namespace tovik
