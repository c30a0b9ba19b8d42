/*
 * Puts the active theme's images and colours onto the interface. applyAppearance() fills the
 * shared appearance records of the navigation bar, segmented control and tab bar, while the button
 * and toolbar helpers work on one control at a time. Colours and images are looked up when a
 * function runs, which is why changeTheme() sets the new theme before it calls applyAppearance().
 * Colours are optional, and several helpers leave a control's existing colour in place when the
 * theme has none.
 */
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "kit/ui/Appearance.h"
#include "kit/ui/ImageView.h"

namespace tovik {

using kit::ui::Button;
using kit::ui::ControlState;
using kit::ui::StretchableImage;
using kit::ui::TextAttributes;

namespace {

// The caps mark the borders that keep their size while the middle of the image stretches.
StretchableImage stretchable(const std::string& name, kit::EdgeInsets caps) {
    return {ThemeSettings::imageNamed(name), caps};
}

kit::EdgeInsets equalCaps(double inset) { return {inset, inset, inset, inset}; }

// The shared steps of the plain, dark and red buttons.
void styleButton(Button& button, const std::string& normal, const std::string& pressed, double inset,
                 const std::optional<kit::Color>& titleColor, bool shadowOffset) {
    if (auto shadow = ThemeSettings::getNormalButtonShadowTextColor())
        button.titleShadowColors[ControlState::Normal] = *shadow;
    // The plain buttons ask for this offset; the dark and red ones pass false and keep the offset
    // their label already has.
    if (shadowOffset) button.titleLabel->shadowOffset = {0, 1};
    button.backgroundImages[ControlState::Normal] = stretchable(normal, equalCaps(inset));
    button.backgroundImages[ControlState::Highlighted] = stretchable(pressed, equalCaps(inset));
    // There is no separate image for the disabled state, so it shares the normal one.
    button.backgroundImages[ControlState::Disabled] = stretchable(normal, equalCaps(inset));
    // The label takes the optional as it is, even when empty, whereas the colours per state below
    // are replaced only when the theme supplies one.
    button.titleLabel->textColor = titleColor;
    if (titleColor) {
        button.titleColors[ControlState::Normal] = *titleColor;
        button.titleColors[ControlState::Highlighted] = *titleColor;
    }
}

}  // namespace

void ThemeSettings::applyAppearance() {
    UINavigationBarTovik::appearanceTovik();
    customizeSegmentControl();
    customizeTabBar();
}

// Assigns the same states on each run, so the images and text attributes of a new theme replace
// those of the previous one.
void ThemeSettings::customizeSegmentControl() {
    auto& segments = kit::ui::Appearance::segmentedControl();
    kit::EdgeInsets caps{13, 13, 15, 15};
    StretchableImage unselected = stretchable("seg_end_unsel.png", caps);
    StretchableImage selected = stretchable("seg_end_sel.png", caps);
    StretchableImage divider{imageNamed("seg_divider.png"), {}};
    segments.backgroundImages[ControlState::Normal] = unselected;
    segments.backgroundImages[ControlState::Selected] = selected;
    // A divider is keyed by the states of the two segments it separates. One image serves all
    // three pairs set here, so the divider looks the same whether or not a neighbour is selected.
    segments.dividerImages[{ControlState::Normal, ControlState::Normal}] = divider;
    segments.dividerImages[{ControlState::Selected, ControlState::Normal}] = divider;
    segments.dividerImages[{ControlState::Normal, ControlState::Selected}] = divider;
    kit::Font helvetica = kit::Font::named("Helvetica", 14);
    segments.titleTextAttributes[ControlState::Normal] = {getSegmentTextColorNormal(), helvetica,
                                                          getSegmentTextShadowColorNormal()};
    segments.titleTextAttributes[ControlState::Selected] = {getSegmentTextColorHighlighted(), helvetica,
                                                            getSegmentTextShadowColorHighlighted()};
}

void ThemeSettings::customizeTabBar() {
    auto& tabs = kit::ui::Appearance::tabBar();
    tabs.selectionIndicatorImage = StretchableImage{imageNamed("tab_selected.png"), {}};
    tabs.tintColor = kit::Color::clearColor();
    kit::Font helvetica = kit::Font::named("Helvetica", 0);
    tabs.itemTitleTextAttributes[ControlState::Normal] = {getTabTextColorNormal(), helvetica,
                                                          getTabTextShadowColorNormal()};
    tabs.itemTitleTextAttributes[ControlState::Selected] = {getTabTextColorSelected(), helvetica,
                                                            getTabTextShadowColorSelected()};
    tabs.itemTitleTextAttributes[ControlState::Disabled] = {getTabTextColorDisabled(), helvetica,
                                                            getTabTextShadowColorDisabled()};
}

// Drops the indicator image and the tint that customizeTabBar() sets; the item title attributes
// are not touched here.
void ThemeSettings::customizeTabBarReset() {
    auto& tabs = kit::ui::Appearance::tabBar();
    tabs.selectionIndicatorImage.reset();
    tabs.tintColor.reset();
}

void ThemeSettings::appearanceDefault() {
    customizeTabBarReset();
    UINavigationBarTovik::appearanceDefault();
}

// Counterpart of appearanceDefault() for the tab bar and navigation bar. Neither of the two calls
// customizeSegmentControl(); that happens in applyAppearance().
void ThemeSettings::appearanceTovik() {
    customizeTabBar();
    UINavigationBarTovik::appearanceTovik();
}

void ThemeSettings::buttonThemeNormal(Button& button) {
    styleButton(button, "normal_button.png", "normal_button_pressed.png", 22, getNormalButtonTextColor(), true);
}

// Uses the same images as the normal button with caps of 18 instead of 22, so the fixed borders
// take 36 units across instead of 44 and fit a smaller button.
void ThemeSettings::buttonThemeNormalSmall(Button& button) {
    styleButton(button, "normal_button.png", "normal_button_pressed.png", 18, getNormalButtonTextColor(), true);
}

void ThemeSettings::buttonThemeDark(Button& button) {
    styleButton(button, "dark_button.png", "dark_button_pressed.png", 22, getDarkButtonTextColor(), false);
}

void ThemeSettings::buttonThemeRed(Button& button) {
    styleButton(button, "red_button.png", "red_button_pressed.png", 22, getRedButtonTextColor(), false);
}

// Sets a background for the normal state only and adds no title shadow; the images of the other
// states stay as the button had them.
void ThemeSettings::buttonThemeWithImage(Button& button, const std::string& imageName) {
    button.backgroundImages[ControlState::Normal] = stretchable(imageName, {16, 10, 16, 10});
    if (auto color = getNormalButtonTextColor()) {
        button.titleColors[ControlState::Normal] = *color;
        button.titleColors[ControlState::Highlighted] = *color;
    }
}

void ThemeSettings::addImageToButton(Button& button, const std::string& imageName) {
    addImageToButton(button, imageName, {0, 0, 24, 24});
}

// Only the size of the given frame counts, as the origin is computed here. The button needs its
// final height before the call, because the offset is worked out once.
void ThemeSettings::addImageToButton(Button& button, const std::string& imageName, kit::Rect frame) {
    auto icon = std::make_shared<kit::ui::ImageView>();
    icon->image = imageNamed(imageName);
    // The offset that centres the icon vertically is also its left margin: a button 44 high with
    // an icon 24 high puts it at 10, 10. An icon taller than the button gets a negative offset.
    double offset = (button.frame().height() - frame.height()) / 2;
    icon->setFrame({offset, offset, frame.width(), frame.height()});
    button.addSubview(icon);
}

std::shared_ptr<kit::ui::Toolbar> ThemeSettings::createCustomToolbar(int buttons) {
    auto toolbar = std::make_shared<kit::ui::Toolbar>();
    // Allows 45 units of width for each button, so three buttons make a toolbar of 135 by 35.
    toolbar->setFrame({0, 0, buttons * 45.0, 35.0});
    toolbar->borderWidth = 2.0;
    toolbar->borderColor = getBackgroundColor();
    toolbar->tintColor = getBackgroundColor();
    return toolbar;
}

// A theme without a background colour counts as not light.
bool ThemeSettings::isThemeLight() {
    std::optional<kit::Color> background = getBackgroundColor();
    return background && isColorLight(*background);
}

}  // namespace tovik
