/*
 * Turns presses at a point into touches for gesture recognizers and for one receiving view. down()
 * finds the target, collects the recognizers from it up through its superviews and chooses the
 * receiver; move() and up() then tell the recognizers first and the view second, so that a claim
 * in the arena can cancel the view's touch before it hears more. Pinches run beside this with an
 * arena and a list of their own.
 */
#include "kit/ui/TouchRouter.h"

#include <cmath>
#include <utility>

#include "kit/clock/Clock.h"
#include "kit/ui/ApplicationState.h"
#include "kit/ui/Control.h"
#include "kit/ui/GestureArena.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/PinchGestureRecognizer.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {

namespace {
// Fingers of one press stand this far apart, so that they are told apart.
constexpr double kFingerSpacing = 1;

// A control's own action is a single tap: a single-tap recognizer of a view around it
// does not hear the press, so that the control's action comes on the first tap
// (a tap that only puts the keyboard away would otherwise take it). The bars draw
// their buttons themselves: they count as controls.
bool controlTakesTheTap(const View& target, const View& holder, const GestureRecognizer& recognizer) {
    const auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer);
    const bool control = dynamic_cast<const Control*>(&target) != nullptr ||
                         dynamic_cast<const NavigationBar*>(&target) != nullptr ||
                         dynamic_cast<const TabBar*>(&target) != nullptr;
    // A recognizer on the control itself still hears the press, as do double-tap and two-finger
    // ones around it.
    return &holder != &target && control && tap != nullptr && tap->numberOfTapsRequired == 1 &&
           tap->numberOfTouchesRequired == 1;
}
}  // namespace

std::shared_ptr<View> TouchRouter::viewAt(Point location) {
    auto windows = Window::windows();
    // Windows are asked from the last in the list to the first, and the first hit wins.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Point inside = (*it)->convertPointFromView(location, nullptr);
        if (auto hit = (*it)->hitTest(inside)) return hit;
    }
    return nullptr;
}

std::vector<Touch> TouchRouter::touchesAt(Point location, Touch::Phase phase) const {
    std::vector<Touch> touches;
    for (size_t i = 0; i < fingers_; ++i) {
        // Each finger copies the current touch, so they share its tap count and view. Three
        // fingers at x = 50 stand at 50, 51 and 52.
        Touch touch = current_;
        touch.phase = phase;
        touch.location = {location.x + static_cast<double>(i) * kFingerSpacing, location.y};
        touch.timestamp = Clock::monotonic();
        touches.push_back(touch);
    }
    return touches;
}

bool TouchRouter::isHeld() const {
    const auto holder = std::dynamic_pointer_cast<ScrollView>(receiver_);
    return holder && holder != target_ && holder->holdsContentTouch();
}

// When the receiver has left the scroll view around it during the press, the scroll view takes
// over the rest of it. The old receiver is told of a cancel, unless it already was. The exchange
// comes first, so that a call back into the router from that cancel finds the new receiver.
void TouchRouter::followLostReceiver() {
    auto around = scrollAround_.lock();
    if (around == nullptr || receiver_ == nullptr || receiver_ == around || receiver_->isDescendantOfView(around.get()))
        return;
    auto left = std::exchange(receiver_, around);
    if (!viewCancelled_) left->touchesCancelled(touchesAt(current_.location, Touch::Phase::Cancelled));
}

// Once the arena claims the touches, the view gets one cancel in place of the event and nothing
// more for this press. The local pointer keeps the receiver alive even if its handler ends the
// press and clears receiver_.
template <class Deliver>
void TouchRouter::tellView(const std::vector<Touch>& touches, Deliver deliver) {
    followLostReceiver();
    if (viewCancelled_ || receiver_ == nullptr) return;
    auto receiver = receiver_;
    if (arena_ && arena_->claimsTouches()) {
        viewCancelled_ = true;
        receiver->touchesCancelled(touches);
        return;
    }
    deliver(*receiver);
}

