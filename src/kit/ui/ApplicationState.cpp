/*
 * Holds the application's state, Active at first, and moves it one neighbouring step at a time,
 * posting a notice for each step. A separate depth counter tells whether touches are being
 * ignored; state changes do not affect it.
 */
#include "kit/ui/ApplicationState.h"

#include <cassert>

#include "kit/runloop/RunLoop.h"
#include "kit/ui/NotificationCenter.h"

namespace tovik::kit::ui {

namespace {
ApplicationState::State& current() {
    static ApplicationState::State s = ApplicationState::State::Active;
    return s;
}

// One step to a neighbouring state with its notice.
void step(ApplicationState::State to) {
    using State = ApplicationState::State;
    // Later lines override earlier ones, so reaching Background or Active wins over what is left.
    // Active to Inactive keeps the resign notice, and Background to Inactive keeps the foreground
    // one.
    const char* notice = nullptr;
    if (current() == State::Active) notice = ApplicationState::kWillResignActiveNotification;
    if (current() == State::Background) notice = ApplicationState::kWillEnterForegroundNotification;
    if (to == State::Background) notice = ApplicationState::kDidEnterBackgroundNotification;
    if (to == State::Active) notice = ApplicationState::kDidBecomeActiveNotification;
    // Set before the post, so an observer that asks for state() sees the new one.
    current() = to;
    NotificationCenter::defaultCenter().post(notice);
}
}  // namespace

ApplicationState::State ApplicationState::state() { return current(); }

namespace {
int& ignoringInteraction() {
    static int depth = 0;
    return depth;
}
}  // namespace

void ApplicationState::beginIgnoringInteractionEvents() { ++ignoringInteraction(); }

void ApplicationState::endIgnoringInteractionEvents() {
    // A surplus end is ignored. Were the depth to fall to -1, the next begin would only bring it
    // to 0 and touches would still pass.
    if (ignoringInteraction() > 0) --ignoringInteraction();
}

bool ApplicationState::isIgnoringInteractionEvents() { return ignoringInteraction() > 0; }

void ApplicationState::setState(State state) {
    assert(RunLoop::isMainThread());
    // Setting the current state again posts nothing.
    if (state == current()) return;
    // Active and Background are never neighbours: the way passes Inactive.
    if (state != State::Inactive && current() != State::Inactive) step(State::Inactive);
    // From Active to Background this is the second step, so observers get the resign notice first,
    // then the background one.
    step(state);
}

}  // namespace tovik::kit::ui
