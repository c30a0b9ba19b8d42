/*
 * Holds a root controller in front of a left and a right panel and reveals a panel by moving the
 * root sideways. A drag on the root, the menu button or a caller ends in one of the show methods,
 * which animate the root's x and settle the flags in menuFlags_. Those flags, showingRoot_ and the
 * enabled state of the recognisers decide what the next gesture may do. viewDidLoad has to run
 * before any slide, because it sets the menu widths and makes tap_ and myPan_. createViews later
 * swaps the placeholder root for the real screens.
 */
#include "ui/common/Slydeck.h"

#include <algorithm>
#include <cmath>

#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "hub/ScreenNameTable.h"
#include "hub/Recents.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/Animation.h"
#include "kit/ui/ApplicationState.h"
#include "kit/ui/MapView.h"
#include "kit/ui/Slider.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableViewCell.h"
#include "ptt/BlueToothLE.h"
#include "ptt/PTTController.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/RootScreenChoice.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/RecentsSlideViewController.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {

using kit::Point;
using kit::Rect;

namespace {

// The animation options of the slides: layout subviews, begin from the current
// state, and the curve.
constexpr unsigned kOpenLeftOptions = 0x20005;
constexpr unsigned kOpenRightOptions = 0x1;
constexpr unsigned kReturnOptions = 0x10001;

// The camera screen's visible-screen code: no touch reaches the recognisers there.
constexpr int kCameraScreen = 48;
constexpr int kTalkScreen = ScreenNameTable::kTalkScreen;

Rect withX(Rect frame, double x) { return {x, frame.y(), frame.width(), frame.height()}; }

// The right and bottom edges are outside: a rect at x 0 with width 10 holds x = 0 but not x = 10,
// so two touching areas never share a point.
bool contains(Rect rect, Point p) {
    return p.x >= rect.x() && p.x < rect.x() + rect.width() && p.y >= rect.y() && p.y < rect.y() + rect.height();
}

bool isTableViewCell(const std::shared_ptr<kit::ui::View>& view) {
    // A null view gives false, so callers can pass a missing superview.
    return std::dynamic_pointer_cast<kit::ui::TableViewCell>(view) != nullptr;
}

// A drag on a map moves the map, as one on a slider moves the slider.
bool onAMap(std::shared_ptr<kit::ui::View> view) {
    // The touch may land on a view inside the map, so the whole chain of superviews is searched.
    for (; view; view = view->superview())
        if (std::dynamic_pointer_cast<kit::ui::MapView>(view)) return true;
    return false;
}

}  // namespace

std::shared_ptr<Slydeck> Slydeck::initWithRootViewController(const std::shared_ptr<kit::ui::ViewController>& root) {
    // The child is added here and not in the constructor, since the parent link needs a shared
    // pointer that already owns the container.
    std::shared_ptr<Slydeck> container(new Slydeck(root));
    container->rootShield_ = std::make_shared<kit::ui::View>();
    container->rootShield_->backgroundColor = kit::Color::clearColor();
    if (root) {
        container->rootShield_->setFrame(root->view()->frame());
        container->addChildViewController(root);
        root->didMoveToParentViewController(container);
    }
    return container;
}

std::shared_ptr<Slydeck> Slydeck::withEmptyRoot() {
    auto container =
        initWithRootViewController(SafeNavigationController::initWithRootViewController(std::make_shared<EmptyViewController>()));
    container->setLeftViewController(std::make_shared<LeftNavigationViewController>());
    return container;
}

// Works only while a shared pointer owns the container, so it must not be called from the
// constructor or the destructor.
std::shared_ptr<Slydeck> Slydeck::self() { return std::static_pointer_cast<Slydeck>(shared_from_this()); }

std::shared_ptr<kit::ui::NavigationController> Slydeck::rootViewController() const {
    // Null also when a root is set that is no navigation controller, such as a tab bar controller.
    return std::dynamic_pointer_cast<kit::ui::NavigationController>(rootViewController_);
}

std::shared_ptr<kit::ui::View> Slydeck::rootView() const {
    return rootViewController_ ? rootViewController_->view() : nullptr;
}

void Slydeck::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
}

