/*
 * Turns touch sequences into control events and runs the actions registered for them. touchesBegan
 * opens tracking, and the later touch methods do nothing unless it is open. Each touch method
 * updates the flags before it sends events, so actions read the new state. Only the first touch of
 * a list is followed.
 */
#include "kit/ui/Control.h"

#include <algorithm>

namespace tovik::kit::ui {

void Control::addTarget(Action action, ControlEvent event) {
    // An empty function is dropped here, since calling it later would throw.
    if (action) actions_.emplace_back(event, std::move(action));
}

void Control::removeTargetsForControlEvent(ControlEvent event) {
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [event](const auto& a) { return a.first == event; }),
                   actions_.end());
}

void Control::sendActionsForControlEvents(ControlEvent event) {
    // A copy: an action may add or remove actions, or drop the control.
    auto keep = shared_from_this();
    std::vector<std::pair<ControlEvent, Action>> actions = actions_;
    // Reads the copy, so an action removed by an earlier one still runs this time, and one added
    // waits for the next event.
    for (const auto& [on, action] : actions) {
        if (on == event) action();
    }
}

bool Control::hasActionsForControlEvent(ControlEvent event) const {
    return std::any_of(actions_.begin(), actions_.end(), [event](const auto& a) { return a.first == event; });
}

ControlState Control::state() const {
    if (!enabled) return ControlState::Disabled;
    if (highlighted) return ControlState::Highlighted;
    if (selected) return ControlState::Selected;
    return ControlState::Normal;
}

std::shared_ptr<View> Control::hitTest(Point point) {
    // Returns before View::hitTest is asked, so subviews of a disabled control are not found
    // through it either.
    if (!enabled) return nullptr;
    return View::hitTest(point);
}

bool Control::isInsideTracking(Point point) const {
    Rect b = bounds();
    // For bounds of 100 by 44 at the origin, x counts from -70 up to but not including 170, and y
    // from -70 up to 114.
    return point.x >= b.x() - kTrackingSlop && point.y >= b.y() - kTrackingSlop &&
           point.x < b.x() + b.width() + kTrackingSlop && point.y < b.y() + b.height() + kTrackingSlop;
}

void Control::touchesBegan(const std::vector<Touch>& touches) {
    // Enabled is tested only here: a control disabled during a touch still gets its end or cancel
    // and loses the highlight.
    if (!enabled || touches.empty()) return;
    tracking_ = true;
    highlighted = true;
    Point at = locationOfTouch(touches.front());
    trackingBegan(at);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    if (touches.front().tapCount > 1) sendActionsForControlEvents(ControlEvent::TouchDownRepeat);
}

void Control::touchesMoved(const std::vector<Touch>& touches) {
    if (!tracking_ || touches.empty()) return;
    Point at = locationOfTouch(touches.front());
    bool inside = isInsideTracking(at);
    highlighted = inside;
    trackingMoved(at);
    sendActionsForControlEvents(inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside);
}

void Control::touchesEnded(const std::vector<Touch>& touches) {
    if (!tracking_ || touches.empty()) return;
    // Cleared before the hook and the actions, which therefore find isTracking() false.
    tracking_ = false;
    highlighted = false;
    Point at = locationOfTouch(touches.front());
    bool inside = isInsideTracking(at);
    trackingEnded(at, inside);
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const std::vector<Touch>&) {
    if (!tracking_) return;
    tracking_ = false;
    highlighted = false;
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}  // namespace tovik::kit::ui
