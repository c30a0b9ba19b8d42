/*
 * Turns SDL events into touches, scrolling, typed text and volume keys for the views. Mouse and
 * space bar each drive a touch router of their own, so a held talk press and a mouse press keep
 * separate state. Mouse positions are divided by the window's factor into points, and the last one
 * is kept to tell what the wheel acts on. A talk press and a pinch each have a flag, set when they
 * begin and cleared before their end is sent, so neither ends twice.
 */
#include "kit/ui/window/WindowInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "kit/camera/CameraFrames.h"
#include "kit/ui/Control.h"
#include "kit/ui/KeyInput.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/VolumeButtons.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {

namespace {

// Page Up and Page Down stand for the device's volume keys.
std::optional<VolumeButtons::Key> volumeKey(SDL_Keycode key) {
    if (key == SDLK_PAGEUP) return VolumeButtons::Key::Up;
    if (key == SDLK_PAGEDOWN) return VolumeButtons::Key::Down;
    return std::nullopt;
}

// Null when there is no first responder or when it takes no typing.
std::shared_ptr<KeyInput> typingTarget() { return std::dynamic_pointer_cast<KeyInput>(View::firstResponder()); }

// A view shows only if it and its whole chain of superviews do. Alphas are tested one by one, not
// multiplied: 0.1 inside 0.1 still counts as shown, while a single 0.01 does not.
bool shows(const View& view) {
    for (const View* v = &view; v != nullptr;) {
        if (v->hidden || v->alpha <= 0.01) return false;
        auto parent = v->superview();
        v = parent.get();
    }
    // A tree that hangs in no window is not on the screen.
    return view.window() != nullptr;
}

// Searches depth first, a view before its subviews, from the last window in the list to the first.
// A view with the right identifier that is disabled or not shown does not end the search.
std::shared_ptr<Control> talkControl() {
    std::shared_ptr<Control> found;
    std::function<void(const std::shared_ptr<View>&)> look = [&](const std::shared_ptr<View>& view) {
        if (found) return;
        if (view->accessibilityIdentifier == WindowInput::kTalkControl) {
            if (auto control = std::dynamic_pointer_cast<Control>(view); control && control->enabled && shows(*control))
                found = control;
        }
        for (const auto& subview : view->subviews()) look(subview);
    };
    auto windows = Window::windows();
    for (auto it = windows.rbegin(); it != windows.rend() && !found; ++it) look(*it);
    return found;
}

}  // namespace

// Ctrl is read when the event is handled, for presses and the wheel alike.
bool WindowInput::handle(const SDL_Event& event) {
    bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
    switch (event.type) {
        case SDL_QUIT:
            releaseAll();
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                releaseAll();
                return false;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) break;
            // A wheel pinch runs through the same router as the mouse, so it has to end before a
            // finger goes down.
            endPinch();
            pointer_ = toPoints(event.button.x, event.button.y);
            // A press the menu takes goes no further: no view beneath it is touched.
            if (MenuController::sharedMenuController().pressAt(pointer_)) break;
            mouse_.down(pointer_, ctrl ? 3 : 1);
            break;
        case SDL_MOUSEMOTION:
            pointer_ = toPoints(event.motion.x, event.motion.y);
            // Without a button held, a motion only updates the position for the wheel.
            if (mouse_.isDown()) mouse_.move(pointer_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) mouse_.up(toPoints(event.button.x, event.button.y));
            break;
        case SDL_MOUSEWHEEL:
            // The event's y counts notches and is no position, hence the kept pointer.
            wheel(pointer_, event.wheel.y, ctrl);
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_SPACE) {
                if (event.key.repeat == 0) spaceDown();
            } else if (auto key = volumeKey(event.key.keysym.sym)) {
                // Key repeats are dropped, so a held key is one press until its release.
                if (event.key.repeat == 0) VolumeButtons::press(*key);
            } else if (auto input = typingTarget()) {
                // Characters arrive as SDL_TEXTINPUT; these keys produce none and are handled
                // here.
                if (event.key.keysym.sym == SDLK_BACKSPACE) input->deleteBackward();
                if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) input->returnKey();
            }
            break;
        case SDL_KEYUP:
            if (event.key.keysym.sym == SDLK_SPACE) spaceUp();
            if (auto key = volumeKey(event.key.keysym.sym)) VolumeButtons::release(*key);
            // The wheel has no event for its end, so letting go of Ctrl ends the pinch.
            if (event.key.keysym.sym == SDLK_LCTRL || event.key.keysym.sym == SDLK_RCTRL) endPinch();
            break;
        case SDL_TEXTINPUT:
            // The space that presses the talk control types nothing.
            if (std::string(event.text.text) == " " && talking_) break;
            if (auto input = typingTarget()) input->insertText(event.text.text);
            break;
        case SDL_DROPFILE:
            // A picture dropped on the window is what the camera sees next.
            if (event.drop.file != nullptr) {
                CameraFrames::showFile(event.drop.file);
                // SDL leaves the path's memory to the receiver, so it is freed here, after its
                // use.
                SDL_free(event.drop.file);
            }
            break;
        default: break;
    }
    return true;
}

