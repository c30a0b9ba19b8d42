#pragma once

#include "kit/graphics/Geometry.h"

namespace tovik::kit::ui {

// How the interface is turned, by the values the screens compare.
enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

// The platform's status bar over the top edge of the interface: its style, whether
// it hides, and the orientation it follows. Changes of its frame (by orientation or
// hiding) post kWillChangeFrameNotification with the new frame (a Rect) before and
// kDidChangeFrameNotification after; a new orientation also posts
// kDidChangeOrientationNotification (its InterfaceOrientation) in between. Windows
// above the status bar take a level of Window::kLevelStatusBar or more.
// Main thread only.
class StatusBar {
public:
    static constexpr const char* kWillChangeFrameNotification = "StatusBarWillChangeFrame";
    static constexpr const char* kDidChangeFrameNotification = "StatusBarDidChangeFrame";
    static constexpr const char* kDidChangeOrientationNotification = "StatusBarDidChangeOrientation";
    static constexpr double kOrientationAnimationSeconds = 0.3;
    enum class Style { Default = 0, LightContent = 1 };

    // In screen coordinates, Window::kStatusBarHeight across, along the edge that is
    // the top in the orientation; the empty rectangle while hidden.
    static Rect frame();
    static Style style();
    static void setStyle(Style style);
    static bool isHidden();
    static void setHidden(bool hidden);
    static InterfaceOrientation orientation();
    static void setOrientation(InterfaceOrientation orientation);
    // Back to a shown portrait bar of the default style, without notices.
    static void reset();
};

}  // namespace tovik::kit::ui
