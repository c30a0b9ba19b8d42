/*
 * Keeps one process-wide bar state and works out the bar's frame from it on demand. Hiding or
 * turning the bar builds the next state, and changeFrame() wraps the assignment in the two frame
 * notices. A style change and reset() write the state directly and post nothing.
 */
#include "kit/ui/StatusBar.h"

#include <cassert>

#include "kit/graphics/Screen.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {

namespace {

struct BarState {
    StatusBar::Style style = StatusBar::Style::Default;
    bool hidden = false;
    InterfaceOrientation orientation = InterfaceOrientation::Portrait;
};

BarState& state() {
    static BarState s;
    return s;
}

Rect frameFor(const BarState& s) {
    if (s.hidden) return {};
    Rect screen = Screen::bounds();
    double w = screen.width(), h = screen.height(), bar = Window::kStatusBarHeight;
    switch (s.orientation) {
        // The screen's axes do not turn with the interface, so a landscape bar is a column: on a
        // 320 by 480 screen with a bar of, say, 20, LandscapeRight gives {300, 0, 20, 480}.
        case InterfaceOrientation::PortraitUpsideDown: return {0, h - bar, w, bar};
        case InterfaceOrientation::LandscapeRight: return {w - bar, 0, bar, h};
        case InterfaceOrientation::LandscapeLeft: return {0, 0, bar, h};
        case InterfaceOrientation::Portrait: break;
    }
    return {0, 0, w, bar};
}

// Applies the change between the frame notices.
template <class Change>
void changeFrame(const BarState& next, Change&& between) {
    assert(RunLoop::isMainThread());
    auto& center = NotificationCenter::defaultCenter();
    // Taken from the next state, since observers of the first notice get the new frame while
    // StatusBar::frame() still gives the old one.
    Rect after = frameFor(next);
    center.post(StatusBar::kWillChangeFrameNotification, after);
    between();
    center.post(StatusBar::kDidChangeFrameNotification, after);
}

}  // namespace

Rect StatusBar::frame() { return frameFor(state()); }

StatusBar::Style StatusBar::style() { return state().style; }

void StatusBar::setStyle(Style style) { state().style = style; }

bool StatusBar::isHidden() { return state().hidden; }

void StatusBar::setHidden(bool hidden) {
    if (hidden == state().hidden) return;
    BarState next = state();
    next.hidden = hidden;
    changeFrame(next, [&] { state().hidden = hidden; });
}

InterfaceOrientation StatusBar::orientation() { return state().orientation; }

void StatusBar::setOrientation(InterfaceOrientation orientation) {
    if (orientation == state().orientation) return;
    BarState next = state();
    next.orientation = orientation;
    // While the bar is hidden, both frame notices carry the empty rectangle.
    changeFrame(next, [&] {
        state().orientation = orientation;
        NotificationCenter::defaultCenter().post(kDidChangeOrientationNotification, orientation);
    });
}

void StatusBar::reset() { state() = BarState{}; }

}  // namespace tovik::kit::ui
