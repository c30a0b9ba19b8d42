#pragma once

#include <memory>
#include <vector>

#include "kit/ui/Touch.h"

namespace tovik::kit::ui {

class GestureArena;
class GestureRecognizer;
class PinchGestureRecognizer;
class ScrollView;
class View;

// Turns one pointer's presses on the screen into touches: the view under it in the
// highest shown window that has one hears the whole touch, from down to up, wherever
// the pointer goes, after the gesture recognizers of that view and the views around
// it (which may claim the touches, and then the view hears them cancelled); a scroll
// view around a control may hold the press from it first (ScrollView). A press
// may count as several fingers at one place. A press soon after a tap at nearly the
// same place counts up the tap count. A pinch comes whole, as scales. Times come from
// kit::Clock. Main thread only.
class TouchRouter {
public:
    static constexpr double kMultiTapSeconds = 0.35;
    static constexpr double kMultiTapDistance = 20;

    // The view that took the touch, or nullptr when nothing is under the point.
    std::shared_ptr<View> down(Point location, size_t fingers = 1);
    void move(Point location);
    void up(Point location);
    // The touch ends without counting (the window lost the focus).
    void cancel();
    bool isDown() const { return target_ != nullptr; }
    // The press is held from the control under it by a scroll view, for its delay.
    bool isHeld() const;

    void pinchBegan(Point location);
    void pinchChanged(double scale);
    void pinchEnded();

    // The view that would take a touch at the point.
    static std::shared_ptr<View> viewAt(Point location);

private:
    std::vector<Touch> touchesAt(Point location, Touch::Phase phase) const;
    // The view under the finger taken out of the scroll view around it (its row
    // reloaded or scrolled away and not given out again) hears its press cancelled,
    // and the scroll view, which heard the press through it, hears the rest.
    void followLostReceiver();
    // Tells the view, unless a recognizer has claimed the sequence.
    template <class Deliver>
    void tellView(const std::vector<Touch>& touches, Deliver deliver);

    std::shared_ptr<View> target_;
    // The view told of the touches: the target, or the scroll view that holds a press
    // on a control inside it.
    std::shared_ptr<View> receiver_;
    // The nearest scroll view around the target at the press.
    std::weak_ptr<ScrollView> scrollAround_;
    Touch current_;
    size_t fingers_ = 1;
    bool viewCancelled_ = false;
    std::shared_ptr<GestureArena> arena_;
    std::vector<std::shared_ptr<GestureRecognizer>> hearing_;
    std::vector<std::shared_ptr<PinchGestureRecognizer>> pinching_;
    std::shared_ptr<GestureArena> pinchArena_;
    double lastUpTime_ = -1;
    Point lastUpLocation_;
    int lastTapCount_ = 0;
};

}  // namespace tovik::kit::ui
