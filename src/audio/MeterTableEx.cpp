/*
 * Precomputes the curve from decibels to meter position, so that a reading costs a multiplication
 * and an array access instead of two powers. The table runs from 0 dB at index 0 to the minimum at
 * the last index, and valueAt finds its index with the reciprocal of the step that filled it.
 */
#include "audio/MeterTableEx.h"

#include "kit/log/Log.h"

#include <algorithm>
#include <cmath>

namespace tovik {

MeterTableEx::MeterTableEx() : MeterTableEx(-80.0f, 400, 2.0f) {}

std::unique_ptr<MeterTableEx> MeterTableEx::initWithMinDecibels(float minDecibles, std::int32_t tableSize, float root) {
    if (minDecibles >= 0) {
        TLOG_ERROR("MeterTable inMinDecibels must be negative");
        return nullptr;
    }
    // Fewer than two steps leave no resolution to divide by.
    if (tableSize < 2) {
        TLOG_ERROR("MeterTable inTableSize must be at least 2");
        return nullptr;
    }
    return std::unique_ptr<MeterTableEx>(new MeterTableEx(minDecibles, tableSize, root));
}

// scaleFactor_ reads decibleResolution_, so it must stay declared after it. Both are negative: -80
// dB over 400 entries gives about -0.2005 dB per step and a factor of -4.9875.
MeterTableEx::MeterTableEx(float minDecibles, std::int32_t tableSize, float root)
    : minDecibles_(minDecibles),
      tableSize_(tableSize),
      root_(root),
      decibleResolution_(minDecibles / static_cast<float>(tableSize - 1)),
      scaleFactor_(1.0f / decibleResolution_),
      table_(static_cast<std::size_t>(tableSize)) {
    const double minAmp = std::pow(10.0, 0.05 * minDecibles_);
    const double range = 1.0 - minAmp;
    const double inverseRoot = 1.0 / root_;
    for (std::int32_t i = 0; i < tableSize_; ++i) {
        const float decibels = static_cast<float>(i) * decibleResolution_;
        const double amp = std::pow(10.0, 0.05 * decibels);
        // The last step can land a hair below the minimum in single precision.
        table_[static_cast<std::size_t>(i)] = std::pow(std::max(0.0, (amp - minAmp) / range), inverseRoot);
    }
}

float MeterTableEx::valueAt(float decibels) const {
    if (decibels < minDecibles_) return 0.0f;
    if (decibels >= 0.0f) return 1.0f;
    // Two negatives make a positive index, truncated towards zero: in the default table -20 dB
    // gives 99.75, so entry 99.
    const auto index = std::clamp(static_cast<std::int32_t>(decibels * scaleFactor_), 0, tableSize_ - 1);
    return static_cast<float>(table_[static_cast<std::size_t>(index)]);
}

}  // namespace tovik
