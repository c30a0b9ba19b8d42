/*
 * Guards a navigation stack against overlapping pushes and adds the slide used by the screens'
 * push and pop. A push sets busy_, starts the safety timer and makes the stack its own delegate;
 * the shown callback or the timer, whichever comes first, clears busy_ again. pushFast and popFast
 * take a plain stack, and reach the guard through the virtual push when given a guarded one.
 */
#include "ui/common/SafeNavigationController.h"

#include "hub/Tovik.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"

namespace tovik {

namespace {

std::string nameOf(const kit::ui::ViewController& controller) {
    return controller.title.empty() ? std::string("untitled screen") : controller.title;
}

void addSlide(kit::ui::NavigationController& navigation, const char* subtype) {
    kit::ui::LayerAnimation slide;
    slide.type = "push";
    slide.subtype = subtype;
    slide.duration = kFastSeconds;
    slide.timingFunction = "default";
    navigation.view()->addAnimation(slide, "transition");
}

bool slides(bool animated) { return animated && Tovik::iOsMajorVersion() > 8; }

}  // namespace

std::shared_ptr<SafeNavigationController> SafeNavigationController::initWithRootViewController(
    const std::shared_ptr<kit::ui::ViewController>& root) {
    auto stack = std::make_shared<SafeNavigationController>();
    // The root is set directly rather than through the guarded push, so a new stack starts
    // unlocked.
    stack->setViewControllers({root}, false);
    return stack;
}

SafeNavigationController::~SafeNavigationController() { stopTimer(); }

void SafeNavigationController::pushViewController(const std::shared_ptr<kit::ui::ViewController>& controller,
                                                  bool animated) {
    if (busy_) {
        TLOG_WARN("[SNC] Navigation is busy, ignore");
        return;
    }
    TLOG_INFO("[SNC] Navigating to {} on {}", controller ? nameOf(*controller) : "nothing", nameOf(*this));
    // Lock, timer and delegate are in place before the base push, so a callback made during that
    // push finds the lock set and can release it.
    busy_ = true;
    startTimer();
    // shared_from_this needs the stack to be owned by a shared_ptr, as initWithRootViewController
    // makes it.
    delegate = std::static_pointer_cast<SafeNavigationController>(shared_from_this());
    kit::ui::NavigationController::pushViewController(controller, animated);
}

void SafeNavigationController::didShowViewController(kit::ui::NavigationController&,
                                                     const std::shared_ptr<kit::ui::ViewController>& shown, bool) {
    if (busy_) {
        TLOG_INFO("[SNC] Navigation unlocked by delegate on {}", shown ? nameOf(*shown) : "nothing");
        busy_ = false;
    }
    stopTimer();
    delegate.reset();
}

void SafeNavigationController::startTimer() {
    stopTimer();
    // Held weakly, so that a waiting timer does not keep a closed stack alive.
    std::weak_ptr<SafeNavigationController> weakSelf =
        std::static_pointer_cast<SafeNavigationController>(shared_from_this());
    safetyTimer_ = kit::DispatchQueue::main()->after(kSafetySeconds, [weakSelf] {
        if (auto self = weakSelf.lock()) {
            // The timer has fired, so its id is dropped first and stopTimer has nothing left to
            // cancel.
            self->safetyTimer_.reset();
            self->onTimer();
        }
    });
}

void SafeNavigationController::stopTimer() {
    if (safetyTimer_) kit::Clock::cancel(*safetyTimer_);
    safetyTimer_.reset();
}

// The delegate stays set here, so a late callback can still arrive and clear it.
void SafeNavigationController::onTimer() {
    if (busy_) {
        TLOG_WARN("[SNC] Navigation unlocked by timer");
        busy_ = false;
    }
    stopTimer();
}

void pushFast(kit::ui::NavigationController& navigation, const std::shared_ptr<kit::ui::ViewController>& controller,
              bool animated) {
    if (!slides(animated)) {
        navigation.pushViewController(controller, animated);
        return;
    }
    addSlide(navigation, "fromRight");
    navigation.pushViewController(controller, false);
}

void popFast(kit::ui::NavigationController& navigation, bool animated) {
    if (!slides(animated)) {
        navigation.popViewControllerAnimated(animated);
        return;
    }
    addSlide(navigation, "fromLeft");
    navigation.popViewControllerAnimated(false);
}

}  // namespace tovik
