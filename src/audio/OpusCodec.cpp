/*
 * Connects plain integer handles to encoder and decoder instances kept in two tables, one for each
 * kind. Opening configures a new instance through a shared helper; the other calls look the
 * instance up and forward to it, giving 0 or doing nothing when the lookup finds none. Closing
 * takes the instance out of its table before shutting it down.
 */
#include "audio/OpusCodec.h"

#include "audio/CodecHandleTable.h"
#include "audio/OpusDecoderInstance.h"
#include "audio/OpusEncoderInstance.h"

namespace tovik {

namespace {

CodecHandleTable<OpusEncoderInstance>& encoders() { return CodecHandleTable<OpusEncoderInstance>::process(); }

CodecHandleTable<OpusDecoderInstance>& decoders() { return CodecHandleTable<OpusDecoderInstance>::process(); }

}  // namespace

int32_t opusEncoderOpen(int32_t sampleRate, int32_t framesPerPacket, int32_t frameMs, int32_t bitrate, int32_t) {
    // The arguments are captured by reference, so the lambda may run only before this function
    // returns.
    return openCodecInstance(encoders(), [&](OpusEncoderInstance& instance) {
        return instance.configure(sampleRate, framesPerPacket, frameMs, bitrate);
    });
}

int32_t opusEncoderEncode(int32_t handle, const int16_t* pcm, int32_t sampleCount, uint8_t* out, int32_t gainDb) {
    const auto instance = encoders().get(handle);
    // 0 covers both a handle without an instance and a block that did not finish a packet.
    return instance ? instance->encode(pcm, sampleCount, out, gainDb) : 0;
}

int32_t opusEncoderClose(int32_t handle, uint8_t* out) {
    const auto instance = encoders().take(handle);
    return instance ? instance->close(out) : 0;
}

int32_t opusDecoderOpen(const uint8_t* header, int32_t headerLength) {
    return openCodecInstance(decoders(), [&](OpusDecoderInstance& instance) {
        return instance.configure(header, headerLength);
    });
}

void opusDecoderSetGain(int32_t handle, int32_t gainDb) {
    if (const auto instance = decoders().get(handle)) instance->setGain(gainDb);
}

int32_t opusDecoderDecode(int32_t handle, const uint8_t* packet, int32_t length, int16_t* out) {
    const auto instance = decoders().get(handle);
    // The first packet after opening also gives 0, as its samples come out with the next call.
    return instance ? instance->decode(packet, length, out) : 0;
}

void opusDecoderClose(int32_t handle) {
    // A packet still held in the instance is not played out; to get its samples, call decode once
    // with a null packet before closing.
    if (const auto instance = decoders().take(handle)) instance->close();
}

int32_t opusDecoderSampleRate(int32_t handle) {
    const auto instance = decoders().get(handle);
    // Here and in the two getters below 0 means no instance, since configure accepts only positive
    // values.
    return instance ? instance->sampleRate() : 0;
}

int32_t opusDecoderFramesPerPacket(int32_t handle) {
    const auto instance = decoders().get(handle);
    return instance ? instance->framesPerPacket() : 0;
}

int32_t opusDecoderFrameSize(int32_t handle) {
    const auto instance = decoders().get(handle);
    return instance ? instance->frameMs() : 0;
}

}  // namespace tovik
