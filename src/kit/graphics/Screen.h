#pragma once

#include "kit/graphics/Geometry.h"

namespace tovik::kit {

// The main screen's settings: its scale (pixels per point) and its bounds in points.
// The default is a phone-sized screen of scale 3. Tests and the window backend change
// them; safe from any thread.
class Screen {
public:
    static constexpr double kDefaultScale = 3.0;
    static constexpr double kDefaultWidth = 414.0;
    static constexpr double kDefaultHeight = 736.0;

    static double scale();
    static void setScale(double scale);
    static Rect bounds();
    static void setBounds(Rect bounds);
    // Back to the defaults.
    static void reset();
};

}  // namespace tovik::kit