void Slydeck::viewDidLoad() {
    kit::ui::ViewController::viewDidLoad();
    // With a screen of 320 and a strip of 50, for example, the displayed width is 270 and the left
    // limit -270: the two x positions at which an opened root rests.
    kMenuFullWidth_ = kit::Screen::bounds().width();
    kMenuDisplayedWidth_ = kMenuFullWidth_ - kRootStripWidth;
    kMenuLeftLimit_ = -kMenuDisplayedWidth_;
    {
        std::lock_guard lock(ignoreLock_);
        // Areas added before the view loads are dropped here, so screens should register theirs
        // afterwards.
        arrayIgnoreArea_.clear();
    }
    blueToothLeIcon_ = std::make_shared<kit::ui::ImageView>();
    blueToothLeIcon_->setFrame({33, 24, 16, 16});
    blueToothLeIcon_->contentMode = kit::ui::ContentMode::ScaleAspectFit;
    blueToothLeIcon_->image = ThemeSettings::imageNamed("TovikButton.png");
    // The recognisers belong to the container and keep their actions, so the actions hold it
    // weakly; a strong pointer would keep the container alive for good.
    std::weak_ptr<Slydeck> weakSelf = self();
    if (!tap_) {
        tap_ = std::make_shared<kit::ui::TapGestureRecognizer>();
        tap_->delegate = weakSelf;
        tap_->addTarget([weakSelf](kit::ui::GestureRecognizer&) {
            if (auto container = weakSelf.lock()) container->showRootController(true);
        });
        view()->addGestureRecognizer(tap_);
        // Off while the root covers everything. The completions of showLeftController and
        // showRightController turn it on, and showRootController turns it off again.
        tap_->enabled = false;
    }
    if (!myPan_) {
        myPan_ = std::make_shared<kit::ui::PanGestureRecognizer>();
        myPan_->delegate = weakSelf;
        myPan_->addTarget([weakSelf](kit::ui::GestureRecognizer&) {
            if (auto container = weakSelf.lock()) container->myPan();
        });
        view()->addGestureRecognizer(myPan_);
    }
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    // The placeholder shows until createViews puts the real root in.
    if (rootViewController_) setRootViewController(rootViewController_);
}

void Slydeck::viewWillAppear(bool animated) {
    kit::ui::ViewController::viewWillAppear(animated);
    // Black under the status bar.
    auto statusBar = std::make_shared<kit::ui::View>();
    statusBar->setFrame({0, 0, view()->bounds().width(), kit::ui::Window::kStatusBarHeight});
    statusBar->backgroundColor = kit::Color::blackColor();
    view()->addSubview(statusBar);
    createViews();
}

// ---- The root screens ---------------------------------------------------------------------

void Slydeck::createViews() {
    // viewWillAppear calls this on every appearance, so without the app's flag the screens already
    // built stay as they are.
    if (!TovikAppDelegate::sharedInstance().creatingRoot()) {
        TLOG_DEBUG("[SLDK] Not creating views");
        return;
    }
    // The panels go in before the root: replacePanel raises kLeftSet, and resetNavButtons, run
    // when the root is installed, needs that flag to give the new root its menu button.
    setRightViewController(std::make_shared<RecentsSlideViewController>());
    setLeftViewController(std::make_shared<LeftNavigationViewController>());
    setRootViewController(createRootController());
    showRootController(false);
    // The menu picks its default screen as its view loads. Loaded here, that pick meets the root
    // just built (keeping a talk screen on top of it) instead of ending the drag that first reveals it.
    leftViewController_->view();
    std::weak_ptr<Slydeck> weakSelf = self();
    kit::DispatchQueue::main()->after(kDelayedAlertsSeconds, [weakSelf] {
        if (auto container = weakSelf.lock()) container->checkAlerts();
    });
}

std::shared_ptr<SafeNavigationController> Slydeck::createRootController() {
    auto& app = TovikAppDelegate::sharedInstance();
    const int last = app.lastActiveScreen();
    if (last != ChannelViewController::kScreenCode && last != ContactsViewController::kScreenCode &&
        last != RecentsViewController::kScreenCode)
        Recents::loadRecents();
    const auto chosen = makeRootScreen(defaultRootScreen(last));
    auto stack = SafeNavigationController::initWithRootViewController(chosen);
    if (app.shouldLoadTalkScreenAfterReloadViews()) {
        // Without an active contact there is nobody to talk to: the list alone.
        if (const auto contact = Tovik::getClient()->activeContact()) {
            auto talk = TalkViewController::initWithContact(contact);
            talk->setDelegate(chosen);
            // Both are set at once and without animation, so the talk screen is on top from the
            // start and the list lies under it for going back.
            stack->setViewControllers({chosen, talk}, false);
        }
    }
    // Loads the list's view now, even when the talk screen covers it and nothing else would ask
    // for it yet.
    chosen->view();
    return stack;
}

