#pragma once

#include <algorithm>
#include <cmath>

#include "kit/graphics/Color.h"

namespace tovik::test {

// WCAG's relative luminance of a colour laid over white.
inline double luminance(const kit::Color& color) {
    auto linear = [&](double component) {
        const double shown = component * color.alpha + (1 - color.alpha);
        return shown <= 0.03928 ? shown / 12.92 : std::pow((shown + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

// WCAG's contrast ratio of two colours: 1 for the same, 21 for black on white.
inline double contrast(const kit::Color& first, const kit::Color& second) {
    const double a = luminance(first), b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace tovik::test
