#include "kit/ui/ViewController.h"

#include <cassert>

#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TransitionLog.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {

using State = ViewController::AppearanceState;

std::shared_ptr<View> ViewController::view() {
    loadViewIfNeeded();
    return view_;
}

void ViewController::loadViewIfNeeded() {
    assert(RunLoop::isMainThread());
    if (view_ != nullptr) return;
    loadView();
    if (view_ == nullptr) view_ = std::make_shared<View>();
    view_->viewController_ = weak_from_this();
    viewDidLoad();
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    if (child == nullptr || child.get() == this || child->parentViewController().get() == this) return;
    if (child->parentViewController() != nullptr) child->removeFromParentViewController();
    auto self = shared_from_this();
    child->willMoveToParentViewController(self);
    children_.push_back(child);
    child->parent_ = self;
}

void ViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (parent == nullptr) return;
    auto self = shared_from_this();
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = parent_.lock(); p != nullptr; p = p->parent_.lock()) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(p)) return navigation;
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parent_.lock(); p != nullptr; p = p->parent_.lock()) {
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(p)) return tabs;
    }
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::outermost() {
    auto top = shared_from_this();
    while (auto parent = top->parentViewController()) top = parent;
    return top;
}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const {
    std::vector<std::shared_ptr<ViewController>> shown;
    for (const auto& child : children_) {
        if (child->isViewLoaded() && view_ != nullptr && child->view_->isDescendantOfView(view_.get()))
            shown.push_back(child);
    }
    return shown;
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    assert(RunLoop::isMainThread());
    if (isAppearing) {
        if (appearanceState_ == State::Appeared || appearanceState_ == State::Appearing) return;
        loadViewIfNeeded();
        appearanceState_ = State::Appearing;
        transitionAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearanceState_ == State::Disappeared || appearanceState_ == State::Disappearing) return;
        appearanceState_ = State::Disappearing;
        transitionAnimated_ = animated;
        viewWillDisappear(animated);
    }
    forwarded_ = childrenForAppearance();
    for (const auto& child : forwarded_) child->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition() {
    if (appearanceState_ == State::Appearing) {
        appearanceState_ = State::Appeared;
        viewDidAppear(transitionAnimated_);
    } else if (appearanceState_ == State::Disappearing) {
        appearanceState_ = State::Disappeared;
        viewDidDisappear(transitionAnimated_);
    } else {
        return;
    }
    std::vector<std::shared_ptr<ViewController>> told = std::move(forwarded_);
    forwarded_.clear();
    for (const auto& child : told) child->endAppearanceTransition();
}

namespace {

// The screen of the nearest view around this one that belongs to a screen.
std::shared_ptr<ViewController> enclosingScreen(const View& view);

void collectMoved(View& view, bool inWindow, std::vector<std::shared_ptr<ViewController>>& moved) {
    std::shared_ptr<ViewController> screen = view.viewController();
    if (screen != nullptr) {
        if (inWindow && screen->appearanceState() == State::Disappeared) {
            auto around = enclosingScreen(view);
            // A screen inside one that does not show stays out of sight, and so does
            // all it contains.
            if (around != nullptr && !(around->appearanceState() == State::Appeared ||
                                       around->appearanceState() == State::Appearing))
                return;
            screen->beginAppearanceTransition(true, false);
            moved.push_back(screen);
        } else if (!inWindow && screen->appearanceState() == State::Appeared) {
            screen->beginAppearanceTransition(false, false);
            moved.push_back(screen);
        }
    }
    std::vector<std::shared_ptr<View>> subviews = view.subviews();
    for (const auto& subview : subviews) collectMoved(*subview, inWindow, moved);
}

std::shared_ptr<ViewController> enclosingScreen(const View& view) {
    for (auto v = view.superview(); v != nullptr; v = v->superview()) {
        if (auto screen = v->viewController()) return screen;
    }
    return nullptr;
}

}  // namespace

void ViewController::viewMovedWindow(View& view, bool inWindow) {
    std::vector<std::shared_ptr<ViewController>> moved;
    collectMoved(view, inWindow, moved);
    for (const auto& screen : moved) screen->endAppearanceTransition();
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           Completion completion) {
    assert(RunLoop::isMainThread());
    if (controller == nullptr || controller.get() == this) return;
    auto presenter = outermost();
    std::shared_ptr<Window> window = presenter->isViewLoaded() ? presenter->view_->window() : nullptr;
    if (presenter->presented_ != nullptr || window == nullptr || controller->presentingViewController() != nullptr) {
        TLOG_WARN("[UI] presentViewController refused: the presenter {} or the screen is busy",
                  window == nullptr ? "is not in a window" : "presents already");
        return;
    }
    presenter->modalTransition_.finishNow();
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    TransitionLog::record({TransitionRecord::Kind::Present, presenter, controller, animated});
    bool covers = controller->modalPresentationStyle == ModalPresentationStyle::FullScreen;
    controller->view();
    if (covers) presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    controller->view_->setFrame(window->bounds());
    window->addSubview(controller->view_);
    // Held weakly: the presenter holds this change.
    std::weak_ptr<ViewController> weakPresenter = presenter, weakController = controller;
    presenter->modalTransition_.begin(
        animated ? kModalTransitionSeconds : 0,
        [weakPresenter, weakController, covers, completion = std::move(completion)] {
            if (auto shown = weakController.lock()) shown->endAppearanceTransition();
            if (auto covered = weakPresenter.lock(); covered && covers) covered->endAppearanceTransition();
            if (completion) completion();
        });
}

void ViewController::dismissViewControllerAnimated(bool animated, Completion completion) {
    assert(RunLoop::isMainThread());
    auto self = outermost();
    auto presenter = self->presented_ != nullptr ? self : self->presentingViewController();
    if (presenter == nullptr) {
        if (completion) completion();
        return;
    }
    presenter->modalTransition_.finishNow();
    // A dismissal still under way has just ended: nothing is left to take away.
    if (presenter->presented_ == nullptr) {
        if (completion) completion();
        return;
    }
    std::vector<std::shared_ptr<ViewController>> gone;
    for (auto p = presenter->presented_; p != nullptr; p = p->presented_) gone.push_back(p);
    std::vector<std::weak_ptr<ViewController>> weakGone(gone.begin(), gone.end());
    std::weak_ptr<ViewController> weakPresenter = presenter;
    TransitionLog::record({TransitionRecord::Kind::Dismiss, gone.back(), presenter, animated});
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) (*it)->beginAppearanceTransition(false, animated);
    bool returns = presenter->appearanceState() == State::Disappeared;
    if (returns) presenter->beginAppearanceTransition(true, animated);
    presenter->modalTransition_.begin(
        animated ? kModalTransitionSeconds : 0, [weakPresenter, weakGone, returns, completion = std::move(completion)] {
            auto uncovered = weakPresenter.lock();
            if (uncovered == nullptr) return;
            // Kept until the end: unlinking them below lets them go.
            std::vector<std::shared_ptr<ViewController>> leaving;
            for (auto it = weakGone.rbegin(); it != weakGone.rend(); ++it) {
                auto screen = it->lock();
                if (screen == nullptr) continue;
                leaving.push_back(screen);
                screen->endAppearanceTransition();
                screen->view_->removeFromSuperview();
                screen->presented_ = nullptr;
                screen->presenting_.reset();
            }
            uncovered->presented_ = nullptr;
            if (returns) uncovered->endAppearanceTransition();
            if (completion) completion();
        });
}

}  // namespace tovik::kit::ui