void Slydeck::checkAlerts() {
    auto& app = TovikAppDelegate::sharedInstance();
    // Cleared first, so that from here on another appearance of the container no longer rebuilds
    // the screens.
    app.setCreatingRoot(false);
    app.checkForDelayedAlerts();
}

// ---- Installing controllers -------------------------------------------------------------

void Slydeck::setRootViewController(const std::shared_ptr<kit::ui::ViewController>& controller) {
    auto navigation = std::dynamic_pointer_cast<kit::ui::NavigationController>(controller);
    TLOG_DEBUG("[SLDK] setRootViewController {} :: {}", controller ? controller->title : "nil",
               navigation && navigation->topViewController() ? navigation->topViewController()->title : "VC");
    auto previous = rootViewController_;
    rootViewController_ = controller;
    if (controller) {
        controller->view()->setFrame(view()->bounds());
        view()->addSubview(controller->view());
        // The recogniser sits on the root's view, not on the container's, so it has to move with
        // the root. Without the removal, a root that is passed again would end up with two of
        // them.
        if (pan_ && pan_->view()) pan_->view()->removeGestureRecognizer(pan_);
        pan_ = std::make_shared<kit::ui::PanGestureRecognizer>();
        pan_->delegate = self();
        std::weak_ptr<Slydeck> weakSelf = self();
        pan_->addTarget([weakSelf](kit::ui::GestureRecognizer& recognizer) {
            if (auto container = weakSelf.lock()) container->pan(static_cast<kit::ui::PanGestureRecognizer&>(recognizer));
        });
        controller->view()->addGestureRecognizer(pan_);
    }
    if (previous && previous != controller) {
        previous->willMoveToParentViewController(nullptr);
        // Asking for view() would load it, so a view that was never loaded is left alone.
        if (previous->isViewLoaded()) previous->view()->removeFromSuperview();
        previous->removeFromParentViewController();
    }
    // initWithRootViewController has already made the first root a child, so it must not be added
    // a second time.
    if (controller && controller->parentViewController() != shared_from_this()) {
        addChildViewController(controller);
        controller->didMoveToParentViewController(self());
    }
    resetNavButtons();
}

void Slydeck::setLeftViewController(const std::shared_ptr<LeftNavigationViewController>& controller) {
    TLOG_DEBUG("[SLDK] setLeftViewController: {} old:{}", controller ? "set" : "nil",
               leftViewController_ ? "set" : "nil");
    auto previous = leftViewController_;
    leftViewController_ = controller;
    replacePanel(previous, controller, kLeftSet);
}

void Slydeck::setRightViewController(const std::shared_ptr<kit::ui::ViewController>& controller) {
    auto previous = rightViewController_;
    rightViewController_ = controller;
    replacePanel(previous, controller, kRightSet);
}

// Changes the parent links and the set flag only. The panel's view is not put on screen here;
// insertLeftView and insertRightView do that when the panel is first revealed.
void Slydeck::replacePanel(const std::shared_ptr<kit::ui::ViewController>& previous,
                           const std::shared_ptr<kit::ui::ViewController>& controller, unsigned setFlag) {
    if (controller) {
        menuFlags_ |= setFlag;
        addChildViewController(controller);
        controller->didMoveToParentViewController(self());
    } else {
        menuFlags_ &= ~setFlag;
    }
    if (previous && previous != controller) {
        if (previous->isViewLoaded()) previous->view()->removeFromSuperview();
        previous->removeFromParentViewController();
    }
    resetNavButtons();
}

