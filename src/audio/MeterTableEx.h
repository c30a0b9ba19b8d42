#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tovik {

// Turns a level in decibels into a meter position between 0 and 1 through a table
// of tableSize steps down to minDecibles, with the root applied to the normalised
// amplitude. Immutable once made; safe to read from any thread.
class MeterTableEx {
public:
    // minDecibles -80, 400 steps, square root.
    MeterTableEx();
    // nullptr (and an error line) when the minimum is not negative.
    static std::unique_ptr<MeterTableEx> initWithMinDecibels(float minDecibles, std::int32_t tableSize, float root);

    float valueAt(float decibels) const;

private:
    MeterTableEx(float minDecibles, std::int32_t tableSize, float root);

    float minDecibles_;
    std::int32_t tableSize_;
    float root_;
    float decibleResolution_;
    float scaleFactor_;
    std::vector<double> table_;
};

}  // namespace tovik
