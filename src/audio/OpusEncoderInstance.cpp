/*
 * Turns 16-bit mono samples into Opus packets with a fixed number of frames. encode applies the
 * gain while it fills a one-frame buffer, and each full frame goes to finishFrame, which either
 * encodes it straight into the packet buffer or, with two or more frames per packet, collects it
 * in a repacketizer until flushRepacketizer joins them. close pads and flushes what is left and
 * then frees everything. configure must succeed first; before that and after close, encode and
 * close return 0. These three hold the mutex for the private helpers they call.
 */
#include "audio/OpusEncoderInstance.h"

#include "audio/Gain.h"
#include "audio/OpusCodecHeader.h"

#include <opus/opus.h>

#include <algorithm>
#include <cstring>

namespace tovik {

namespace {
constexpr int32_t kMaxPacketMs = 120;
constexpr int32_t kComplexity = 10;
constexpr int32_t kPacketLossPercent = 20;
}  // namespace

OpusEncoderInstance::OpusEncoderInstance() = default;

OpusEncoderInstance::~OpusEncoderInstance() { release(); }

bool OpusEncoderInstance::configure(int32_t sampleRate, int32_t framesPerPacket, int32_t frameMs, int32_t bitrate) {
    std::lock_guard lock(mutex_);
    // An instance already set up must be closed before it can be configured again. The frame
    // duration check also keeps 0 out of the division below.
    if (encoder_ || !OpusCodecHeader::isSampleRate(sampleRate) || !OpusCodecHeader::isFrameMs(frameMs)) return false;
    // The packet buffers are sized by the count, so it must be one Opus can carry.
    if (framesPerPacket < 1 || framesPerPacket > kMaxPacketMs / frameMs) return false;
    int error = OPUS_OK;
    encoder_ = opus_encoder_create(sampleRate, 1, OPUS_APPLICATION_VOIP, &error);
    if (encoder_ == nullptr || error != OPUS_OK) {
        release();
        return false;
    }
    framesPerPacket_ = framesPerPacket;
    // 48000 Hz and 20 ms give 960 samples.
    frameSamples_ = sampleRate * frameMs / 1000;
    frameIndex_ = 0;
    pending_ = 0;
    packetBuffer_.assign(static_cast<size_t>(framesPerPacket) * kPacketBytesPerFrame, 0);
    if (framesPerPacket >= 2) {
        repacketizer_ = opus_repacketizer_create();
        if (repacketizer_ == nullptr) {
            release();
            return false;
        }
        // The repacketizer keeps pointers to the frames, not copies, so each frame of a packet
        // needs its own slice until the packet is written.
        frameBuffers_.assign(static_cast<size_t>(framesPerPacket) * kFrameBytes, 0);
    }
    opus_encoder_ctl(encoder_, OPUS_SET_BANDWIDTH(OPUS_AUTO));
    opus_encoder_ctl(encoder_, OPUS_SET_VBR(1));
    // The decoder rebuilds a lost packet from this data in the next one. The encoder spends bits
    // on it only when it expects loss, so it works together with the loss percentage set below.
    opus_encoder_ctl(encoder_, OPUS_SET_INBAND_FEC(1));
    if (bitrate > 0) opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(bitrate));
    opus_encoder_ctl(encoder_, OPUS_SET_COMPLEXITY(kComplexity));
    opus_encoder_ctl(encoder_, OPUS_SET_PACKET_LOSS_PERC(kPacketLossPercent));
    return true;
}