void Slydeck::setRootController(const std::shared_ptr<kit::ui::ViewController>& controller, bool animated) {
    if (!controller) {
        setRootViewController(nullptr);
        return;
    }
    // A running slide back to the root would finish on the new controller, so the request is
    // dropped, not queued.
    if (showingRoot_) return;
    if (!leftVisible()) {
        setRootViewController(controller);
        showRootController(animated);
        return;
    }
    // With the left panel open, the swap waits for the animation below, and touches are ignored
    // meanwhile so that no second choice can come in between.
    kit::ui::ApplicationState::beginIgnoringInteractionEvents();
    auto oldView = rootView();
    const Rect frame = oldView ? oldView->frame() : view()->bounds();
    std::weak_ptr<Slydeck> weakSelf = self();
    kit::ui::Animation::animateWithDuration(
        kRootSwapSeconds, [oldView, frame] {
            if (oldView) oldView->setFrame(frame);
        },
        [weakSelf, controller, frame, animated](bool) {
            // Comes before the check of the weak pointer: the begin call above must be balanced
            // even if the container has gone, or the whole application would stay deaf to touches.
            kit::ui::ApplicationState::endIgnoringInteractionEvents();
            auto container = weakSelf.lock();
            if (!container) return;
            container->setRootViewController(controller);
            // setRootViewController has just given the new view the full bounds. Putting it at the
            // old root's place lets showRootController slide it in from there.
            controller->view()->setFrame(frame);
            container->showRootController(animated);
        });
}

// ---- The menu button ----------------------------------------------------------------------

void Slydeck::resetNavButtons() {
    if (!rootViewController_) return;
    std::shared_ptr<kit::ui::ViewController> screen = rootViewController_;
    std::shared_ptr<kit::ui::NavigationBar> bar;
    if (auto navigation = std::dynamic_pointer_cast<kit::ui::NavigationController>(rootViewController_)) {
        // The button goes on the bottom screen of the stack, so screens pushed above it keep their
        // own left item.
        screen = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front();
        bar = navigation->navigationBar();
    } else if (auto tabs = std::dynamic_pointer_cast<kit::ui::TabBarController>(rootViewController_)) {
        screen = tabs->selectedViewController();
    }
    // withEmptyRoot reaches this point before viewDidLoad has made the icon, hence the null check.
    // The icon is taken off first and added again only if a button is still connected.
    if (blueToothLeIcon_) blueToothLeIcon_->removeFromSuperview();
    if (!screen) return;
    const auto& item = screen->navigationItem();
    if (menuFlags_ & kLeftSet) {
        std::weak_ptr<Slydeck> weakSelf = self();
        auto button = UINavigationBarTovik::createButtonItem("nav_menu_icon.png", [weakSelf] {
            if (auto container = weakSelf.lock()) container->showLeft();
        });
        menuButton_ = button;
        item->setLeftBarButtonItem(button);
        auto buttons = Tovik::getBlueToothLe();
        auto peripheral = buttons ? buttons->getConnectedPeripheral() : nullptr;
        // Without a navigation controller as root there is no bar to hold the icon, so it stays
        // hidden.
        if (bar && blueToothLeIcon_ && peripheral && BlueToothLE::isPeripheralConnected(peripheral))
            bar->addSubview(blueToothLeIcon_);
        return;
    }
    // Only the button made here is taken away; a left item that the screen has set itself is kept.
    auto ours = menuButton_.lock();
    if (ours && item->leftBarButtonItem() == ours) item->setLeftBarButtonItem(nullptr);
}

void Slydeck::showShadow(bool show) {
    const auto root = rootView();
    if (!root) return;
    if (!show) {
        // The opacity alone stands for shown or hidden; shadowShown and the rotation code read it
        // back.
        root->layerShadow.opacity = 0;
        return;
    }
    root->cornerRadius = 4;
    root->layerShadow.opacity = 0.8;
    root->layerShadow.offset = {0, 0};
    root->layerShadow.radius = 4;
}

bool Slydeck::shadowShown() const {
    const auto root = rootView();
    return root && root->layerShadow.opacity != 0;
}

// ---- Rotation ---------------------------------------------------------------------------

