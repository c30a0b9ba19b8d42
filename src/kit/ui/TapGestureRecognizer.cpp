/*
 * Counts presses towards a tap. A new press stops the pending timer and checks the number of
 * fingers and the place, a move checks the drift, and a release either recognizes or starts the
 * timer that fails the gesture. The count in taps_ carries over between presses until
 * resetGesture() clears it.
 */
#include "kit/ui/TapGestureRecognizer.h"

#include <cmath>

#include "kit/runloop/RunLoopTimer.h"

namespace tovik::kit::ui {

namespace {
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

TapGestureRecognizer::~TapGestureRecognizer() { stopTimer(); }

void TapGestureRecognizer::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void TapGestureRecognizer::resetGesture() {
    stopTimer();
    taps_ = 0;
}

void TapGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    stopTimer();
    if (touches.size() != numberOfTouchesRequired) return fail();
    down_ = touches.front().location;
    if (taps_ == 0) firstDown_ = down_;
    // Measured from the first press, not the previous one: with a limit of 2 * 10 = 20, a second
    // tap 15 away still counts.
    if (distance(down_, firstDown_) > 2 * kAllowableMovement) fail();
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    if (distance(touches.front().location, down_) > kAllowableMovement) fail();
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch>&) {
    if (++taps_ >= numberOfTapsRequired) return recognize();
    std::weak_ptr<GestureRecognizer> weakSelf = shared_from_this();
    timer_ = RunLoopTimer::schedule(RunLoop::main(), kTapInterval, false, [weakSelf] {
        if (auto self = std::static_pointer_cast<TapGestureRecognizer>(weakSelf.lock())) self->fail();
    });
}

}  // namespace tovik::kit::ui
