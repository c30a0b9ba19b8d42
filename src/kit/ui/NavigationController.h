#pragma once

#include <memory>
#include <vector>

#include "kit/ui/NavigationBar.h"
#include "kit/ui/TransitionLog.h"
#include "kit/ui/ViewController.h"

namespace tovik::kit::ui {

class NavigationController;

// Told as a navigation stack shows a new top screen (its will- and did-calls).
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController&, const std::shared_ptr<ViewController>&, bool) {}
    virtual void didShowViewController(NavigationController&, const std::shared_ptr<ViewController>&, bool) {}
};

// A stack of screens under a navigation bar; the top one shows. A change of the top
// screen while another is under way ends that one first. Main thread only.
class NavigationController : public ViewController {
public:
    static constexpr double kTransitionSeconds = 0.35;

    NavigationController() : navigationBar_(std::make_shared<NavigationBar>()) {}

    // A screen already in the stack is not pushed again. A stack may guard its pushes.
    virtual void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated = false);
    // The screen taken off, or nullptr when only the root is left.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    // The screens taken off, top first.
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    // Empty when the screen is not in the stack.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller,
                                                                     bool animated);
    // A new stack; counts as a push when its top is new, as a pop when it was below.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return childViewControllers(); }
    std::shared_ptr<ViewController> topViewController() const;
    // The top screen decides whether the stack turns, and hears of the turn.
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const override;
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(InterfaceOrientation from) override;
    // The top screen, or what is presented over it.
    std::shared_ptr<ViewController> visibleViewController() const;
    bool isTransitioning() const { return transition_.isRunning(); }

    const std::shared_ptr<NavigationBar>& navigationBar() const { return navigationBar_; }
    bool isNavigationBarHidden() const { return navigationBar_->hidden; }
    void setNavigationBarHidden(bool hidden, bool animated);

    std::weak_ptr<NavigationControllerDelegate> delegate;

protected:
    void loadView() override;
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;

private:
    void changeStack(std::vector<std::shared_ptr<ViewController>> stack, TransitionRecord::Kind kind, bool animated);
    void layoutContent();
    Rect contentFrame() const;
    void placeTopView(ViewController& top);

    std::shared_ptr<NavigationBar> navigationBar_;
    Transition transition_;
};

}  // namespace tovik::kit::ui