bool Slydeck::shouldAutorotateToInterfaceOrientation(kit::ui::InterfaceOrientation orientation) const {
    return rootViewController_ ? rootViewController_->shouldAutorotateToInterfaceOrientation(orientation)
                               : kit::ui::ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

void Slydeck::willRotateToInterfaceOrientation(kit::ui::InterfaceOrientation orientation, double duration) {
    if (!rootViewController_) return;
    rootViewController_->willRotateToInterfaceOrientation(orientation, duration);
    // The pushed-aside root keeps its visible strip at the edge it shows at.
    rootView()->autoresizingMask = rightVisible()  ? kit::ui::AutoresizingFlexibleRightMargin
                                   : leftVisible() ? kit::ui::AutoresizingFlexibleLeftMargin
                                                   : kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
}

void Slydeck::willAnimateRotationToInterfaceOrientation(kit::ui::InterfaceOrientation orientation, double duration) {
    if (rootViewController_) rootViewController_->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void Slydeck::didRotateFromInterfaceOrientation(kit::ui::InterfaceOrientation from) {
    if (!rootViewController_) return;
    rootViewController_->didRotateFromInterfaceOrientation(from);
    const auto root = rootView();
    const Rect bounds = view()->bounds();
    // The root goes back to its resting place for the panel that is open: the displayed width for
    // the left one, its negative for the right one, and the plain bounds when neither shows.
    const double x = leftVisible() ? kMenuDisplayedWidth_ : rightVisible() ? -kMenuDisplayedWidth_ : bounds.x();
    root->setFrame(withX(bounds, x));
    root->autoresizingMask = view()->autoresizingMask;
    showShadow(root->layerShadow.opacity != 0);
}

// ---- Showing the panels ----------------------------------------------------------------

void Slydeck::animate(bool animated, unsigned options, const std::function<void()>& change,
                      std::function<void()> completion) {
    // The switch is global, so the earlier value is put back, not simply true: a caller that had
    // already turned animations off keeps them off. The unanimated case still goes through the
    // same call, so the completion does its work there too.
    const bool wereEnabled = kit::ui::Animation::areAnimationsEnabled();
    if (!animated) kit::ui::Animation::setAnimationsEnabled(false);
    kit::ui::Animation::animateWithDuration(kSlideSeconds, 0, options, change,
                                            [completion = std::move(completion)](bool) { completion(); });
    if (!animated) kit::ui::Animation::setAnimationsEnabled(wereEnabled);
}

// Index 0 puts the panel beneath the root, so it only comes into sight as the root moves aside. It
// is laid out at full width although the root's strip covers its right end.
void Slydeck::insertLeftView() {
    auto left = leftViewController_->view();
    left->setFrame({0, 0, kMenuFullWidth_, view()->bounds().height()});
    view()->insertSubview(left, 0);
}

void Slydeck::insertRightView() {
    auto right = rightViewController_->view();
    const Rect bounds = view()->bounds();
    // The panel is aligned to the right edge; when the view is as wide as the menu, x is 0 and the
    // root's strip covers its left end.
    right->setFrame({bounds.width() - kMenuFullWidth_, 0, kMenuFullWidth_, bounds.height()});
    view()->insertSubview(right, 0);
}

void Slydeck::removeLeftView() {
    // Only the view leaves the screen. The controller stays and keeps its loaded view, so the
    // panel can be shown again without building it anew.
    if (leftViewController_ && leftViewController_->isViewLoaded()) leftViewController_->view()->removeFromSuperview();
}

void Slydeck::removeRightView() {
    if (rightViewController_ && rightViewController_->isViewLoaded())
        rightViewController_->view()->removeFromSuperview();
}

void Slydeck::showLeft() {
    // Puts the keyboard away before the slide. showLeftController does not do this itself, so
    // other callers have to.
    if (auto responder = kit::ui::View::firstResponder()) responder->resignFirstResponder();
    showLeftController(true);
}

void Slydeck::showLeftController(bool animated) {
    if (!leftViewController_ || showingRoot_ || !rootViewController_) return;
    // Both panels go in at index 0 and fill the width, so a right view left in place would lie
    // above the new left one and hide it.
    if (rightViewController_ && rightViewController_->isViewLoaded() && rightViewController_->view()->superview()) {
        removeRightView();
        menuFlags_ &= ~kRightShows;
    }
    if ((menuFlags_ & kDelegateListens) != 0) {
        // The flag only says that a delegate was set; it may have gone since, so the pointer is
        // checked as well.
        if (auto listener = delegate_.lock()) listener->menuController(*this, leftViewController_);
    }
    showShadow(true);
    insertLeftView();
    auto root = rootView();
    // The panel's right edge less the root's strip. With a full width of 320 and a displayed width
    // of 270 this is 320 - (320 - 270) = 270, the same rest position that pan uses.
    const Rect target = withX(root->frame(), (leftViewController_->view()->frame().x() + leftViewController_->view()->frame().width()) -
                                                 (kMenuFullWidth_ - kMenuDisplayedWidth_));
    // The clear shield lies over all of the root's own views, so a tap on the visible strip hits
    // neither a button nor a list there and can close the menu.
    rootShield_->setFrame(root->bounds());
    root->addSubview(rootShield_);
    std::weak_ptr<Slydeck> weakSelf = self();
    animate(animated, kOpenLeftOptions, [root, target] { root->setFrame(target); }, [weakSelf] {
        auto container = weakSelf.lock();
        if (!container) return;
        container->tap_->enabled = true;
        container->myPan_->enabled = true;
        container->view()->userInteractionEnabled = true;
        // Raised only when the slide has ended. After a drag it is already set, because pan raises
        // it as soon as it inserts the panel.
        container->menuFlags_ |= kLeftShows;
    });
}

void Slydeck::showRightController(bool animated) {
    if (!rightViewController_ || showingRoot_ || !rootViewController_) return;
    if (leftViewController_ && leftViewController_->isViewLoaded() && leftViewController_->view()->superview()) {
        removeLeftView();
        leftViewController_->removeFromParentViewController();
        menuFlags_ &= ~kLeftShows;
    }
    if ((menuFlags_ & kDelegateListens) != 0) {
        if (auto listener = delegate_.lock()) listener->menuController(*this, rightViewController_);
    }
    // Raised ahead of the slide, so the gesture checks count this panel as shown while the root is
    // still moving.
    menuFlags_ |= kRightShows;
    showShadow(true);
    insertRightView();
    auto root = rootView();
    // The mirror of the left case: with a root and view width of 320 and a displayed width of 270,
    // x is -(320 - (320 - 270)) = -270.
    const Rect target = withX(root->frame(), -(root->frame().width() - (view()->bounds().width() - kMenuDisplayedWidth_)));
    rootShield_->setFrame(root->bounds());
    root->addSubview(rootShield_);
    std::weak_ptr<Slydeck> weakSelf = self();
    animate(animated, kOpenRightOptions, [root, target] { root->setFrame(target); }, [weakSelf] {
        auto container = weakSelf.lock();
        if (!container) return;
        container->tap_->enabled = true;
        container->myPan_->enabled = true;
    });
}

void Slydeck::showRootController(bool animated) {
    if (showingRoot_ || !rootViewController_) return;
    // Stays set until the slide ends. Meanwhile the show methods, setRootController with a new
    // controller, and pan all return early, so nothing can move the root against this animation.
    showingRoot_ = true;
    tap_->enabled = false;
    myPan_->enabled = false;
    TLOG_VERBOSE("[SLD] ShowRootController: Disabled _tap and _myPan");
    auto root = rootView();
    root->userInteractionEnabled = true;
    // The shield has to go, or the root's own views would stay out of reach after the return.
    rootShield_->removeFromSuperview();
    std::weak_ptr<Slydeck> weakSelf = self();
    animate(animated, kReturnOptions, [root] { root->setFrame(withX(root->frame(), 0)); }, [weakSelf] {
        auto container = weakSelf.lock();
        if (!container) return;
        // The panels are taken out only now, since they can still be seen beside the root until it
        // is back at 0.
        container->removeLeftView();
        container->removeRightView();
        container->menuFlags_ &= ~(kLeftShows | kRightShows);
        container->showShadow(false);
        container->showingRoot_ = false;
    });
    // Without animation the root is already in place, so the lock is lifted before returning,
    // whether or not the completion has run by then. createViews relies on this to leave the
    // container usable.
    if (!animated) showingRoot_ = false;
}

// ---- Ignore areas -------------------------------------------------------------------------

void Slydeck::addIgnoreRect(Rect rect) {
    std::lock_guard lock(ignoreLock_);
    TLOG_VERBOSE("[SLD] Add Ignore Rect:{}:{}:{}:{}", rect.x(), rect.y(), rect.width(), rect.height());
    // An equal rect is stored once and not counted, so a single removeIgnoreRect undoes any number
    // of equal adds.
    for (const auto& area : arrayIgnoreArea_) {
        if (area == rect) return;
    }
    arrayIgnoreArea_.push_back(rect);
}

void Slydeck::removeIgnoreRect(Rect rect) {
    std::lock_guard lock(ignoreLock_);
    TLOG_VERBOSE("[SLD] Remove Ignore Rect: {}:{}:{}:{}", rect.x(), rect.y(), rect.width(), rect.height());
    for (auto it = arrayIgnoreArea_.begin(); it != arrayIgnoreArea_.end(); ++it) {
        // The rect must equal the stored one exactly; an unknown rect changes nothing.
        if (*it == rect) {
            arrayIgnoreArea_.erase(it);
            return;
        }
    }
}

std::vector<Rect> Slydeck::ignoreAreas() const {
    std::lock_guard lock(ignoreLock_);
    // A copy made under the lock, so the caller can walk it while areas are added or removed.
    return arrayIgnoreArea_;
}

bool Slydeck::insideIgnoreArea(Point point) const {
    std::lock_guard lock(ignoreLock_);
    for (const auto& area : arrayIgnoreArea_) {
        if (contains(area, point)) return true;
    }
    return false;
}

// ---- Gestures -----------------------------------------------------------------------------

void Slydeck::setDelegate(const std::shared_ptr<SlydeckDelegate>& delegate) {
    // The flag and the pointer change together; passing null stops the calls from the show
    // methods.
    delegate_ = delegate;
    if (delegate) {
        menuFlags_ |= kDelegateListens;
    } else {
        menuFlags_ &= ~kDelegateListens;
    }
}

// The first filter, asked when a finger goes down. The tests run from the general to the special:
// views and screens that need the touch for themselves come first, then the open panels, and the
// ignore areas count only while no panel is flagged as shown.
bool Slydeck::shouldReceiveTouch(kit::ui::GestureRecognizer& recognizer, const kit::ui::Touch& touch) {
    auto touched = touch.view.lock();
    if (std::dynamic_pointer_cast<kit::ui::Slider>(touched) || Tovik::getVisibleScreen() == kCameraScreen)
        return false;
    if (&recognizer == pan_.get() && onAMap(touched)) return false;
    if (std::dynamic_pointer_cast<kit::ui::Button>(touched)) {
        // A button counts only inside a table row, where it sits two or three levels below the
        // cell, for example button, content view, cell. Any other button keeps its touch, so
        // pressing it cannot start a slide.
        auto up2 = touched->superview() ? touched->superview()->superview() : nullptr;
        auto up3 = up2 ? up2->superview() : nullptr;
        return isTableViewCell(up2) || isTableViewCell(up3);
    }
    // While the talk button is held on the talk screen, a moving finger must not drag the root
    // away.
    if (Tovik::getVisibleScreen() == kTalkScreen && PTTController::instance().actualPttDown()) return false;
    const bool panelShows = (menuFlags_ & (kLeftShows | kRightShows)) != 0;
    if (&recognizer == pan_.get()) {
        if (panelShows) return true;
        // The areas are compared in the container's coordinates here.
        return !insideIgnoreArea(view()->locationOfTouch(touch));
    }
    if (&recognizer == tap_.get()) {
        if (panelShows) return true;
        // The tap's areas are taken in the touched view's own coordinates.
        return !(touched && insideIgnoreArea(touched->locationOfTouch(touch)));
    }
    return true;
}

bool Slydeck::gestureRecognizerShouldBegin(kit::ui::GestureRecognizer& recognizer) {
    const bool panelShows = (menuFlags_ & (kLeftShows | kRightShows)) != 0;
    if (&recognizer == pan_.get()) {
        const Point v = pan_->velocityInView(view().get());
        // On the talk screen a drag may start in either direction, because the right panel can be
        // opened there. Elsewhere, with both panels closed, only a movement to the right has
        // anything to reveal.
        return Tovik::getVisibleScreen() == kTalkScreen || panelShows || v.x > 1;
    }
    if (&recognizer == myPan_.get()) {
        const Point t = myPan_->translationInView(view().get());
        const Point l = myPan_->locationInView(view().get());
        const Point v = myPan_->velocityInView(view().get());
        // How level the drag is: 30 across and 10 down gives 3 and passes, 10 across and 20 down
        // gives 0.5 and fails. With no vertical part the ratio is infinite, which avoids a
        // division by zero; with no movement at all it is 0 and the drag is refused.
        const double m = std::abs(t.y) > 0 ? std::abs(t.x) / std::abs(t.y) : (std::abs(t.x) > 0 ? INFINITY : 0);
        if (!(m > 1 && v.x < 5000)) return false;
        // Only a closing drag passes, and only from near the root's strip: leftwards from beyond x
        // 275 with the left panel open, rightwards from before x 50 with the right one open.
        return (leftVisible() && v.x < 0 && l.x > 275) || (rightVisible() && v.x > 0 && l.x < 50);
    }
    if (&recognizer == tap_.get()) {
        auto root = rootView();
        // Only a tap on the visible part of the pushed-aside root closes the menu; a tap on the
        // panel is left to the panel.
        return root && panelShows && contains(root->frame(), tap_->locationInView(view().get()));
    }
    return true;
}

bool Slydeck::shouldRecognizeSimultaneously(kit::ui::GestureRecognizer& recognizer, kit::ui::GestureRecognizer&) {
    return &recognizer == tap_.get() || &recognizer == myPan_.get();
}

void Slydeck::myPan() {
    // Reacts once per opening: the first call turns the recogniser off, and the completion of the
    // next panel slide turns it on again.
    if (myPan_->enabled) myPan_->enabled = false;
}

void Slydeck::pan(kit::ui::PanGestureRecognizer& recognizer) {
    // The return slide owns the root's frame until it ends, so drag events in that time are
    // dropped.
    if (showingRoot_) {
        TLOG_DEBUG("[SLD] pan: Showing root, skip this");
        return;
    }
    auto root = rootView();
    if (!root) return;
    using State = kit::ui::GestureRecognizer::State;
    const auto* own = view().get();
    switch (recognizer.state()) {
        case State::Began: {
            showShadow(true);
            // Translations count from where the finger went down, so the root's rest position is
            // added to them. With the left panel open at 270, a drag of -100 puts the root at 170.
            panOriginX_ = rightVisible() ? kMenuLeftLimit_ : leftVisible() ? kMenuDisplayedWidth_ : view()->frame().x();
            panVelocity_ = {0, 0};
            panDirection_ = recognizer.velocityInView(own).x > 0 ? 1 : 0;
            break;
        }
        case State::Changed: {
            const Point v = recognizer.velocityInView(own);
            // A negative dot product means the finger has turned back. After (200, 0) a velocity
            // of (-50, 0) gives -10000, so direction 1 becomes 0. The first event is compared with
            // the zero velocity set at the start and so never flips it.
            if (v.x * panVelocity_.x + v.y * panVelocity_.y < 0) panDirection_ = panDirection_ == 1 ? 0 : 1;
            panVelocity_ = v;
            double x = recognizer.translationInView(own).x + panOriginX_;
            if (x > 0 && !leftVisible()) {
                if (rightVisible()) {
                    // The root has crossed from one side to the other within a single drag, so the
                    // right panel gives up its place before the left one goes in.
                    menuFlags_ &= ~kRightShows;
                    removeRightView();
                }
                if (leftViewController_) {
                    if (auto responder = kit::ui::View::firstResponder()) responder->resignFirstResponder();
                    insertLeftView();
                    // Set while the finger is still down, so that later events of this drag take
                    // the clamping branch and the end of the drag knows which panel to open.
                    menuFlags_ |= kLeftShows;
                } else {
                    // There is no panel on this side, so the root is held at 0 and no empty space
                    // shows behind it.
                    x = 0;
                }
            } else if (x < 0 && !rightVisible()) {
                if (leftVisible()) {
                    menuFlags_ &= ~kLeftShows;
                    removeLeftView();
                }
                // The right panel belongs to the talk screen; on other screens a drag to the left
                // stops at 0.
                if (rightViewController_ && Tovik::getVisibleScreen() == kTalkScreen) {
                    menuFlags_ |= kRightShows;
                    insertRightView();
                } else {
                    x = 0;
                }
            } else {
                // Keeps the root's strip on screen: with a displayed width of 270, a drag to 300
                // stays at 270.
                x = std::clamp(x, kMenuLeftLimit_, kMenuDisplayedWidth_);
            }
            root->setFrame(withX(root->frame(), x));
            break;
        }
        case State::Ended:
        case State::Cancelled: {
            view()->userInteractionEnabled = false;
            // The last direction decides, not the distance: a short drag to the right opens the
            // left panel fully, and a long one that turns back at the end closes it.
            if (panDirection_ == 0 && rightVisible()) {
                showRightController(true);
            } else if (panDirection_ == 1 && leftVisible()) {
                showLeftController(true);
            } else {
                // A drag that opened no panel ends here too, and the return slide takes away the
                // shadow that was switched on at its start.
                showRootController(true);
            }
            view()->userInteractionEnabled = true;
            break;
        }
        default: break;
    }
}

}  // namespace tovik
