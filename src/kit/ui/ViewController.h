#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/NavigationItem.h"
#include "kit/ui/StatusBar.h"
#include "kit/ui/TabBarItem.h"
#include "kit/ui/Transition.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

class NavigationController;
class TabBarController;

// A screen: its view is made on first use (loadView, then viewDidLoad). Main thread only.
//
// Appearance calls come in the platform's order: viewWillAppear / viewWillDisappear
// when a change begins, viewDidAppear / viewDidDisappear when it ends (at once, or
// after the animation's time on kit::Clock), a parent's before its children's. A
// screen appears when its view enters a window (containers tell the screens they
// show themselves) and disappears when it leaves.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };
    // FullScreen covers the presenter, which disappears; OverFullScreen leaves it showing.
    enum class ModalPresentationStyle { FullScreen, OverFullScreen };
    using Completion = std::function<void()>;

    static constexpr double kModalTransitionSeconds = 0.3;

    virtual ~ViewController() = default;

    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    AppearanceState appearanceState() const { return appearanceState_; }
    // Whether the screen shows now (appeared, not on its way out).
    bool isVisible() const { return appearanceState_ == AppearanceState::Appeared; }

    // Containment.
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    // Calls the child's willMoveToParentViewController(this); the caller adds its view
    // and then calls didMoveToParentViewController(this) on it.
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    // The caller calls willMoveToParentViewController(nullptr) first; this calls
    // didMoveToParentViewController(nullptr).
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<ViewController>&) {}
    virtual void didMoveToParentViewController(const std::shared_ptr<ViewController>&) {}

    // The nearest container of that kind above this screen.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Modal presentation, from the outermost container of this screen: refused (with
    // a warning, no completion) while it presents another or while it is not in a window.
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               Completion completion = {});
    // Dismisses what this screen presents, or else this screen itself, with all that
    // is presented above it. The completion runs when it is gone (at once when
    // nothing is presented).
    void dismissViewControllerAnimated(bool animated, Completion completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;

    std::string title;
    const std::shared_ptr<NavigationItem>& navigationItem() const { return navigationItem_; }
    const std::shared_ptr<TabBarItem>& tabBarItem() const { return tabBarItem_; }
    // The tab bar hides while this screen is in the selected tab's stack.
    bool hidesBottomBarWhenPushed = false;

    // For containers: tells the screen a change begins (will-calls) or ends (did-calls).
    // A begin that finds the screen already there or on its way does nothing; so
    // does an end without a begin.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    // Called by View when a tree enters or leaves a window: the screens of its views
    // that no container tells appear or disappear at once (appearing only where the
    // screen around them shows).
    static void viewMovedWindow(View& view, bool inWindow);

    // Turning the interface: the window asks its root screen whether it turns to an
    // orientation and, when it does, tells it before the turn, as it animates and after
    // it; containers answer and forward for the screens they show. A screen keeps to
    // portrait unless it says otherwise.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
        return orientation == InterfaceOrientation::Portrait;
    }
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation /*from*/) {}

protected:
    virtual void loadView() { view_ = std::make_shared<View>(); }
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    // The children whose appearance follows this screen's: by default those whose
    // views are inside its view.
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;
    std::shared_ptr<View> view_;

private:
    friend class NavigationController;
    friend class TabBarController;
    void setParent(const std::shared_ptr<ViewController>& parent) { parent_ = parent; }
    std::shared_ptr<ViewController> outermost();
    // Makes the view at once, for a screen that is not owned by a shared_ptr too.
    void loadViewIfNeeded();

    AppearanceState appearanceState_ = AppearanceState::Disappeared;
    bool transitionAnimated_ = false;
    // The children told of the change under way, to be told of its end.
    std::vector<std::shared_ptr<ViewController>> forwarded_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    Transition modalTransition_;
    std::shared_ptr<NavigationItem> navigationItem_ = std::make_shared<NavigationItem>();
    std::shared_ptr<TabBarItem> tabBarItem_ = std::make_shared<TabBarItem>();
};

}  // namespace tovik::kit::ui
