/*
 * Keeps a stack of screens as child controllers and shows the last one under a navigation bar. The
 * push, pop and set methods each work out a new stack and pass it to changeStack(), which alone
 * replaces children_, tells the screens of their moves, renews the bar's items and runs the
 * transition. When nothing visible changes, layoutContent() puts the views in place directly
 * instead. Rotation and appearance go to the top screen only.
 */
#include "kit/ui/NavigationController.h"

#include <algorithm>
#include <cassert>

#include "kit/graphics/Screen.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/Animation.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {

using Kind = TransitionRecord::Kind;

namespace {
bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const std::shared_ptr<ViewController>& c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}
}  // namespace

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    const auto& stack = viewControllers();
    return stack.empty() ? nullptr : stack.back();
}

bool NavigationController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
    const auto top = topViewController();
    // The top screen decides; an empty stack falls back to the base class's answer.
    return top ? top->shouldAutorotateToInterfaceOrientation(orientation)
               : ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

void NavigationController::willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) {
    if (const auto top = topViewController()) top->willRotateToInterfaceOrientation(orientation, duration);
}

void NavigationController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation,
                                                                     double duration) {
    if (const auto top = topViewController()) top->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void NavigationController::didRotateFromInterfaceOrientation(InterfaceOrientation from) {
    if (const auto top = topViewController()) top->didRotateFromInterfaceOrientation(from);
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    // A presented screen covers the stack, so it wins over the top one.
    if (auto presented = presentedViewController()) return presented;
    return top;
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    // A screen can stand in the stack only once, so pushing one already there does nothing.
    if (controller == nullptr || contains(viewControllers(), controller)) return;
    auto stack = viewControllers();
    stack.push_back(controller);
    changeStack(std::move(stack), Kind::Push, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    auto stack = viewControllers();
    // The root screen stays: with one screen or none, nothing is popped and the result is nullptr.
    if (stack.size() <= 1) return nullptr;
    auto popped = stack.back();
    stack.pop_back();
    changeStack(std::move(stack), Kind::Pop, animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (viewControllers().empty()) return {};
    return popToViewController(viewControllers().front(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
    auto stack = viewControllers();
    auto found = std::find(stack.begin(), stack.end(), controller);
    if (found == stack.end()) return {};
    // The result runs from the top downwards: with A, B, C and D, popping to B returns D, then C.
    // If the controller is already on top the result is empty and the stack is left alone.
    std::vector<std::shared_ptr<ViewController>> popped(found + 1, stack.end());
    std::reverse(popped.begin(), popped.end());
    stack.erase(found + 1, stack.end());
    if (!popped.empty()) changeStack(std::move(stack), Kind::Pop, animated);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
    std::vector<std::shared_ptr<ViewController>> stack;
    for (auto& c : controllers) {
        // Nulls are dropped, and of a repeated screen the first place counts.
        if (c != nullptr && !contains(stack, c)) stack.push_back(std::move(c));
    }
    // The direction follows the new top: from A, B, C to A, B it is a pop, since B was already in
    // the stack, while A, D is a push.
    bool backwards = !stack.empty() && contains(viewControllers(), stack.back());
    changeStack(std::move(stack), backwards ? Kind::Pop : Kind::Push, animated);
}

void NavigationController::changeStack(std::vector<std::shared_ptr<ViewController>> stack, Kind kind,
                                       bool animated) {
    assert(RunLoop::isMainThread());
    // This comes before the old top and the two lists are read, so that ending a running
    // transition cannot change the stack's views halfway through this change.
    transition_.finishNow();
    // Needs the controller to be owned by a shared_ptr already.
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    auto old = topViewController();
    std::vector<std::shared_ptr<ViewController>> leaving, arriving;
    for (const auto& c : viewControllers()) {
        if (!contains(stack, c)) leaving.push_back(c);
    }
    for (const auto& c : stack) {
        if (!contains(viewControllers(), c)) arriving.push_back(c);
    }
    // The will-move calls come while the old parents and the old stack still stand; only then are
    // the parents and children_ switched. The matching did-move calls wait in finishMoves.
    for (const auto& c : leaving) c->willMoveToParentViewController(nullptr);
    for (const auto& c : arriving) {
        // A screen has one parent, so an arriving one leaves its former container first.
        if (c->parentViewController() != nullptr) c->removeFromParentViewController();
        c->willMoveToParentViewController(self);
    }
    for (const auto& c : leaving) c->setParent(nullptr);
    for (const auto& c : arriving) c->setParent(self);
    children_ = std::move(stack);

    std::vector<std::shared_ptr<NavigationItem>> items;
    for (const auto& c : viewControllers()) {
        c->navigationItem()->screen = c;
        items.push_back(c->navigationItem());
    }
    navigationBar_->setItems(std::move(items));
    // The controller holds the bar and the bar holds this callback, so a strong pointer to the
    // controller would keep both alive.
    std::weak_ptr<NavigationController> weakSelf = self;
    navigationBar_->onBack = [weakSelf] {
        if (auto navigation = weakSelf.lock()) navigation->popViewControllerAnimated(true);
    };
    if (auto tabs = tabBarController()) tabs->updateTabBar();

    auto top = topViewController();
    bool visible = appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
    bool topChanged = top != old;
    if (topChanged) TransitionLog::record({kind, old, top, animated});
    // The lists are copied into the callback, which keeps popped screens alive until they have
    // been told, even if the caller drops them at once.
    auto finishMoves = [leaving, arriving, weakSelf] {
        auto navigation = weakSelf.lock();
        for (const auto& c : leaving) c->didMoveToParentViewController(nullptr);
        for (const auto& c : arriving) c->didMoveToParentViewController(navigation);
    };
    // No transition is needed when the top stays the same, as when screens below it change, or
    // when the stack is not on show. The moves are then finished at once, and the delegate hears
    // nothing of the change.
    if (!topChanged || !visible || !isViewLoaded()) {
        if (isViewLoaded()) layoutContent();
        finishMoves();
        return;
    }
    // The new screen's view is made before anything is told.
    top->view();
    if (old) old->beginAppearanceTransition(false, animated);
    top->beginAppearanceTransition(true, animated);
    if (auto listener = delegate.lock()) listener->willShowViewController(*this, top, animated);
    placeTopView(*top);
    // The navigation bar is the last subview, so this index puts the screen's view just beneath
    // it, and the bar stays in front.
    view_->insertSubview(top->view(), view_->subviews().size() - 1);
    std::weak_ptr<ViewController> weakOld = old, weakTop = top;
    // With view animations off an animated change ends at once, as the platform's does.
    const bool moving = animated && Animation::areAnimationsEnabled();
    transition_.begin(moving ? kTransitionSeconds : 0, [weakSelf, weakOld, weakTop, animated, finishMoves] {
        auto navigation = weakSelf.lock();
        auto shown = weakTop.lock();
        // The callback holds these weakly, so it may run after either is gone, and then has
        // nothing left to finish.
        if (navigation == nullptr || shown == nullptr) return;
        if (auto gone = weakOld.lock()) {
            gone->endAppearanceTransition();
            // The old view stays in place during the transition and goes only now, unless its
            // screen has become the top one again.
            if (gone != navigation->topViewController() && gone->isViewLoaded()) gone->view()->removeFromSuperview();
        }
        shown->endAppearanceTransition();
        finishMoves();
        if (auto listener = navigation->delegate.lock()) listener->didShowViewController(*navigation, shown, animated);
    });
}

// The top screen's view fills the room under the bar, and keeps filling it when a
// container sizes this stack's view after the screen was placed (a tab's room above
// its bar).
void NavigationController::placeTopView(ViewController& top) {
    // The flags are added to those the screen set for itself, not put in their place.
    top.view()->autoresizingMask |= AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    top.view()->setFrame(contentFrame());
}

Rect NavigationController::contentFrame() const {
    Rect bounds = view_->bounds();
    // With the bar hidden the screen starts at the very top, status bar included; otherwise it
    // starts below both bars.
    double top = navigationBar_->hidden ? 0 : Window::kStatusBarHeight + NavigationBar::kHeight;
    return {0, top, bounds.width(), std::max(0.0, bounds.height() - top)};
}

// The top screen's view fills the room under the bar; no other screen's view stays.
void NavigationController::layoutContent() {
    auto top = topViewController();
    // A copy, because removing a view changes the list being walked.
    std::vector<std::shared_ptr<View>> subviews = view_->subviews();
    for (const auto& v : subviews) {
        auto owner = v->viewController();
        // Views that belong to no controller are left alone.
        if (owner != nullptr && owner != top) v->removeFromSuperview();
    }
    navigationBar_->setFrame({0, Window::kStatusBarHeight, view_->bounds().width(), NavigationBar::kHeight});
    if (top == nullptr) return;
    placeTopView(*top);
    // Inserted only if not there yet, below the last subview, which is the bar.
    if (top->view()->superview() != view_) view_->insertSubview(top->view(), view_->subviews().size() - 1);
}

void NavigationController::loadView() {
    view_ = std::make_shared<View>();
    view_->setFrame(Screen::bounds());
    // The bar goes in first, since layoutContent() inserts the screen's view relative to it.
    view_->addSubview(navigationBar_);
    layoutContent();
}

// Takes effect at once, whatever the second argument. Before the view is loaded only the flag is
// kept, and loadView() lays out by it.
void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    navigationBar_->hidden = hidden;
    if (isViewLoaded()) layoutContent();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const {
    auto top = topViewController();
    if (top == nullptr) return {};
    // Screens further down are not on show, so only the top one takes part in appearance changes.
    return {top};
}

}  // namespace tovik::kit::ui
