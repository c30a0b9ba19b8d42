/*
 * Runs the state machine of one recognizer. The deliver methods filter touches and pass them to
 * the subclass, which answers with recognize, begin, change, end or fail. Entering a gesture goes
 * through the arena if there is one, as rivals may contest it; later steps are made directly.
 * After a final state, reset must come before touches are heard again.
 */
#include "kit/ui/GestureRecognizer.h"

#include <algorithm>

#include "kit/ui/GestureArena.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

using State = GestureRecognizer::State;

namespace {
bool isOver(State s) { return s == State::Ended || s == State::Failed || s == State::Cancelled; }
}  // namespace

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
    // Requiring itself is ignored, since it would wait for its own failure and never recognize.
    if (other != nullptr && other.get() != this) mustFail_.push_back(other);
}

bool GestureRecognizer::requiresFailureOf(const GestureRecognizer& other) const {
    // An expired entry locks to null and so matches no recognizer.
    return std::any_of(mustFail_.begin(), mustFail_.end(), [&](const auto& w) { return w.lock().get() == &other; });
}

Point GestureRecognizer::locationInView(const View* target) const {
    return target == nullptr ? last_.location : target->convertPointFromView(last_.location, nullptr);
}

void GestureRecognizer::deliverBegan(const std::vector<Touch>& touches) {
    if (!enabled || isOver(state_) || touches.empty()) return;
    // Stored before the subclass hook, so lastLocation and lastTime are current inside it.
    last_ = touches.back();
    fingers_ = touches.size();
    touchesBegan(touches);
}

void GestureRecognizer::deliverMoved(const std::vector<Touch>& touches) {
    if (!enabled || isOver(state_) || touches.empty()) return;
    last_ = touches.back();
    touchesMoved(touches);
}

void GestureRecognizer::deliverEnded(const std::vector<Touch>& touches) {
    if (!enabled || isOver(state_) || touches.empty()) return;
    last_ = touches.back();
    touchesEnded(touches);
}

// A gesture under way tells its actions that it was cancelled; one still Possible fails silently,
// and a decided one stays as it is.
void GestureRecognizer::deliverCancelled() {
    if (state_ == State::Began || state_ == State::Changed) {
        enter(State::Cancelled);
        fireActions();
    } else {
        fail();
    }
}

void GestureRecognizer::reset() {
    state_ = State::Possible;
    fingers_ = 0;
    resetGesture();
}

void GestureRecognizer::recognize() {
    if (auto arena = arena_.lock()) {
        arena->request(*this, State::Ended);
    } else if (state_ == State::Possible) {
        enter(State::Ended);
        fireActions();
    }
}

void GestureRecognizer::begin() {
    if (auto arena = arena_.lock()) {
        arena->request(*this, State::Began);
    } else if (state_ == State::Possible) {
        enter(State::Began);
        fireActions();
    }
}

void GestureRecognizer::change() {
    if (state_ != State::Began && state_ != State::Changed) return;
    enter(State::Changed);
    fireActions();
}

void GestureRecognizer::end() {
    if (state_ != State::Began && state_ != State::Changed) return;
    enter(State::Ended);
    fireActions();
}

void GestureRecognizer::fail() {
    if (state_ != State::Possible) return;
    // The state must be Failed before the arena is told, because settleWaiters reads it to release
    // those waiting.
    enter(State::Failed);
    resetGesture();
    if (auto arena = arena_.lock()) arena->failed(*this);
}

void GestureRecognizer::enter(State state) { state_ = state; }

void GestureRecognizer::fireActions() {
    // An action may drop the recognizer or add another target, hence the held reference and the
    // copied list.
    auto keep = shared_from_this();
    std::vector<Action> actions = actions_;
    for (const auto& action : actions) action(*this);
}

}  // namespace tovik::kit::ui
