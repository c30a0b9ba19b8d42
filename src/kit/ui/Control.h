#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "kit/ui/ControlState.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

enum class ControlEvent {
    TouchDown,
    TouchDownRepeat,
    TouchDragInside,
    TouchDragOutside,
    TouchUpInside,
    TouchUpOutside,
    TouchCancel,
    ValueChanged,
    EditingDidBegin,
    EditingChanged,
    EditingDidEnd,
    EditingDidEndOnExit,
};

// A view that turns touches into events with actions: touch down, drags, up inside
// or outside (within kTrackingSlop of the bounds counts as inside, as a finger is
// wide), each with the control highlighted while the finger is inside. A disabled
// control takes no touches. Main thread only.
class Control : public View {
public:
    static constexpr double kTrackingSlop = 70;
    using Action = std::function<void()>;

    Control() { isAccessibilityElement = true; }

    // The actions run in the order added.
    void addTarget(Action action, ControlEvent event);
    void removeTargetsForControlEvent(ControlEvent event);
    void sendActionsForControlEvents(ControlEvent event);
    bool hasActionsForControlEvent(ControlEvent event) const;

    bool enabled = true;
    bool selected = false;
    bool highlighted = false;
    // Disabled before highlighted before selected.
    ControlState state() const;
    bool isTracking() const { return tracking_; }

    std::shared_ptr<View> hitTest(Point point) override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

protected:
    // For controls that follow the finger (a slider's thumb): the point in own coordinates.
    virtual void trackingBegan(Point) {}
    virtual void trackingMoved(Point) {}
    virtual void trackingEnded(Point, bool) {}
    bool isInsideTracking(Point point) const;

private:
    std::vector<std::pair<ControlEvent, Action>> actions_;
    bool tracking_ = false;
};

}  // namespace tovik::kit::ui
