#pragma once

#include <memory>

#include "kit/ui/TouchRouter.h"

union SDL_Event;

namespace tovik::kit::ui {

class View;

// A person at the desktop as the screens hear them: the mouse is a finger (three
// with Ctrl held; a press on the edit menu's item chooses it), the wheel scrolls what is under it (with Ctrl it pinches), keys
// type into the first responder, and the space bar held presses the talk control
// (kTalkControl, when shown and enabled) until it is let go, the window loses the
// focus or closes; its key repeats are ignored. With a text field editing, the
// space bar types. Page Up and Page Down are the volume keys. A picture file dropped
// on the window becomes the camera's next frame. Main thread only.
class WindowInput {
public:
    static constexpr const char* kTalkControl = "button_holdandspeak";
    static constexpr double kWheelStep = 40;
    static constexpr double kPinchStep = 0.1;

    explicit WindowInput(double factor) : factor_(factor) {}

    // false when the person closes the window.
    bool handle(const SDL_Event& event);
    // Lets go of everything held (the talk control, the mouse).
    void releaseAll();
    bool isTalking() const { return talking_; }

private:
    Point toPoints(int x, int y) const { return {x / factor_, y / factor_}; }
    void spaceDown();
    void spaceUp();
    void wheel(Point at, double steps, bool pinch);
    void endPinch();

    double factor_;
    TouchRouter mouse_;
    TouchRouter space_;
    bool talking_ = false;
    Point talkAt_;
    bool pinching_ = false;
    double pinchScale_ = 1;
    Point pointer_;
};

}  // namespace tovik::kit::ui
