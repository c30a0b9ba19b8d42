/*
 * Keeps one scale and one bounds for the whole process behind a mutex, and hands them out by
 * value, each getter locking for itself.
 */
#include "kit/graphics/Screen.h"

#include <mutex>

namespace tovik::kit {

namespace {
struct ScreenState {
    std::mutex mutex;
    double scale = Screen::kDefaultScale;
    Rect bounds{0, 0, Screen::kDefaultWidth, Screen::kDefaultHeight};
};
ScreenState& state() {
    static ScreenState s;
    return s;
}
}  // namespace

double Screen::scale() {
    std::lock_guard lock(state().mutex);
    return state().scale;
}

void Screen::setScale(double scale) {
    // The negated test refuses NaN too, as it compares false with everything; the previous scale
    // then stays in force.
    if (!(scale > 0)) return;
    std::lock_guard lock(state().mutex);
    state().scale = scale;
}

Rect Screen::bounds() {
    std::lock_guard lock(state().mutex);
    return state().bounds;
}

void Screen::setBounds(Rect bounds) {
    std::lock_guard lock(state().mutex);
    state().bounds = bounds;
}

void Screen::reset() {
    std::lock_guard lock(state().mutex);
    state().scale = kDefaultScale;
    state().bounds = Rect{0, 0, kDefaultWidth, kDefaultHeight};
}

}  // namespace tovik::kit
