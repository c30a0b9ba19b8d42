#pragma once

#include "audio/SpeexCodecHeader.h"

#include <cstdint>

// The Speex entry points: plain functions over handles (0 names nothing and is what
// a failure returns). They never throw, log or allocate per packet. Any thread;
// the callers serialise the calls on one handle and close it last.
namespace tovik {

// bitrate in bit/s, <= 0 for quality 3. The gain that applies is each encode call's.
int32_t speexEncoderOpen(int32_t sampleRate, int32_t framesPerPacket, int32_t bitrate, int32_t gainDb);
// out holds 2048 bytes; the length of the packet finished, or 0.
int32_t speexEncoderEncode(int32_t handle, const int16_t* pcm, int32_t sampleCount, uint8_t* out, int32_t gainDb);
// The length of a last packet written to out, or 0; the handle is gone afterwards.
int32_t speexEncoderClose(int32_t handle, uint8_t* out);

// The gain that applies is each decode call's.
int32_t speexDecoderOpen(const uint8_t* header, int32_t headerLength, int32_t gainDb);
// packet null for a missing one; out holds framesPerPacket * frameSize samples
// (at most 6400). The samples written.
int32_t speexDecoderDecode(int32_t handle, const uint8_t* packet, int32_t length, int16_t* out, int32_t gainDb);
void speexDecoderClose(int32_t handle);
int32_t speexDecoderSampleRate(int32_t handle);
int32_t speexDecoderFramesPerPacket(int32_t handle);

}  // namespace tovik
