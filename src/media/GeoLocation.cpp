/*
 * Ranks position fixes by accuracy and age, and formats them as text.
 */
#include "media/GeoLocation.h"

#include <algorithm>

#include <fmt/format.h>

namespace tovik {

bool GeoLocation::isBetterThan(const GeoLocation& other) const {
    const double maxSpeed = std::max({speed, other.speed, 1.0});
    // 20 m, 10 s newer, at 2 m/s: 20 - 20 = 0, which beats 5 m.
    return accuracy - maxSpeed * (time - other.time) < other.accuracy;
}

std::string GeoLocation::description() const {
    return fmt::format("({:f}, {:f}) dated {:f}, speed {:f}, accurate to {:f}m", latitude, longitude, timestamp,
                       speed, accuracy);
}

}  // namespace tovik
