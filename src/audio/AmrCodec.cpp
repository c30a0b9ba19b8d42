/*
 * Maps integer handles to encoder and decoder instances held in two process-wide tables and
 * forwards each call to the instance found. Opening has openCodecInstance configure an instance,
 * the calls in between look it up with get, and closing uses take so that the handle is given up
 * before the instance shuts down. A handle with no instance yields 0, or no action in
 * amrDecoderClose.
 */
#include "audio/AmrCodec.h"

#include "audio/AmrDecoderInstance.h"
#include "audio/AmrEncoderInstance.h"
#include "audio/CodecHandleTable.h"

namespace tovik {

namespace {

CodecHandleTable<AmrEncoderInstance>& encoders() { return CodecHandleTable<AmrEncoderInstance>::process(); }

CodecHandleTable<AmrDecoderInstance>& decoders() { return CodecHandleTable<AmrDecoderInstance>::process(); }

}  // namespace

int32_t amrEncoderOpen(int32_t sampleRate, int32_t framesPerPacket, int32_t bitrate, int32_t) {
    return openCodecInstance(encoders(), [&](AmrEncoderInstance& instance) {
        return instance.configure(sampleRate, framesPerPacket, bitrate);
    });
}

int32_t amrEncoderEncode(int32_t handle, const int16_t* pcm, int32_t sampleCount, uint8_t* out, int32_t gainDb) {
    const auto instance = encoders().get(handle);
    return instance ? instance->encode(pcm, sampleCount, out, gainDb) : 0;
}

int32_t amrEncoderClose(int32_t handle, uint8_t* out) {
    // The entry leaves the table first, so a second close with the same handle finds no instance
    // and returns 0.
    const auto instance = encoders().take(handle);
    return instance ? instance->close(out) : 0;
}

int32_t amrDecoderOpen(int32_t) {
    return openCodecInstance(decoders(), [](AmrDecoderInstance& instance) { return instance.configure(); });
}

int32_t amrDecoderDecode(int32_t handle, const uint8_t* packet, int32_t length, int16_t* out, int32_t gainDb) {
    const auto instance = decoders().get(handle);
    return instance ? instance->decode(packet, length, out, gainDb) : 0;
}

void amrDecoderClose(int32_t handle) {
    if (const auto instance = decoders().take(handle)) instance->close();
}

int32_t amrDecoderSampleRate(int32_t handle) {
    const auto instance = decoders().get(handle);
    return instance ? instance->sampleRate() : 0;
}

}  // namespace tovik
