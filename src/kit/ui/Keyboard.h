#pragma once

#include "kit/graphics/Geometry.h"

namespace tovik::kit::ui {

// What a keyboard notification carries: where the keyboard was and where it goes,
// in screen coordinates, and how long it takes.
struct KeyboardNotice {
    Rect frameBegin;
    Rect frameEnd;
    double animationDuration = 0;
};

// The on-screen keyboard: it rises while a view that takes keys is the first
// responder and goes down when none is. The decision waits for the main loop's next
// pass, so the editing calls of a focus change come first and a hand-over from one
// field to another moves nothing. Each move posts its will-notification with a
// KeyboardNotice at once and its did-notification kAnimationSeconds later on
// kit::Clock, on the default notification centre. Main thread only.
class Keyboard {
public:
    static constexpr const char* kWillShowNotification = "KeyboardWillShow";
    static constexpr const char* kDidShowNotification = "KeyboardDidShow";
    static constexpr const char* kWillHideNotification = "KeyboardWillHide";
    static constexpr const char* kDidHideNotification = "KeyboardDidHide";
    static constexpr double kHeight = 216;
    static constexpr double kAnimationSeconds = 0.25;

    // Whether the keyboard is up (or on its way up).
    static bool isVisible();
    // Its frame on the screen while visible; the empty rectangle otherwise.
    static Rect frame();
    // The focus has moved; View calls it.
    static void focusChanged();
};

}  // namespace tovik::kit::ui
