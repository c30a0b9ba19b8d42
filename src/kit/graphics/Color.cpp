/*
 * Clamps a colour's four components and carries its pattern over unchanged.
 */
#include "kit/graphics/Color.h"

#include <algorithm>
#include <cmath>

namespace tovik::kit {

namespace {
double clampUnit(double value) {
    // std::clamp would let a NaN through.
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0, 1.0);
}
}  // namespace

Color Color::clamped() const {
    return {clampUnit(red), clampUnit(green), clampUnit(blue), clampUnit(alpha), pattern};
}

}  // namespace tovik::kit
