#pragma once

#include <memory>

#include "kit/ui/Touch.h"

namespace tovik::kit::ui {

class View;

// Turns one finger's presses on the screen into touches: the view under the finger
// in the highest shown window that has one hears the whole touch, from down to up,
// wherever the finger goes. A press soon after a tap at nearly the same place counts
// up the tap count. Times come from kit::Clock. Main thread only.
class TouchRouter {
public:
    static constexpr double kMultiTapSeconds = 0.35;
    static constexpr double kMultiTapDistance = 20;

    // The view that took the touch, or nullptr when nothing is under the point.
    std::shared_ptr<View> down(Point location);
    void move(Point location);
    void up(Point location);
    // The touch ends without counting (the window lost the focus).
    void cancel();
    bool isDown() const { return target_ != nullptr; }

    // The view that would take a touch at the point.
    static std::shared_ptr<View> viewAt(Point location);

private:
    Touch touchAt(Point location, Touch::Phase phase) const;

    std::shared_ptr<View> target_;
    Touch current_;
    double lastUpTime_ = -1;
    Point lastUpLocation_;
    int lastTapCount_ = 0;
};

}  // namespace tovik::kit::ui
