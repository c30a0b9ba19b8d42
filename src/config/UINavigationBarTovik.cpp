#include "config/UINavigationBarTovik.h"

#include "config/ThemeSettings.h"
#include "kit/ui/Appearance.h"

namespace tovik {

using kit::ui::ControlState;
using kit::ui::StretchableImage;
using kit::ui::TextAttributes;

void UINavigationBarTovik::appearanceTovik() {
    auto& bar = kit::ui::Appearance::navigationBar();
    bar.backgroundImage = StretchableImage{ThemeSettings::imageNamed("navbar_background.png"), {}};
    bar.tintColor = kit::Color::clearColor();
    bar.shadowImage = StretchableImage{};
    bar.titleTextAttributes = TextAttributes{ThemeSettings::getNavbarTextColor(), kit::Font::named("Helvetica", 18),
                                             ThemeSettings::getNavbarTextShadowColor()};
    bar.barButtonTitleAttributes = {
        {ControlState::Normal,
         {ThemeSettings::getNavbarButtonTextColorNormal(), {}, ThemeSettings::getNavbarButtonTextShadowColorNormal()}},
        {ControlState::Highlighted,
         {ThemeSettings::getNavbarButtonTextColorHighlighted(), {},
          ThemeSettings::getNavbarButtonTextShadowColorHighlighted()}},
        {ControlState::Disabled,
         {ThemeSettings::getNavbarButtonTextColorDisabled(), {}, ThemeSettings::getNavbarButtonTextShadowColorDisabled()}},
    };
    bar.barButtonBackgroundImage = StretchableImage{ThemeSettings::imageNamed("nav_button.png"), {10, 5, 10, 5}};
}

void UINavigationBarTovik::appearanceDefault() { kit::ui::Appearance::navigationBar() = {}; }

bool isColorLight(const kit::Color& color) {
    kit::Color c = color.clamped();
    double brightness = (299 * c.red + 587 * c.green + 114 * c.blue) / 1000;
    return brightness >= 0.5;
}

}  // namespace tovik