int32_t OpusEncoderInstance::encode(const int16_t* pcm, int32_t sampleCount, uint8_t* out, int32_t gainDb) {
    const int32_t factor = gainFactorFromDb(gainDb);
    std::lock_guard lock(mutex_);
    if (sampleCount < 1 || pcm == nullptr || encoder_ == nullptr) return 0;
    // Capped at one packet's worth of samples, so a call finishes at most one packet, even with
    // frames already waiting, and out never has to hold two.
    int32_t remaining = std::min(sampleCount, frameSamples_ * framesPerPacket_);
    int32_t result = 0;
    while (remaining > 0) {
        // With 960-sample frames and 300 samples pending, a block of 960 is taken as 660, which
        // completes a frame, and 300, which wait for the next call.
        const int32_t take = std::min(remaining, frameSamples_ - pending_);
        applyGain(pcm, frameBuffer_.data() + pending_, take, factor);
        pending_ += take;
        pcm += take;
        remaining -= take;
        if (pending_ == frameSamples_) {
            pending_ = 0;
            if (const int32_t length = finishFrame(); length > 0) {
                std::memcpy(out, packetBuffer_.data(), static_cast<size_t>(length));
                result = length;
            }
        }
    }
    return result;
}

// Expects a full frameBuffer_. Returns the length of the packet now in packetBuffer_, or 0 while
// the packet still lacks frames or when the encoder gave nothing to send.
int32_t OpusEncoderInstance::finishFrame() {
    const auto room = static_cast<opus_int32>(packetBuffer_.size());
    if (repacketizer_ == nullptr) {
        const int length = opus_encode(encoder_, frameBuffer_.data(), frameSamples_, packetBuffer_.data(), room);
        // One byte is a frame that carries nothing: no packet.
        return length > 1 ? length : 0;
    }
    uint8_t* frame = frameBuffers_.data() + static_cast<size_t>(frameIndex_) * kFrameBytes;
    const int length = opus_encode(encoder_, frameBuffer_.data(), frameSamples_, frame, kFrameBytes);
    // A failed or empty frame is left out but still counted below, so a packet may carry fewer
    // frames while its boundaries stay in step with the input.
    if (length > 1) opus_repacketizer_cat(repacketizer_, frame, length);
    if (++frameIndex_ < framesPerPacket_) return 0;
    return flushRepacketizer();
}

int32_t OpusEncoderInstance::flushRepacketizer() {
    int length = 0;
    // When every frame was left out there is nothing to join, and the length stays 0.
    if (opus_repacketizer_get_nb_frames(repacketizer_) >= 1)
        length = opus_repacketizer_out(repacketizer_, packetBuffer_.data(), static_cast<opus_int32>(packetBuffer_.size()));
    // Forgets the joined frames, whose slices the next packet overwrites.
    opus_repacketizer_init(repacketizer_);
    frameIndex_ = 0;
    return std::max(length, 0);
}

int32_t OpusEncoderInstance::close(uint8_t* out) {
    std::lock_guard lock(mutex_);
    if (encoder_ == nullptr) return 0;
    int32_t result = 0;
    if (pending_ > 0) {
        // Opus takes only whole frames, so the rest is filled with silence: 300 pending samples of
        // 960 get 660 zeros.
        std::fill(frameBuffer_.begin() + pending_, frameBuffer_.begin() + frameSamples_, int16_t{0});
        pending_ = 0;
        result = finishFrame();
    }
    // If the padded frame completed its packet, finishFrame has already flushed it and frameIndex_
    // is 0; otherwise the shorter packet is written here.
    if (repacketizer_ != nullptr && frameIndex_ > 0) result = flushRepacketizer();
    // Copied before release frees packetBuffer_.
    if (result >= 1) std::memcpy(out, packetBuffer_.data(), static_cast<size_t>(result));
    release();
    return result;
}

// Also cleans up after a failed configure, so either pointer may be null; resetting them makes a
// repeated call harmless.
void OpusEncoderInstance::release() {
    if (encoder_ != nullptr) opus_encoder_destroy(encoder_);
    if (repacketizer_ != nullptr) opus_repacketizer_destroy(repacketizer_);
    encoder_ = nullptr;
    repacketizer_ = nullptr;
    framesPerPacket_ = frameSamples_ = frameIndex_ = pending_ = 0;
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<uint8_t>().swap(frameBuffers_);
    std::vector<uint8_t>().swap(packetBuffer_);
}

}  // namespace tovik
