#pragma once

#include <array>
#include <cstdint>

namespace tovik {

// A lateness histogram: slot i counts packets whose lateness rounds to i * 50 ms.
// Counts turn fractional as old messages decay. A plain record, used by one owner.
struct JitterStatsBuffer {
    static constexpr int32_t kSlots = 256;

    int32_t baseBin = 0;  // the bin of slot 0; lateness is never negative
    std::array<double, kSlots> slots{};

    void clear();
    // Bins beyond the last slot (12.775 s late or more) are not counted.
    void addSample(int32_t bin);
    void halve();
    void addHistogram(const JitterStatsBuffer& other);
    double total() const;
    // The first slot at which the target, less the slots up to it, is used up;
    // 0 when none is.
    int32_t percentileBin(double target) const;
};

}  // namespace tovik
