#include "audio/Gain.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tovik {

int32_t gainFactorFromDb(int32_t gainDb) {
    if (gainDb == 0) return 1000;
    // Single precision on purpose: it fixes which way the rounding falls (-6 dB is 501).
    const float factor = std::floor(powf(10.0f, static_cast<float>(gainDb) / 20.0f) * 1000.0f + 0.5f);
    if (factor >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(factor);
}

void applyGain(const int16_t* src, int16_t* dst, int32_t count, int32_t factor) {
    if (count <= 0) return;
    if (factor == 1000) {
        if (dst != src) std::memmove(dst, src, static_cast<size_t>(count) * sizeof(int16_t));
        return;
    }
    // Backwards, so that a buffer can be amplified in place.
    for (int32_t i = count - 1; i >= 0; --i) {
        const int64_t product = int64_t{src[i]} * factor;
        if (product >= 32768000)
            dst[i] = 32767;
        else if (product <= -32769000)
            dst[i] = -32768;
        else
            dst[i] = static_cast<int16_t>(product / 1000);
    }
}

}  // namespace tovik
