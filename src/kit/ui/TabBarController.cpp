/*
 * Keeps a list of child controllers and shows the view of the one at selectedIndex_. A tap runs
 * from the bar's onSelect through pickedByPerson(), which asks the delegate, to
 * setSelectedIndex(); selection by code enters there directly and skips the delegate.
 * updateTabBar() comes last, because it reads the new selection and may lay the content out once
 * more.
 */
#include "kit/ui/TabBarController.h"

#include <algorithm>
#include <cassert>

#include "kit/graphics/Screen.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TransitionLog.h"

namespace tovik::kit::ui {

TabBarController::TabBarController() : tabBar_(std::make_shared<TabBar>()) {}

// The controller must already be held by a shared_ptr, since shared_from_this() supplies the
// children's parent and the tap handler.
void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    assert(RunLoop::isMainThread());
    auto self = std::static_pointer_cast<TabBarController>(shared_from_this());
    // This controller owns the bar, so a strong reference in the bar's handler would keep both
    // alive for good.
    std::weak_ptr<TabBarController> weakSelf = self;
    tabBar_->onSelect = [weakSelf](size_t index) {
        if (auto tabs = weakSelf.lock()) tabs->pickedByPerson(index);
    };
    // Taken before the list changes: the same index may mean another controller afterwards, so the
    // test below compares controllers, not indexes.
    auto oldSelected = selectedViewController();
    std::vector<std::shared_ptr<ViewController>> tabs;
    for (auto& c : controllers) {
        // Nulls are dropped and a repeated controller keeps its first place: [a, null, b, a]
        // becomes [a, b].
        if (c != nullptr && std::find(tabs.begin(), tabs.end(), c) == tabs.end()) tabs.push_back(std::move(c));
    }
    for (const auto& c : viewControllers()) {
        if (std::find(tabs.begin(), tabs.end(), c) == tabs.end()) c->setParent(nullptr);
    }
    for (const auto& c : tabs) {
        if (c->parentViewController().get() != this) {
            if (c->parentViewController() != nullptr) c->removeFromParentViewController();
            c->setParent(self);
        }
    }
    children_ = std::move(tabs);
    // With index 2 selected, three new tabs keep it and two send it back to 0.
    if (selectedIndex_ >= children_.size()) selectedIndex_ = 0;
    tabBar_->items.clear();
    for (const auto& c : children_) tabBar_->items.push_back(c->tabBarItem());

    auto selected = selectedViewController();
    bool visible = appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
    if (visible && selected != oldSelected) {
        if (oldSelected) oldSelected->beginAppearanceTransition(false, false);
        if (selected) selected->beginAppearanceTransition(true, false);
        layoutContent();
        if (oldSelected) oldSelected->endAppearanceTransition();
        if (selected) selected->endAppearanceTransition();
    } else if (isViewLoaded()) {
        layoutContent();
    }
    updateTabBar();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    return selectedIndex_ < children_.size() ? children_[selectedIndex_] : nullptr;
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
    auto found = std::find(children_.begin(), children_.end(), controller);
    if (found != children_.end()) setSelectedIndex(static_cast<size_t>(found - children_.begin()));
}

void TabBarController::setSelectedIndex(size_t index) {
    assert(RunLoop::isMainThread());
    if (index >= children_.size() || index == selectedIndex_) return;
    auto old = selectedViewController();
    selectedIndex_ = index;
    auto selected = selectedViewController();
    TransitionLog::record({TransitionRecord::Kind::TabSwitch, old, selected, false});
    bool visible = appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
    if (visible) {
        // Called to have the new screen's view loaded before either transition begins.
        selected->view();
        if (old) old->beginAppearanceTransition(false, false);
        selected->beginAppearanceTransition(true, false);
    }
    // Before the view is loaded only the index changes; loadView() lays out the chosen tab later.
    if (isViewLoaded()) layoutContent();
    if (visible) {
        if (old) old->endAppearanceTransition();
        selected->endAppearanceTransition();
    }
    updateTabBar();
}

void TabBarController::pickedByPerson(size_t index) {
    auto picked = children_[index];
    // The locked pointer keeps the delegate alive through both calls, whatever the selection sets
    // off.
    auto listener = delegate.lock();
    if (listener && !listener->shouldSelectViewController(*this, picked)) return;
    if (index == selectedIndex_) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(picked))
            navigation->popToRootViewControllerAnimated(true);
    } else {
        setSelectedIndex(index);
    }
    // Also told when the tab was already selected.
    if (listener) listener->didSelectViewController(*this, picked);
}

void TabBarController::updateTabBar() {
    tabBar_->selectedIndex = children_.empty() ? std::nullopt : std::optional<size_t>(selectedIndex_);
    bool hide = false;
    if (auto navigation = std::dynamic_pointer_cast<NavigationController>(selectedViewController())) {
        const auto& stack = navigation->viewControllers();
        // A screen anywhere in the stack hides the bar, so one pushed on top of it does not bring
        // the bar back.
        hide = std::any_of(stack.begin(), stack.end(), [](const auto& c) { return c->hidesBottomBarWhenPushed; });
    }
    if (hide != tabBar_->hidden) {
        tabBar_->hidden = hide;
        if (isViewLoaded()) layoutContent();
    }
}

// The selected screen's view fills the room above the bar (all of it when the bar
// hides); no other tab's view stays.
void TabBarController::layoutContent() {
    auto selected = selectedViewController();
    // A copy, because removing a view changes the list being walked.
    std::vector<std::shared_ptr<View>> subviews = view_->subviews();
    for (const auto& v : subviews) {
        auto owner = v->viewController();
        if (owner != nullptr && owner != selected) v->removeFromSuperview();
    }
    Rect bounds = view_->bounds();
    tabBar_->setFrame({0, bounds.height() - TabBar::kHeight, bounds.width(), TabBar::kHeight});
    if (selected == nullptr) return;
    double room = tabBar_->hidden ? bounds.height() : bounds.height() - TabBar::kHeight;
    // Bounds 480 high leave 431 above the bar of 49; bounds lower than the bar give 0, not a
    // negative height.
    selected->view()->setFrame({0, 0, bounds.width(), std::max(0.0, room)});
    // Index 0 puts the screen's view behind the tab bar.
    if (selected->view()->superview() != view_) view_->insertSubview(selected->view(), 0);
}

void TabBarController::loadView() {
    view_ = std::make_shared<View>();
    view_->setFrame(Screen::bounds());
    view_->addSubview(tabBar_);
    layoutContent();
}

// Names the selected tab alone, as no other tab's view is in the hierarchy.
std::vector<std::shared_ptr<ViewController>> TabBarController::childrenForAppearance() const {
    auto selected = selectedViewController();
    if (selected == nullptr) return {};
    return {selected};
}

}  // namespace tovik::kit::ui
