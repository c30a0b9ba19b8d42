#include "kit/ui/TouchRouter.h"

#include <cmath>

#include "kit/clock/Clock.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {

std::shared_ptr<View> TouchRouter::viewAt(Point location) {
    auto windows = Window::windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Point inside = (*it)->convertPointFromView(location, nullptr);
        if (auto hit = (*it)->hitTest(inside)) return hit;
    }
    return nullptr;
}

Touch TouchRouter::touchAt(Point location, Touch::Phase phase) const {
    Touch touch = current_;
    touch.phase = phase;
    touch.location = location;
    touch.timestamp = Clock::monotonic();
    return touch;
}

std::shared_ptr<View> TouchRouter::down(Point location) {
    if (target_ != nullptr) cancel();
    target_ = viewAt(location);
    if (target_ == nullptr) return nullptr;
    double now = Clock::monotonic();
    bool again = lastUpTime_ >= 0 && now - lastUpTime_ <= kMultiTapSeconds &&
                 std::hypot(location.x - lastUpLocation_.x, location.y - lastUpLocation_.y) <= kMultiTapDistance;
    current_ = Touch{Touch::Phase::Began, location, again ? lastTapCount_ + 1 : 1, now, target_};
    auto target = target_;
    target->touchesBegan({current_});
    return target;
}

void TouchRouter::move(Point location) {
    if (target_ == nullptr) return;
    current_ = touchAt(location, Touch::Phase::Moved);
    auto target = target_;
    target->touchesMoved({current_});
}

void TouchRouter::up(Point location) {
    if (target_ == nullptr) return;
    current_ = touchAt(location, Touch::Phase::Ended);
    auto target = std::move(target_);
    target_ = nullptr;
    lastUpTime_ = current_.timestamp;
    lastUpLocation_ = location;
    lastTapCount_ = current_.tapCount;
    target->touchesEnded({current_});
}

void TouchRouter::cancel() {
    if (target_ == nullptr) return;
    current_ = touchAt(current_.location, Touch::Phase::Cancelled);
    auto target = std::move(target_);
    target_ = nullptr;
    lastUpTime_ = -1;
    target->touchesCancelled({current_});
}

}  // namespace tovik::kit::ui
