#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "kit/graphics/Geometry.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/ViewController.h"
#include "ui/common/EmptyViewController.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/common/SafeNavigationController.h"

namespace tovik {

class Slydeck;

// Told as a side panel is about to show.
class SlydeckDelegate {
public:
    virtual ~SlydeckDelegate() = default;
    virtual void menuController(Slydeck& container, const std::shared_ptr<kit::ui::ViewController>& willShow) = 0;
};

// The window's root: the screens' navigation stack in the middle, the left menu
// behind it (revealed by sliding the root right, by the menu button or a pan) and the
// right recents panel (revealed by sliding it left, on the talk screen only). While
// a panel shows, a shield over the root takes its touches and a tap on the root's
// visible strip or a pan back returns to it. Pans inside the ignore areas (the
// talk screen's own controls) leave the menu alone. Main thread only; the ignore
// areas sit under a lock of their own.
class Slydeck : public kit::ui::ViewController, public kit::ui::GestureRecognizerDelegate {
public:
    static constexpr double kDelayedAlertsSeconds = 0.3;
    static constexpr double kSlideSeconds = 0.2;
    static constexpr double kRootSwapSeconds = 0.1;
    // How much of the root stays visible beside the left menu.
    static constexpr double kRootStripWidth = 50;

    // menuFlags bits.
    enum : unsigned {
        kDelegateListens = 1,
        kLeftShows = 2,
        kRightShows = 4,
        kRightSet = 8,
        kLeftSet = 16,
    };

    static std::shared_ptr<Slydeck> initWithRootViewController(const std::shared_ptr<kit::ui::ViewController>& root);
    // The first root, at launch and when the screens come back from the
    // background: a blank screen inside a SafeNavigationController, with the left menu.
    static std::shared_ptr<Slydeck> withEmptyRoot();

    std::shared_ptr<kit::ui::ViewController> getRootController() const { return rootViewController_; }
    // The root as the navigation stack it is, or nullptr.
    std::shared_ptr<kit::ui::NavigationController> rootViewController() const;
    const std::shared_ptr<LeftNavigationViewController>& leftViewController() const { return leftViewController_; }
    const std::shared_ptr<kit::ui::ViewController>& rightViewController() const { return rightViewController_; }

    void setRootViewController(const std::shared_ptr<kit::ui::ViewController>& controller);
    void setLeftViewController(const std::shared_ptr<LeftNavigationViewController>& controller);
    void setRightViewController(const std::shared_ptr<kit::ui::ViewController>& controller);
    // While the left menu shows, touches are suspended for a short slide before the
    // new root goes in where the old one stood; then back to the root.
    void setRootController(const std::shared_ptr<kit::ui::ViewController>& controller, bool animated);

    void showLeftController(bool animated);
    void showRightController(bool animated);
    void showRootController(bool animated);
    // The menu button: the keyboard goes first.
    void showLeft();
    void showRight() { showRightController(true); }

    // As the view is about to show while the shell builds its root (at launch and
    // after the background dropped the screens): the recents panel, a new left menu
    // and the first root stack, shown without animation; kDelayedAlertsSeconds later
    // checkAlerts. Otherwise nothing.
    void createViews();
    // The first root screen (the last list shown, else the default list screen) in
    // a new stack, with a talk screen for the hub's active contact above it when one
    // showed as the screens were dropped. The list screen's view is loaded.
    std::shared_ptr<SafeNavigationController> createRootController();
    // The root is built: the shell replays the notifications held meanwhile.
    void checkAlerts();

    void addIgnoreRect(kit::Rect rect);
    void removeIgnoreRect(kit::Rect rect);
    std::vector<kit::Rect> ignoreAreas() const;

    // Puts the menu button (with the connected Bluetooth LE button's indicator) on
    // the root's first screen, or takes it off when there is no left menu.
    void resetNavButtons();
    // The root view casts its shadow over the panels while one may show.
    void showShadow(bool show);
    bool shadowShown() const;

