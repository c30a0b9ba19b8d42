/*
 * Compares the first responder with the keyboard's recorded state and announces a rise or fall
 * when they differ. focusChanged only queues settle on the main loop, however many focus changes
 * come before it runs. settle then flips the shared state, posts the will-notification and leaves
 * the did-notification to the transition.
 */
#include "kit/ui/Keyboard.h"

#include <memory>

#include "kit/graphics/Screen.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/KeyInput.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/Transition.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

namespace {

struct KeyboardState {
    bool visible = false;
    bool checkPending = false;
    Transition move;
};

KeyboardState& state() {
    // Never deleted, so it outlives static destruction.
    static auto* s = new KeyboardState();
    return *s;
}

Rect onScreen() {
    Rect screen = Screen::bounds();
    return {screen.x(), screen.y() + screen.height() - Keyboard::kHeight, screen.width(), Keyboard::kHeight};
}

Rect belowScreen() {
    // On a 320 by 480 screen this starts at y 480, and onScreen at 264.
    Rect screen = Screen::bounds();
    return {screen.x(), screen.y() + screen.height(), screen.width(), Keyboard::kHeight};
}

void settle() {
    KeyboardState& s = state();
    // Cleared first, so a focus change made by an observer below queues a new check.
    s.checkPending = false;
    bool wanted = std::dynamic_pointer_cast<KeyInput>(View::firstResponder()) != nullptr;
    if (wanted == s.visible) return;
    s.visible = wanted;
    // A move still under way ends first, so its did-notification comes before ours.
    s.move.finishNow();
    KeyboardNotice notice{wanted ? belowScreen() : onScreen(), wanted ? onScreen() : belowScreen(),
                          Keyboard::kAnimationSeconds};
    auto& center = NotificationCenter::defaultCenter();
    center.post(wanted ? Keyboard::kWillShowNotification : Keyboard::kWillHideNotification, notice);
    s.move.begin(Keyboard::kAnimationSeconds, [notice, wanted] {
        NotificationCenter::defaultCenter().post(
            wanted ? Keyboard::kDidShowNotification : Keyboard::kDidHideNotification, notice);
    });
}

}  // namespace

bool Keyboard::isVisible() { return state().visible; }

Rect Keyboard::frame() { return state().visible ? onScreen() : Rect{}; }

void Keyboard::focusChanged() {
    KeyboardState& s = state();
    if (s.checkPending) return;
    s.checkPending = true;
    // If the loop refuses the task, a flag left set would block every later check.
    if (!RunLoop::main()->perform(settle)) s.checkPending = false;
}

}  // namespace tovik::kit::ui
