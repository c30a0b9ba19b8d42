#pragma once

#include <string>

#include "kit/graphics/Image.h"

namespace tovik::test {

// Two images alike within a tolerance, never pixel for pixel, so that another cairo
// or pango build still passes: a pixel differs when one of its channels (alpha
// included, on unpremultiplied values) is off by more than channelTolerance, and the
// images are alike while at most maxDifferingShare of the pixels differ.
struct ImageTolerance {
    int channelTolerance = 24;
    double maxDifferingShare = 0.01;
};

struct ImageDifference {
    bool sameSize = false;
    double differingShare = 1;
    bool alike(const ImageTolerance& tolerance) const {
        return sameSize && differingShare <= tolerance.maxDifferingShare;
    }
    std::string describe() const;
};

ImageDifference compareImages(const kit::Image& actual, const kit::Image& expected,
                              const ImageTolerance& tolerance = {});

}  // namespace tovik::test