    // The root decides whether the interface turns and hears of the turn; the root view
    // keeps the side it is pushed to while a panel shows.
    bool shouldAutorotateToInterfaceOrientation(kit::ui::InterfaceOrientation orientation) const override;
    void willRotateToInterfaceOrientation(kit::ui::InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(kit::ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(kit::ui::InterfaceOrientation from) override;

    unsigned menuFlags() const { return menuFlags_; }
    bool leftVisible() const { return (menuFlags_ & kLeftShows) != 0; }
    bool rightVisible() const { return (menuFlags_ & kRightShows) != 0; }
    bool showingRoot() const { return showingRoot_; }
    double menuDisplayedWidth() const { return kMenuDisplayedWidth_; }

    std::shared_ptr<SlydeckDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SlydeckDelegate>& delegate);

    const std::shared_ptr<kit::ui::PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
    const std::shared_ptr<kit::ui::PanGestureRecognizer>& myPanGestureRecognizer() const { return myPan_; }
    const std::shared_ptr<kit::ui::TapGestureRecognizer>& tapGestureRecognizer() const { return tap_; }
    const std::shared_ptr<kit::ui::ImageView>& blueToothLeIcon() const { return blueToothLeIcon_; }

    bool shouldReceiveTouch(kit::ui::GestureRecognizer& recognizer, const kit::ui::Touch& touch) override;
    bool gestureRecognizerShouldBegin(kit::ui::GestureRecognizer& recognizer) override;
    bool shouldRecognizeSimultaneously(kit::ui::GestureRecognizer& recognizer, kit::ui::GestureRecognizer&) override;

protected:
    // The screen's size, before the window gives it its own.
    void loadView() override;
    void viewDidLoad() override;
    // Black under the status bar, then createViews.
    void viewWillAppear(bool animated) override;

private:
    explicit Slydeck(std::shared_ptr<kit::ui::ViewController> root) : rootViewController_(std::move(root)) {}

    std::shared_ptr<Slydeck> self();
    std::shared_ptr<kit::ui::View> rootView() const;
    bool insideIgnoreArea(kit::Point point) const;
    // Makes the controller the panel in place of the previous one, with its set flag.
    void replacePanel(const std::shared_ptr<kit::ui::ViewController>& previous,
                      const std::shared_ptr<kit::ui::ViewController>& controller, unsigned setFlag);
    void insertLeftView();
    void insertRightView();
    void removeLeftView();
    void removeRightView();
    void pan(kit::ui::PanGestureRecognizer& recognizer);
    void myPan();
    static void animate(bool animated, unsigned options, const std::function<void()>& change,
                        std::function<void()> completion);

    std::shared_ptr<kit::ui::ViewController> rootViewController_;
    std::shared_ptr<LeftNavigationViewController> leftViewController_;
    std::shared_ptr<kit::ui::ViewController> rightViewController_;
    std::shared_ptr<kit::ui::View> rootShield_;
    std::shared_ptr<kit::ui::ImageView> blueToothLeIcon_;
    std::weak_ptr<kit::ui::BarButtonItem> menuButton_;
    unsigned menuFlags_ = 0;
    bool showingRoot_ = false;
    double kMenuFullWidth_ = 0;
    double kMenuDisplayedWidth_ = 0;
    double kMenuLeftLimit_ = 0;
    double panOriginX_ = 0;
    kit::Point panVelocity_;
    int panDirection_ = 0;
    mutable std::mutex ignoreLock_;
    std::vector<kit::Rect> arrayIgnoreArea_;
    std::shared_ptr<kit::ui::PanGestureRecognizer> pan_;
    std::shared_ptr<kit::ui::PanGestureRecognizer> myPan_;
    std::shared_ptr<kit::ui::TapGestureRecognizer> tap_;
    std::weak_ptr<SlydeckDelegate> delegate_;
};

}  // namespace tovik
