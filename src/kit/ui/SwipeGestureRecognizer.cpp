/*
 * Measures each touch against the start point and decides once the stroke is long and straight
 * enough, or too late. An end without a decision fails.
 */
#include "kit/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace tovik::kit::ui {

void SwipeGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.size() != numberOfTouchesRequired) return fail();
    start_ = touches.front().location;
    startTime_ = touches.front().timestamp;
}

bool SwipeGestureRecognizer::check(const Touch& touch) {
    if (touch.timestamp - startTime_ > kMaximumSeconds) {
        fail();
        return true;
    }
    double dx = touch.location.x - start_.x, dy = touch.location.y - start_.y;
    bool horizontal = std::abs(dx) >= std::abs(dy);
    double along = horizontal ? std::abs(dx) : std::abs(dy), off = horizontal ? std::abs(dy) : std::abs(dx);
    // Y grows downwards, so a positive dy is Down.
    unsigned way = horizontal ? (dx > 0 ? Right : Left) : (dy > 0 ? Down : Up);
    // With dx 60 and dy 20 the drift is under 30 and the stroke counts; with dy 30 it stays
    // undecided, and a later touch may settle it.
    if (along < kMinimumDistance || off >= along / 2) return false;
    if (direction & way) {
        recognize();
    } else {
        fail();
    }
    return true;
}

void SwipeGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) { check(touches.front()); }

void SwipeGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    if (!check(touches.front())) fail();
}

}  // namespace tovik::kit::ui
