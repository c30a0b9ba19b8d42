#pragma once

#include <cstdint>

namespace tovik::kit {

// A point or length in a piece of media: value / timescale seconds, so that tenths
// of a second stay exact.
struct MediaTime {
    int64_t value = 0;
    int32_t timescale = 1;

    double seconds() const { return timescale > 0 ? double(value) / double(timescale) : 0; }
};

// A stretch of media from start, lasting duration.
struct MediaTimeRange {
    MediaTime start;
    MediaTime duration;
};

}  // namespace tovik::kit
