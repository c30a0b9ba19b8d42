/*
 * Walks a table of pairs, each a text colour and what lies behind it, and measures the contrast of
 * every pair. Both sides are resolved to plain colours only when the loop reaches the row, through
 * the ThemeSettings getters or through middleOf for an image. No theme is set here, so the getters
 * answer for the one ThemeSettings starts with. A second test pins the contrast measure to known
 * values, without which the limit in the first would prove little.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "config/ThemeSettings.h"
#include "kit/graphics/Image.h"
#include "support/Contrast.h"

// The built-in theme's texts are readable: each text colour keeps a contrast of at
// least 4.5:1 (WCAG AA) against what lies behind it, a colour of the theme or the
// middle of the image the text is drawn on (a button's face, a bar). Text that says it
// is disabled is left out, as WCAG leaves it out.
namespace tovik {
namespace {

using test::contrast;

// One pixel stands for the whole image, so a gradient or pattern is judged by its centre alone. An
// image that can't be found becomes the clear colour, which the caller's alpha check then reports.
kit::Color middleOf(const std::string& imageName) {
    auto image = ThemeSettings::imageNamed(imageName);
    if (image == nullptr) return kit::Color::clearColor();
    const kit::Pixel pixel = image->pixelAt(image->pixelWidth() / 2, image->pixelHeight() / 2);
    // The pixel's alpha is a byte but rgb255 takes alpha from 0 to 1, hence the division: 255
    // becomes 1.0 and 51 becomes 0.2.
    return kit::Color::rgb255(pixel.red, pixel.green, pixel.blue, pixel.alpha / 255.0);
}

using ThemeColor = std::function<std::optional<kit::Color>()>;

// Holds functions, not colours, so building the table reads nothing from the theme.
struct Pair {
    const char* text;
    ThemeColor textColor;
    // A colour of the theme, or the name of the image behind the text.
    std::variant<ThemeColor, const char*> background;
};

TEST(ThemeContrast, EveryTextOfTheBuiltInThemeIsReadableOnWhatLiesBehindIt) {
    using T = ThemeSettings;
    // A getter or lambda lands in the variant as a ThemeColor and a string literal as an image
    // name, with no cast needed. A text that appears on two backgrounds needs a row for each, as
    // the menu row has for its plain colour and its tile. A new text colour is checked only once
    // it has a row here.
    const Pair pairs[] = {
        {"text", T::getTextColor, T::getBackgroundColor},
        {"normal button", T::getNormalButtonTextColor, "normal_button.png"},
        {"normal button pressed", T::getNormalButtonTextColor, "normal_button_pressed.png"},
        {"dark button", T::getDarkButtonTextColor, "dark_button.png"},
        {"red button", T::getRedButtonTextColor, "red_button.png"},
        {"save button", [] { return std::optional(kit::Color::whiteColor()); }, "save_button.png"},
        {"table header", T::getTableHeaderTextColor, T::getTableHeaderBackgroundColor},
        {"menu row", T::getNavTableTextColor, T::getNavTableColor},
        {"menu row tile", T::getNavTableTextColor, "nav_cell_bk.png"},
        {"account grid", T::getAccountGridTextColor, T::getAccountGridBackgroundColor},
        {"group title", T::getTableGroupTitleColor, T::getTableBackgroundColor},
        {"cell title", T::getTableCellTitleColor, T::getTableGroupBackgroundColor},
        {"cell detail", T::getTableCellDetailColor, T::getTableGroupBackgroundColor},
        {"cell description", T::getTableCellDescriptionColor, T::getTableGroupBackgroundColor},
        {"menu account", T::getNavAccountTitleColor, T::getNavAccountBackgroundColor},
        {"bar title", T::getNavbarTextColor, "navbar_background.png"},
        {"bar button", T::getNavbarButtonTextColorNormal, "nav_button.png"},
        {"bar button pressed", T::getNavbarButtonTextColorHighlighted, "nav_button.png"},
        {"segment", T::getSegmentTextColorNormal, "seg_end_unsel.png"},
        {"segment selected", T::getSegmentTextColorHighlighted, "seg_end_sel.png"},
        {"tab", T::getTabTextColorNormal, "tabbar_3.png"},
        {"tab selected", T::getTabTextColorSelected, "tab_selected.png"},
        {"text field", T::getTextFieldTextColor, T::getTextFieldBackgroundColor},
        {"text field placeholder", T::getTextFieldPlaceholderColor, T::getTextFieldBackgroundColor},
        {"info header title", T::getInfoHeaderTitleTextColor, T::getInfoHeaderBackgroundColor},
        {"info header detail", T::getInfoHeaderDetailTextColor, T::getInfoHeaderBackgroundColor},
        {"talk screen", T::getTalkScreenTextColor, "ts_background.png"},
        {"talk screen detail", T::getTalkScreenDetailTextColor, "ts_background.png"},
        {"link", T::getUrlTextColor, T::getBackgroundColor},
        {"active cell", T::getActiveCellTextColor, T::getActiveCellBackgroundColor},
        {"error", T::getTextErrorColor, T::getBackgroundColor},
        {"text button", T::getTextButtonStyleColor, T::getBackgroundColor},
    };
    for (const Pair& pair : pairs) {
        const std::optional<kit::Color> text = pair.textColor();
        // Guards the dereference below. It also ends the test, so the rows after a missing text
        // colour are not measured, whereas a contrast that is too low lets the loop go on.
        ASSERT_TRUE(text.has_value()) << pair.text;
        // A theme colour that is not set turns into the clear colour, just as a missing image
        // does, so one check covers both.
        const kit::Color behind = std::holds_alternative<ThemeColor>(pair.background)
                                      ? std::get<ThemeColor>(pair.background)().value_or(kit::Color::clearColor())
                                      : middleOf(std::get<const char*>(pair.background));
        // Without this a background that doesn't exist would be measured as if it were a colour.
        // Partly transparent ones pass on to contrast().
        ASSERT_GT(behind.alpha, 0.0) << pair.text << ": nothing behind it";
        EXPECT_GE(contrast(*text, behind), 4.5) << pair.text;
    }
}

TEST(ThemeContrast, TheMeasureIsWcags) {
    EXPECT_NEAR(contrast(kit::Color::blackColor(), kit::Color::whiteColor()), 21.0, 1e-9);
    EXPECT_NEAR(contrast(kit::Color::rgb255(118, 118, 118), kit::Color::whiteColor()), 4.54, 0.01);
    EXPECT_NEAR(contrast(kit::Color::whiteColor(), kit::Color::whiteColor()), 1.0, 1e-9);
}

}  // namespace
}  // namespace tovik
