/*
 * Carries the process through active, inactive and background and tells the delegate about each
 * change. The lifecycle methods lead into moveTo(), which keeps ApplicationState and
 * BackgroundTasks in step and fixes the order of state changes and callbacks. The delegate, the
 * termination handler and the launched flag share one static without a lock, which is why callers
 * must stay on the main thread.
 */
#include "kit/app/Application.h"

#include "kit/background/BackgroundTasks.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/ApplicationState.h"

#include <cassert>

namespace tovik::kit {

namespace {

using ui::ApplicationState;

struct State {
    std::shared_ptr<ApplicationDelegate> delegate;
    std::function<void()> terminationHandler;
    bool launched = false;
};

State& state() {
    static State shared;
    return shared;
}

// The delegate hears each callback of a move: leaving active, reaching the
// background, leaving it, reaching active.
void moveTo(ApplicationState::State target) {
    assert(RunLoop::isMainThread());
    // This copy keeps the delegate alive for the whole move, even when one of its callbacks
    // installs another.
    const auto delegate = state().delegate;
    const auto from = ApplicationState::state();
    if (from == target) return;
    // The state is still Active during this callback, whichever state the move ends in.
    if (from == ApplicationState::State::Active && delegate) delegate->applicationWillResignActive();
    if (target == ApplicationState::State::Background) {
        // State and background time change before the callback, so the delegate already runs as a
        // background application when it hears of it.
        ApplicationState::setState(target);
        BackgroundTasks::setInBackground(true);
        if (delegate) delegate->applicationDidEnterBackground();
        return;
    }
    if (from == ApplicationState::State::Background) {
        BackgroundTasks::setInBackground(false);
        // Here the state still reads Background; it changes only after this callback returns.
        if (delegate) delegate->applicationWillEnterForeground();
    }
    ApplicationState::setState(target);
    if (target == ApplicationState::State::Active && delegate) delegate->applicationDidBecomeActive();
}

}  // namespace

void Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const nlohmann::json& launchOptions,
                         bool inBackground) {
    assert(RunLoop::isMainThread());
    // The state is set directly, not through moveTo(), so the delegate hears only the launch. It
    // is called without a null check, so a delegate must be given.
    ApplicationState::setState(inBackground ? ApplicationState::State::Background : ApplicationState::State::Active);
    BackgroundTasks::setInBackground(inBackground);
    state().delegate = std::move(delegate);
    state().launched = true;
    state().delegate->didFinishLaunchingWithOptions(launchOptions);
}

bool Application::launched() { return state().launched; }

void Application::setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { state().delegate = std::move(delegate); }

void Application::resignActive() {
    if (ApplicationState::state() == ApplicationState::State::Active) moveTo(ApplicationState::State::Inactive);
}

void Application::becomeActive() {
    // Does nothing in the background: only enterForeground() leads out of there, so the foreground
    // callback is not skipped.
    if (ApplicationState::state() == ApplicationState::State::Inactive) moveTo(ApplicationState::State::Active);
}

void Application::enterBackground() { moveTo(ApplicationState::State::Background); }

void Application::enterForeground() { moveTo(ApplicationState::State::Active); }

void Application::terminate() {
    assert(RunLoop::isMainThread());
    if (const auto delegate = state().delegate) delegate->applicationWillTerminate();
    // The tasks that wait on in their own threads stop at their next look.
    BackgroundTasks::expireAll();
    if (state().terminationHandler) state().terminationHandler();
}

void Application::setTerminationHandler(std::function<void()> handler) {
    state().terminationHandler = std::move(handler);
}

bool Application::openURL(const std::string& url, const std::string& sourceApplication) {
    assert(RunLoop::isMainThread());
    const auto delegate = state().delegate;
    return delegate && delegate->openURL(url, sourceApplication);
}

}  // namespace tovik::kit
