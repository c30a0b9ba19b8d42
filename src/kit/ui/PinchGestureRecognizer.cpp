/*
 * Turns the router's pinch calls into gesture states: the first change begins the gesture and
 * later ones change it.
 */
#include "kit/ui/PinchGestureRecognizer.h"

namespace tovik::kit::ui {

void PinchGestureRecognizer::pinchBegan(Point location) {
    location_ = location;
    scale_ = 1;
    velocity_ = 0;
    lastTime_ = -1;
}

void PinchGestureRecognizer::pinchChanged(double scale, double timestamp) {
    if (!enabled) return;
    // From 1.0 to 1.2 in 0.1 s gives 2 per second; the first change has no earlier time and gives
    // 0.
    velocity_ = lastTime_ >= 0 && timestamp > lastTime_ ? (scale - scale_) / (timestamp - lastTime_) : 0;
    scale_ = scale;
    lastTime_ = timestamp;
    if (state() == State::Possible) {
        begin();
    } else {
        change();
    }
}

void PinchGestureRecognizer::pinchEnded() {
    if (state() == State::Possible) return fail();
    end();
}

}  // namespace tovik::kit::ui
