#pragma once

#include "kit/graphics/Color.h"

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
};

// Whether a colour counts as light: brightness (299 red + 587 green + 114 blue) / 1000
// of 0.5 or more.
bool isColorLight(const kit::Color& color);

}  // namespace tovik
