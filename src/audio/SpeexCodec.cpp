#include "audio/SpeexCodec.h"

#include "audio/CodecHandleTable.h"
#include "audio/SpeexDecoderInstance.h"
#include "audio/SpeexEncoderInstance.h"

namespace tovik {

namespace {

CodecHandleTable<SpeexEncoderInstance>& encoders() { return CodecHandleTable<SpeexEncoderInstance>::process(); }

CodecHandleTable<SpeexDecoderInstance>& decoders() { return CodecHandleTable<SpeexDecoderInstance>::process(); }

}  // namespace

int32_t speexEncoderOpen(int32_t sampleRate, int32_t framesPerPacket, int32_t bitrate, int32_t) {
    return openCodecInstance(encoders(), [&](SpeexEncoderInstance& instance) {
        return instance.configure(sampleRate, framesPerPacket, bitrate);
    });
}

int32_t speexEncoderEncode(int32_t handle, const int16_t* pcm, int32_t sampleCount, uint8_t* out, int32_t gainDb) {
    const auto instance = encoders().get(handle);
    return instance ? instance->encode(pcm, sampleCount, out, gainDb) : 0;
}

int32_t speexEncoderClose(int32_t handle, uint8_t* out) {
    const auto instance = encoders().take(handle);
    return instance ? instance->close(out) : 0;
}

int32_t speexDecoderOpen(const uint8_t* header, int32_t headerLength, int32_t) {
    return openCodecInstance(decoders(), [&](SpeexDecoderInstance& instance) {
        return instance.configure(header, headerLength);
    });
}

int32_t speexDecoderDecode(int32_t handle, const uint8_t* packet, int32_t length, int16_t* out, int32_t gainDb) {
    const auto instance = decoders().get(handle);
    return instance ? instance->decode(packet, length, out, gainDb) : 0;
}

void speexDecoderClose(int32_t handle) {
    if (const auto instance = decoders().take(handle)) instance->close();
}

int32_t speexDecoderSampleRate(int32_t handle) {
    const auto instance = decoders().get(handle);
    return instance ? instance->sampleRate() : 0;
}

int32_t speexDecoderFramesPerPacket(int32_t handle) {
    const auto instance = decoders().get(handle);
    return instance ? instance->framesPerPacket() : 0;
}

}  // namespace tovik