void WindowInput::spaceDown() {
    // While a text field is editing, the space arrives as text input instead.
    if (talking_ || typingTarget() != nullptr) return;
    auto control = talkControl();
    if (control == nullptr) return;
    Rect b = control->bounds();
    // The press lands on the control's centre: bounds of 80 by 40 at the origin give (40, 20),
    // before the conversion out of the control's own coordinates.
    Point centre = control->convertPointToView({b.x() + b.width() / 2, b.y() + b.height() / 2}, nullptr);
    // When the touch finds nothing to press, talking_ stays false and the key's release sends
    // nothing.
    talking_ = space_.down(centre) != nullptr;
    talkAt_ = centre;
}

void WindowInput::spaceUp() {
    if (!talking_) return;
    // Cleared first, so that a releaseAll called during the release does not send a second one.
    talking_ = false;
    space_.up(talkAt_);
}

void WindowInput::releaseAll() {
    if (talking_) {
        talking_ = false;
        // Let go where it was pressed: the control counts it as a release, so the
        // microphone closes as at the key's release.
        space_.up(talkAt_);
    }
    // The mouse press is cancelled, not lifted as the talk press is.
    mouse_.cancel();
    endPinch();
}

void WindowInput::wheel(Point at, double steps, bool pinch) {
    if (pinch) {
        if (!pinching_) {
            pinching_ = true;
            pinchScale_ = 1;
            mouse_.pinchBegan(at);
        }
        // Notches multiply: two up give 1.1, then 1.21. The scale is the total since the pinch
        // began. The floor keeps it positive where a fast turn of -10 steps would make it zero.
        pinchScale_ = std::max(0.05, pinchScale_ * (1 + kPinchStep * steps));
        mouse_.pinchChanged(pinchScale_);
        return;
    }
    // From the innermost view outwards; the first scroll view that can move takes the wheel.
    for (auto v = TouchRouter::viewAt(at); v != nullptr; v = v->superview()) {
        auto scroller = std::dynamic_pointer_cast<ScrollView>(v);
        if (scroller == nullptr || !scroller->scrollEnabled) continue;
        Point low = scroller->minimumContentOffset(), high = scroller->maximumContentOffset();
        // Turning up lowers the offset: from 100, one step gives 60. With paging only the
        // direction counts: at 1200 with pages of 600, a turn down gives (2 + 1) * 600 = 1800.
        double y = scroller->contentOffset().y - steps * kWheelStep;
        // A paging one moves a page a notch, as a swipe would, and rests on it.
        if (const double page = scroller->bounds().height(); scroller->pagingEnabled && page > 0)
            y = (std::round(scroller->contentOffset().y / page) - (steps > 0 ? 1 : -1)) * page;
        y = std::clamp(y, low.y, high.y);
        // One that cannot move that way (a zoomable page inside a pager) leaves the
        // wheel to the one around it.
        if (y == scroller->contentOffset().y) continue;
        scroller->setContentOffset({scroller->contentOffset().x, y});
        return;
    }
}

void WindowInput::endPinch() {
    if (!pinching_) return;
    pinching_ = false;
    mouse_.pinchEnded();
}

}  // namespace tovik::kit::ui
