#pragma once

#include "kit/ui/GestureRecognizer.h"

namespace tovik::kit::ui {

// Two fingers moving apart or together: the scale against their first distance. With
// one pointer the pinch comes whole from the touch router (pinchBegan, pinchChanged,
// pinchEnded); a single finger's touches make it fail.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }
    // Scale per second over the last change.
    double velocity() const { return velocity_; }

    // The pinch begins at the location (window coordinates) between the fingers.
    void pinchBegan(Point location = {});
    Point location() const { return location_; }
    void pinchChanged(double scale, double timestamp);
    void pinchEnded();

protected:
    void touchesBegan(const std::vector<Touch>&) override { fail(); }
    void touchesEnded(const std::vector<Touch>&) override {}

private:
    Point location_;
    double scale_ = 1;
    double velocity_ = 0;
    double lastTime_ = -1;
};

}  // namespace tovik::kit::ui
