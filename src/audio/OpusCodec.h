#pragma once

#include "audio/OpusCodecHeader.h"

#include <cstdint>

// The Opus entry points: plain functions over handles (0 names nothing and is what
// a failure returns). They never throw, log or allocate per packet. Any thread;
// the callers serialise the calls on one handle and close it last.
namespace tovik {

// bitrate in bit/s, <= 0 for automatic. The gain that applies is each encode call's.
int32_t opusEncoderOpen(int32_t sampleRate, int32_t framesPerPacket, int32_t frameMs, int32_t bitrate, int32_t gainDb);
// out holds framesPerPacket * 1277 bytes; the length of the packet finished, or 0.
int32_t opusEncoderEncode(int32_t handle, const int16_t* pcm, int32_t sampleCount, uint8_t* out, int32_t gainDb);
// The length of a last packet written to out, or 0; the handle is gone afterwards.
int32_t opusEncoderClose(int32_t handle, uint8_t* out);

int32_t opusDecoderOpen(const uint8_t* header, int32_t headerLength);
void opusDecoderSetGain(int32_t handle, int32_t gainDb);
// packet null for a missing one; out holds frameSamples * framesPerPacket samples
// (at most 5760). The samples written, one packet behind.
int32_t opusDecoderDecode(int32_t handle, const uint8_t* packet, int32_t length, int16_t* out);
void opusDecoderClose(int32_t handle);
int32_t opusDecoderSampleRate(int32_t handle);
int32_t opusDecoderFramesPerPacket(int32_t handle);
// The frame duration in ms.
int32_t opusDecoderFrameSize(int32_t handle);

}  // namespace tovik
