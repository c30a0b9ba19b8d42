/*
 * Counts the pixels in which two images differ and gives them as a share of the whole, which the
 * caller holds against its tolerance.
 */
#include "harness/ImageComparison.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

namespace tovik::test {

std::string ImageDifference::describe() const {
    if (!sameSize) return "the images differ in size";
    return fmt::format("{:.2f}% of the pixels differ", differingShare * 100);
}

ImageDifference compareImages(const kit::Image& actual, const kit::Image& expected, const ImageTolerance& tolerance) {
    ImageDifference result;
    // Images of unequal size are not compared: the result keeps its defaults, a share of 1 and
    // sameSize false, so alike() is false whatever the tolerance.
    if (actual.pixelWidth() != expected.pixelWidth() || actual.pixelHeight() != expected.pixelHeight()) return result;
    result.sameSize = true;
    long total = static_cast<long>(actual.pixelWidth()) * actual.pixelHeight();
    // Two empty images count as alike; without this the share would be 0 / 0.
    if (total == 0) {
        result.differingShare = 0;
        return result;
    }
    long differing = 0;
    for (int y = 0; y < actual.pixelHeight(); ++y) {
        for (int x = 0; x < actual.pixelWidth(); ++x) {
            kit::Pixel a = actual.pixelAt(x, y), e = expected.pixelAt(x, y);
            // The worst channel decides: with a tolerance of 24, a pixel 24 off in red still
            // matches and one 25 off differs.
            int worst = std::max({std::abs(a.red - e.red), std::abs(a.green - e.green), std::abs(a.blue - e.blue),
                                  std::abs(a.alpha - e.alpha)});
            if (worst > tolerance.channelTolerance) ++differing;
        }
    }
    result.differingShare = static_cast<double>(differing) / static_cast<double>(total);
    return result;
}

}  // namespace tovik::test
