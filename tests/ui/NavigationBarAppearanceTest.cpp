/*
 * Checks the styling that UINavigationBarTovik writes into the shared navigation bar appearance,
 * and the test that tells light colours from dark. The first test applies the theme, reads the
 * shared record back and then restores the default, so the optional parts must be empty again at
 * the end.
 */
#include <gtest/gtest.h>

#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "kit/ui/Appearance.h"

namespace tovik {
namespace {

TEST(NavigationBarAppearanceTest, ThemeLookAndBackToThePlatform) {
    UINavigationBarTovik::appearanceTovik();
    const auto& bar = kit::ui::Appearance::navigationBar();
    // ASSERT ends the test here when the image is absent, since the next line dereferences it.
    ASSERT_TRUE(bar.backgroundImage);
    EXPECT_EQ(bar.backgroundImage->image, ThemeSettings::imageNamed("navbar_background.png"));
    EXPECT_EQ(bar.tintColor, kit::Color::clearColor());
    ASSERT_TRUE(bar.titleTextAttributes);
    EXPECT_EQ(bar.titleTextAttributes->textColor, ThemeSettings::getNavbarTextColor());
    EXPECT_EQ(bar.titleTextAttributes->font, kit::Font::named("Helvetica", 18));
    EXPECT_EQ(bar.barButtonBackgroundImage->capInsets, (kit::EdgeInsets{10, 5, 10, 5}));
    EXPECT_EQ(bar.barButtonTitleAttributes.at(kit::ui::ControlState::Disabled).textColor,
              kit::Color::rgb255(192, 192, 192));
    UINavigationBarTovik::appearanceDefault();
    EXPECT_FALSE(kit::ui::Appearance::navigationBar().backgroundImage);
    EXPECT_FALSE(kit::ui::Appearance::navigationBar().titleTextAttributes);
}

TEST(NavigationBarAppearanceTest, ColourLightness) {
    struct Case {
        kit::Color color;
        bool light;
    };
    // The cut lies between grey 0.49 and 0.5, with 0.5 itself light. Green and blue land on
    // opposite sides, which pins how the channels weigh against each other.
    for (const Case& c : {Case{kit::Color::whiteColor(), true}, Case{kit::Color::blackColor(), false},
                          Case{kit::Color::white(0.5), true}, Case{kit::Color::white(0.49), false},
                          Case{kit::Color::rgb255(231, 231, 231), true}, Case{kit::Color::blueColor(), false},
                          Case{kit::Color::greenColor(), true}}) {
        EXPECT_EQ(isColorLight(c.color), c.light) << c.color.red << " " << c.color.green << " " << c.color.blue;
    }
}

}  // namespace
}  // namespace tovik
