/*
 * Recognises a press held in place. The first touches arm a one-shot timer on the main run loop,
 * and its firing begins the gesture; moves are judged against the starting point while the state
 * is Possible and reported as changes after that.
 */
#include "kit/ui/LongPressGestureRecognizer.h"

#include <cmath>

#include "kit/runloop/RunLoopTimer.h"

namespace tovik::kit::ui {

LongPressGestureRecognizer::~LongPressGestureRecognizer() { stopTimer(); }

void LongPressGestureRecognizer::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void LongPressGestureRecognizer::resetGesture() { stopTimer(); }

void LongPressGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.size() != numberOfTouchesRequired) return fail();
    down_ = touches.front().location;
    // The timer holds only a weak reference, so a callback that outlives the recognizer does
    // nothing.
    std::weak_ptr<GestureRecognizer> weakSelf = shared_from_this();
    timer_ = RunLoopTimer::schedule(RunLoop::main(), minimumPressDuration, false, [weakSelf] {
        if (auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weakSelf.lock())) self->begin();
    });
}

void LongPressGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    if (state() == State::Possible) {
        Point at = touches.front().location;
        // Straight distance from the start, not path length: a move of (6, 8) is exactly 10 and
        // still passes by default.
        if (std::hypot(at.x - down_.x, at.y - down_.y) > allowableMovement) fail();
        return;
    }
    change();
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<Touch>&) {
    stopTimer();
    // Still Possible at the release means the timer never began the gesture.
    if (state() == State::Possible) return fail();
    end();
}

}  // namespace tovik::kit::ui
