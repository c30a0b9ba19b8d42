/*
 * Arithmetic on a fixed array of counts, which can be filled sample by sample, merged slot by
 * slot, halved to age it, and searched from slot 0 upwards.
 */
#include "audio/JitterStatsBuffer.h"

#include <cstddef>
#include <numeric>

namespace tovik {

void JitterStatsBuffer::clear() {
    baseBin = 0;
    slots.fill(0);
}

void JitterStatsBuffer::addSample(int32_t bin) {
    const int32_t slot = bin - baseBin;
    if (slot >= 0 && slot < kSlots) slots[static_cast<size_t>(slot)] += 1;
}

void JitterStatsBuffer::halve() {
    for (double& slot : slots) slot *= 0.5;
}

void JitterStatsBuffer::addHistogram(const JitterStatsBuffer& other) {
    for (size_t i = 0; i < slots.size(); ++i) slots[i] += other.slots[i];
}

double JitterStatsBuffer::total() const { return std::accumulate(slots.begin(), slots.end(), 0.0); }

int32_t JitterStatsBuffer::percentileBin(double target) const {
    for (size_t i = 0; i < slots.size(); ++i) {
        // With slots 3, 5, 2 and a target of 8, the remainder goes to 5, then 0, so slot 1 is
        // returned.
        target -= slots[i];
        if (target <= 0) return static_cast<int32_t>(i);
    }
    return 0;
}

}  // namespace tovik
