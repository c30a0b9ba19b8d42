#pragma once

#include <vector>

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"

namespace tovik::kit::ui {

// A gradient drawn behind a view's content: colours along the line from startPoint
// to endPoint (on the unit square of the frame), each at its location from 0 to 1;
// with no locations the colours are spread evenly. The frame is in the owning
// view's coordinates.
struct GradientLayer {
    Point startPoint{0.5, 0};
    Point endPoint{0.5, 1};
    std::vector<Color> colors;
    std::vector<double> locations;
    Rect frame;
    double cornerRadius = 0;
};

}  // namespace tovik::kit::ui
