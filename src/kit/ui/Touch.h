#pragma once

#include <memory>

#include "kit/graphics/Geometry.h"

namespace tovik::kit::ui {

class View;

// One finger on the screen as a view hears of it.
struct Touch {
    enum class Phase { Began, Moved, Ended, Cancelled };

    Phase phase = Phase::Began;
    // In the window's coordinates.
    Point location;
    // 2 for the second of two quick taps at one place, and so on.
    int tapCount = 1;
    // kit::Clock::monotonic() seconds.
    double timestamp = 0;
    // The view the touch began in.
    std::weak_ptr<View> view;
};

}  // namespace tovik::kit::ui
