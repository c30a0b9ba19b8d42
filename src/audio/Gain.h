#pragma once

#include <cstdint>

// The gain of every native codec: whole decibels turned into a factor in
// thousandths (1000 is unity) and applied to 16-bit PCM in integer arithmetic.
// Pure functions: any thread.
namespace tovik {

// floor(10^(dB / 20) * 1000 + 0.5) in single precision, exactly 1000 at 0 dB.
// Gains beyond the 32-bit range of factors saturate there.
int32_t gainFactorFromDb(int32_t gainDb);

// dst[i] = src[i] * factor / 1000, truncated toward zero and saturated to 16 bits;
// a plain copy at factor 1000. dst may be src. Nothing is written for count <= 0.
void applyGain(const int16_t* src, int16_t* dst, int32_t count, int32_t factor);

}  // namespace tovik
