#pragma once

#include <memory>
#include <vector>

#include "kit/ui/StatusBar.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

// The root of a view tree on the screen: it shows its root screen's view and all
// presented screens over it. Windows show in order of their level (a window above
// the status bar lies over those of the application). Main thread only.
class Window : public View {
public:
    static constexpr double kLevelNormal = 0;
    static constexpr double kLevelStatusBar = 1000;
    static constexpr double kLevelAlert = 2000;
    static constexpr double kStatusBarHeight = 20;
    // Posted (with the window) when a window becomes the one that takes the keys.
    static constexpr const char* kDidBecomeKeyNotification = "UIWindowDidBecomeKeyNotification";

    // A window of the screen's bounds.
    Window();
    ~Window() override;

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // The old root disappears and the new one appears, its view filling the window.
    void setRootViewController(const std::shared_ptr<ViewController>& controller);

    double windowLevel = kLevelNormal;
    // Shows the window and makes it the one that takes the keys.
    void makeKeyAndVisible();
    // Shows the window and leaves the keys where they are (an overlay).
    void makeVisible();
    bool isKeyWindow() const;
    // Turns the interface when the root screen agrees: the root hears of the turn
    // before and after the status bar takes the new orientation.
    void rotateInterface(InterfaceOrientation orientation);

    // The windows shown, lowest level first (of one level, the first shown first).
    static std::vector<std::shared_ptr<Window>> windows();
    static std::shared_ptr<Window> keyWindow();

private:
    std::shared_ptr<ViewController> root_;
};

}  // namespace tovik::kit::ui
