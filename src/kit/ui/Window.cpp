#include "kit/ui/Window.h"

#include <algorithm>
#include <cassert>

#include "kit/graphics/Screen.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/TransitionLog.h"
#include "kit/ui/ViewController.h"

namespace tovik::kit::ui {

namespace {
struct Shown {
    std::vector<std::weak_ptr<Window>> windows;
    std::weak_ptr<Window> key;
};
// Never destroyed: windows that other statics hold go away after it at exit.
Shown& shown() {
    static Shown* const s = new Shown;
    return *s;
}
}  // namespace

Window::Window() { setFrame(Screen::bounds()); }

Window::~Window() {
    auto& list = shown().windows;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
}

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    assert(RunLoop::isMainThread());
    if (controller == root_) return;
    TransitionLog::record({TransitionRecord::Kind::RootChange, root_, controller, false});
    if (root_ != nullptr) {
        root_->beginAppearanceTransition(false, false);
        if (root_->isViewLoaded()) root_->view()->removeFromSuperview();
        root_->endAppearanceTransition();
    }
    root_ = controller;
    if (root_ == nullptr) return;
    root_->beginAppearanceTransition(true, false);
    root_->view()->setFrame(bounds());
    // Under presented screens that are still there.
    insertSubview(root_->view(), 0);
    root_->endAppearanceTransition();
}

void Window::makeVisible() {
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    auto& list = shown().windows;
    if (std::none_of(list.begin(), list.end(), [&](const auto& w) { return w.lock() == self; })) list.push_back(self);
    hidden = false;
}

void Window::makeKeyAndVisible() {
    makeVisible();
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    bool becomesKey = shown().key.lock() != self;
    shown().key = self;
    if (becomesKey) NotificationCenter::defaultCenter().post(kDidBecomeKeyNotification, self);
}

bool Window::isKeyWindow() const { return shown().key.lock().get() == this; }

void Window::rotateInterface(InterfaceOrientation orientation) {
    const auto from = StatusBar::orientation();
    // The root may be replaced while it hears of the turn: the one asked is told.
    const auto root = root_;
    if (orientation == from || !root || !root->shouldAutorotateToInterfaceOrientation(orientation)) return;
    const double duration = StatusBar::kOrientationAnimationSeconds;
    root->willRotateToInterfaceOrientation(orientation, duration);
    StatusBar::setOrientation(orientation);
    root->willAnimateRotationToInterfaceOrientation(orientation, duration);
    root->didRotateFromInterfaceOrientation(from);
}

std::vector<std::shared_ptr<Window>> Window::windows() {
    std::vector<std::shared_ptr<Window>> result;
    for (const auto& w : shown().windows) {
        if (auto window = w.lock(); window && !window->hidden) result.push_back(window);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel < b->windowLevel; });
    return result;
}

std::shared_ptr<Window> Window::keyWindow() { return shown().key.lock(); }

}  // namespace tovik::kit::ui
