#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/graphics/Color.h"
#include "kit/ui/BarButtonItem.h"

namespace tovik {

// The navigation bar's themed look, for bars made afterwards. Main thread.
class UINavigationBarTovik {
public:
    UINavigationBarTovik() = delete;
    // Background "navbar_background.png", clear tint, no shadow image, title in the
    // theme's navigation-bar colours ("Helvetica" 18), bar buttons in the theme's
    // button colours on the stretchable "nav_button.png".
    static void appearanceTovik();
    // The platform's look again.
    static void appearanceDefault();

    // An image bar button: a 40 x 40 button (a CustomUIButton for the menu and back
    // images) with the theme image centred, the action on touch-up inside, and the
    // accessibility label and identifier of the known images.
    static std::shared_ptr<kit::ui::BarButtonItem> createButtonItem(const std::string& imageName,
                                                                    std::function<void()> action);
    // A text bar button; the done style takes the done look, any other the plain one.
    static std::shared_ptr<kit::ui::BarButtonItem> createNavButton(const std::string& title,
                                                                   kit::ui::BarButtonItem::Style style,
                                                                   std::function<void()> action);
    // The two text-button looks: light text on "save_button.png" with a blue tint,
    // and the theme's button text on the stretchable "nav_button.png".
    static void setButtonItemStyle(kit::ui::BarButtonItem& item);
    static void setButtonItemNoStyle(kit::ui::BarButtonItem& item);
};

// The fill of the accuracy circle around a location on the maps.
kit::Color mapViewCircleFillColor();

// Whether a colour counts as light: brightness (299 red + 587 green + 114 blue) / 1000
// of 0.5 or more.
bool isColorLight(const kit::Color& color);

}  // namespace tovik
