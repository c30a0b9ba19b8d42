/*
 * Turns one finger's moves into a drag with translation and velocity. Both come from the first
 * touch of each event, and the View arguments are not used.
 */
#include "kit/ui/PanGestureRecognizer.h"

#include <cmath>

namespace tovik::kit::ui {

Point PanGestureRecognizer::translationInView(const View*) const {
    return {lastLocation().x - start_.x, lastLocation().y - start_.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View*) {
    // Moves the start, not the finger: at x 150 a translation of 0 makes the start 150, so a later
    // x of 170 reads as 20.
    start_ = {lastLocation().x - translation.x, lastLocation().y - translation.y};
}

Point PanGestureRecognizer::velocityInView(const View*) const { return velocity_; }

void PanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.size() < minimumNumberOfTouches || touches.size() > maximumNumberOfTouches) return fail();
    start_ = previous_ = touches.front().location;
    previousTime_ = touches.front().timestamp;
    velocity_ = {};
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    const Touch& t = touches.front();
    double dt = t.timestamp - previousTime_;
    // Two moves with the same timestamp keep the last velocity and avoid a division by zero.
    if (dt > 0) velocity_ = {(t.location.x - previous_.x) / dt, (t.location.y - previous_.y) / dt};
    previous_ = t.location;
    previousTime_ = t.timestamp;
    if (state() == State::Possible) {
        // A move of (6, 8) is exactly 10 and does not begin the drag yet.
        if (std::hypot(t.location.x - start_.x, t.location.y - start_.y) > kPanDistance) begin();
        return;
    }
    change();
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch>&) {
    if (state() == State::Possible) return fail();
    end();
}

}  // namespace tovik::kit::ui
