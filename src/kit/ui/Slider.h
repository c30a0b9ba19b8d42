#pragma once

#include "kit/ui/Control.h"

namespace tovik::kit::ui {

// A value between a minimum and a maximum that the finger sets along the track
// (thumb centres from kThumbSize / 2 to width - kThumbSize / 2). While continuous,
// each move that changes the value sends ValueChanged; otherwise the release does.
// The release itself is TouchUpInside or TouchUpOutside. Main thread only.
class Slider : public Control {
public:
    static constexpr double kThumbSize = 31;

    Slider() { accessibilityTraits = AccessibilityTraitAdjustable; }

    double value() const { return value_; }
    // Held within the limits; not a number becomes the minimum. Sends nothing.
    void setValue(double value, bool = false);
    double minimumValue = 0;
    double maximumValue = 1;
    bool continuous = true;

protected:
    void trackingBegan(Point point) override;
    void trackingMoved(Point point) override;
    void trackingEnded(Point point, bool inside) override;

private:
    double valueAt(Point point) const;
    void follow(Point point);

    double value_ = 0;
    double valueAtTouchDown_ = 0;
};

}  // namespace tovik::kit::ui