std::shared_ptr<View> TouchRouter::down(Point location, size_t fingers) {
    // A press still open is cancelled first, which also sets lastUpTime_ to -1, so the new one
    // starts again at a tap count of 1.
    if (target_ != nullptr) cancel();
    if (ApplicationState::isIgnoringInteractionEvents()) return nullptr;
    target_ = viewAt(location);
    if (target_ == nullptr) return nullptr;
    double now = Clock::monotonic();
    // A press soon enough after the last release and near enough to it continues the count: after
    // a release with count 1 it gets 2. A negative time means there is no release to continue
    // from.
    bool again = lastUpTime_ >= 0 && now - lastUpTime_ <= kMultiTapSeconds &&
                 std::hypot(location.x - lastUpLocation_.x, location.y - lastUpLocation_.y) <= kMultiTapDistance;
    fingers_ = std::max<size_t>(1, fingers);
    viewCancelled_ = false;
    current_ = Touch{Touch::Phase::Began, location, again ? lastTapCount_ + 1 : 1, now, target_};
    std::vector<Touch> touches = touchesAt(location, Touch::Phase::Began);

    // The next press of a gesture still undecided (a second tap) goes to the same one.
    if (arena_ == nullptr || arena_->isSettled()) arena_ = std::make_shared<GestureArena>();
    hearing_.clear();
    for (auto v = target_; v != nullptr; v = v->superview()) {
        for (const auto& recognizer : v->gestureRecognizers()) {
            if (!recognizer->enabled || controlTakesTheTap(*target_, *v, *recognizer)) continue;
            auto listener = recognizer->delegate.lock();
            if (listener && !listener->shouldReceiveTouch(*recognizer, touches.front())) continue;
            // A recognizer carried over from the previous press is already in the arena; it is
            // neither reset nor added again, but it still hears the new press.
            bool known = std::find(arena_->recognizers().begin(), arena_->recognizers().end(), recognizer) !=
                         arena_->recognizers().end();
            if (!known) {
                recognizer->reset();
                arena_->add(recognizer);
            }
            hearing_.push_back(recognizer);
        }
    }
    auto target = target_;
    auto holder = ScrollView::holderOfPressOn(*target);
    // A scroll view that holds presses on the target receives the touches in its place and is
    // handed the target along with them.
    receiver_ = holder ? holder : target;
    scrollAround_ = holder;
    // With no holder, the nearest scroll view above the target is remembered, for
    // followLostReceiver() to fall back on.
    for (auto v = target->superview(); v != nullptr && scrollAround_.expired(); v = v->superview())
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(v)) scrollAround_ = scroll;
    for (const auto& recognizer : hearing_) recognizer->deliverBegan(touches);
    tellView(touches, [&](View& view) {
        if (holder)
            holder->holdContentTouches(target, touches);
        else
            view.touchesBegan(touches);
    });
    return target;
}

void TouchRouter::move(Point location) {
    if (target_ == nullptr) return;
    current_.location = location;
    std::vector<Touch> touches = touchesAt(location, Touch::Phase::Moved);
    // Looping over a copy keeps the loop valid if a recognizer's callback cancels the press, which
    // empties hearing_.
    auto hearing = hearing_;
    for (const auto& recognizer : hearing) recognizer->deliverMoved(touches);
    tellView(touches, [&](View& view) { view.touchesMoved(touches); });
}

void TouchRouter::up(Point location) {
    if (target_ == nullptr) return;
    current_.location = location;
    std::vector<Touch> touches = touchesAt(location, Touch::Phase::Ended);
    auto hearing = std::move(hearing_);
    hearing_.clear();
    for (const auto& recognizer : hearing) recognizer->deliverEnded(touches);
    tellView(touches, [&](View& view) { view.touchesEnded(touches); });
    target_ = nullptr;
    receiver_ = nullptr;
    // Kept for the next down() to compare with. The arena stays too, so an undecided gesture can
    // go on with the next press.
    lastUpTime_ = touches.front().timestamp;
    lastUpLocation_ = location;
    lastTapCount_ = current_.tapCount;
}

void TouchRouter::cancel() {
    if (target_ == nullptr) return;
    std::vector<Touch> touches = touchesAt(current_.location, Touch::Phase::Cancelled);
    auto hearing = std::move(hearing_);
    hearing_.clear();
    for (const auto& recognizer : hearing) recognizer->deliverCancelled();
    followLostReceiver();
    // The press is cleared before the view hears of the cancel, so a cancel() called from its
    // handler returns at once.
    auto receiver = std::move(receiver_);
    target_ = nullptr;
    receiver_ = nullptr;
    lastUpTime_ = -1;
    if (!viewCancelled_ && receiver) receiver->touchesCancelled(touches);
}

void TouchRouter::pinchBegan(Point location) {
    // A pinch still running is ended first, so its recognizers do not mix with the new ones.
    pinchEnded();
    pinchArena_ = std::make_shared<GestureArena>();
    for (auto v = viewAt(location); v != nullptr; v = v->superview()) {
        for (const auto& recognizer : v->gestureRecognizers()) {
            auto pinch = std::dynamic_pointer_cast<PinchGestureRecognizer>(recognizer);
            if (pinch == nullptr || !pinch->enabled) continue;
            pinch->reset();
            pinchArena_->add(pinch);
            pinch->pinchBegan(location);
            pinching_.push_back(pinch);
        }
    }
}

void TouchRouter::pinchChanged(double scale) {
    auto pinching = pinching_;
    for (const auto& pinch : pinching) pinch->pinchChanged(scale, Clock::monotonic());
}

void TouchRouter::pinchEnded() {
    // Taking the list out first means that a nested pinchEnded() finds nothing left to end.
    auto pinching = std::move(pinching_);
    pinching_.clear();
    for (const auto& pinch : pinching) pinch->pinchEnded();
    pinchArena_.reset();
}

}  // namespace tovik::kit::ui
