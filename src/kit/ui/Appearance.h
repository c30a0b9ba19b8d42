#pragma once

#include <map>
#include <optional>
#include <utility>

#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/ui/ControlState.h"

namespace tovik::kit::ui {

// Text attributes of titles: colour, font and the colour of the text shadow.
struct TextAttributes {
    std::optional<Color> textColor;
    std::optional<Font> font;
    std::optional<Color> shadowColor;
    bool operator==(const TextAttributes&) const = default;
};

struct NavigationBarAppearance {
    std::optional<StretchableImage> backgroundImage;
    std::optional<Color> tintColor;
    std::optional<StretchableImage> shadowImage;
    std::optional<TextAttributes> titleTextAttributes;
    std::map<ControlState, TextAttributes> barButtonTitleAttributes;
    std::optional<StretchableImage> barButtonBackgroundImage;
};

struct SegmentedControlAppearance {
    std::map<ControlState, StretchableImage> backgroundImages;
    // Keyed by the states of the segments left and right of the divider.
    std::map<std::pair<ControlState, ControlState>, StretchableImage> dividerImages;
    std::map<ControlState, TextAttributes> titleTextAttributes;
};

struct TabBarAppearance {
    std::optional<StretchableImage> selectionIndicatorImage;
    std::optional<Color> tintColor;
    std::map<ControlState, TextAttributes> itemTitleTextAttributes;
};

// The looks that controls made afterwards take (the platform's appearance proxies).
// Main thread only.
class Appearance {
public:
    static NavigationBarAppearance& navigationBar();
    static SegmentedControlAppearance& segmentedControl();
    static TabBarAppearance& tabBar();
    // Back to the platform's look.
    static void reset();
};

}  // namespace tovik::kit::ui
