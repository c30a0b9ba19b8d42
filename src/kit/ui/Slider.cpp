/*
 * Turns a touch's place along the track into a value. Each tracking callback goes through
 * follow(), which maps the point, stores the result and, while continuous, reports a change.
 */
#include "kit/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace tovik::kit::ui {

void Slider::setValue(double value, bool) {
    double low = std::min(minimumValue, maximumValue), high = std::max(minimumValue, maximumValue);
    // NaN is caught first, as std::clamp cannot order it; the limits are sorted because clamp
    // needs low <= high.
    value_ = std::isnan(value) ? low : std::clamp(value, low, high);
}

double Slider::valueAt(Point point) const {
    double track = bounds().width() - kThumbSize;
    if (track <= 0) return value_;
    // At a width of 131 the track is 100, so a touch 40.5 from the left edge gives (40.5 - 15.5) /
    // 100 = 0.25.
    double share = std::clamp((point.x - bounds().x() - kThumbSize / 2) / track, 0.0, 1.0);
    return minimumValue + share * (maximumValue - minimumValue);
}

void Slider::follow(Point point) {
    double before = value_;
    setValue(valueAt(point));
    if (continuous && value_ != before) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Slider::trackingBegan(Point point) {
    valueAtTouchDown_ = value_;
    follow(point);
}

void Slider::trackingMoved(Point point) { follow(point); }

void Slider::trackingEnded(Point point, bool) {
    follow(point);
    if (!continuous && value_ != valueAtTouchDown_) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}  // namespace tovik::kit::ui
