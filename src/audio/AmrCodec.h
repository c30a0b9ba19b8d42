#pragma once

#include <cstdint>

// The AMR-NB entry points: plain functions over handles (0 names nothing and is
// what a failure returns). They never throw, log or allocate per packet. Any
// thread; the callers serialise the calls on one handle and close it last.
namespace tovik {

// sampleRate must be 8000, framesPerPacket 1..10; bitrate in bit/s, <= 0 for 12200.
// The gain that applies is each encode call's.
int32_t amrEncoderOpen(int32_t sampleRate, int32_t framesPerPacket, int32_t bitrate, int32_t gainDb);
// out holds 320 bytes; the length of the packet finished, or 0.
int32_t amrEncoderEncode(int32_t handle, const int16_t* pcm, int32_t sampleCount, uint8_t* out, int32_t gainDb);
// The length of the unfinished packet written to out, or 0; the handle is gone afterwards.
int32_t amrEncoderClose(int32_t handle, uint8_t* out);

// The gain that applies is each decode call's.
int32_t amrDecoderOpen(int32_t gainDb);
// out holds 1600 samples; 160 are written per frame decoded.
int32_t amrDecoderDecode(int32_t handle, const uint8_t* packet, int32_t length, int16_t* out, int32_t gainDb);
void amrDecoderClose(int32_t handle);
int32_t amrDecoderSampleRate(int32_t handle);

}  // namespace tovik
