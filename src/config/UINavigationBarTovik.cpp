/*
 * Gives the navigation bar its themed look through a shared appearance object and builds the
 * buttons that sit on it. Image buttons are wrapped as custom views and take their accessibility
 * texts from a lookup table; text buttons get one of two looks, picked by their style.
 * ThemeSettings is asked again each time a look is applied, as nothing from it is cached here. Two
 * small colour helpers stand beside this and share no state with it.
 */
#include "config/UINavigationBarTovik.h"

#include <map>

#include "config/CustomUIButton.h"
#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/ui/Appearance.h"

namespace tovik {

using kit::ui::ControlState;
using kit::ui::StretchableImage;
using kit::ui::TextAttributes;

// Writes into the shared appearance object field by field, so a field not named here keeps its
// earlier value.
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
    // The same insets appear in setButtonItemNoStyle. Change both together, or the two kinds of
    // button stretch one image differently.
    bar.barButtonBackgroundImage = StretchableImage{ThemeSettings::imageNamed("nav_button.png"), {10, 5, 10, 5}};
}

// Assigning an empty value clears the whole appearance at once, including fields that
// appearanceTovik does not set.
void UINavigationBarTovik::appearanceDefault() { kit::ui::Appearance::navigationBar() = {}; }

namespace {

// The label key is localized before use, while the identifier is handed over as it stands. Both
// point at string literals, so nothing has to free them.
struct Accessibility {
    const char* labelKey;
    const char* identifier;
};

// What a screen reader calls the bar's image buttons.
const std::map<std::string, Accessibility>& accessibilityOfImages() {
    // Built once, on the first call, and shared by later ones. Keys are matched exactly, so an
    // image that is renamed needs its key renamed here, or its button gets no label.
    static const std::map<std::string, Accessibility> table = {
        {"microphone_white.png", {"title_talk", ""}},
        {"back_arrow.png", {"label_back", "button_back"}},
        {"nav_menu_icon.png", {"button_navigation", "button_navigation"}},
        {"eye_open_black.png", {"button_eye", "button_eye"}},
        {"alert.png", {"send_alert", ""}},
        {"power_button_on.png", {"menu_disconnect_channel", ""}},
        {"power_button.png", {"menu_connect_channel", ""}},
        {"plus_lt.png", {"title_new_conversation", ""}},
    };
    return table;
}

const kit::Color kDoneTint = kit::Color::rgb255(64, 132, 243);

// Sets the normal and highlighted text only; other states keep what they had. An unset normal
// colour is passed on as unset, while highlighted text is white in both looks.
void setTextLook(kit::ui::BarButtonItem& item, std::optional<kit::Color> normal) {
    const kit::Color shadow = kit::Color::rgb255(128, 128, 128, 0.8);
    const kit::Font font = kit::Font::named("Helvetica", 0);
    item.titleTextAttributes[ControlState::Normal] = TextAttributes{normal, font, shadow};
    item.titleTextAttributes[ControlState::Highlighted] = TextAttributes{kit::Color::whiteColor(), font, shadow};
}

}  // namespace

std::shared_ptr<kit::ui::BarButtonItem> UINavigationBarTovik::createButtonItem(const std::string& imageName,
                                                                               std::function<void()> action) {
    const bool custom = imageName == "nav_menu_icon.png" || imageName == "back_arrow.png";
    std::shared_ptr<kit::ui::Button> button =
        custom ? std::make_shared<CustomUIButton>() : std::make_shared<kit::ui::Button>();
    button->setFrame({0, 0, 40, 40});
    button->setImage(ThemeSettings::imageNamed(imageName), ControlState::Normal);
    // An empty function is not attached, because calling one on a touch would throw
    // std::bad_function_call.
    if (action) button->addTarget(std::move(action), kit::ui::ControlEvent::TouchUpInside);
    auto item = kit::ui::BarButtonItem::withCustomView(button);
    const auto& table = accessibilityOfImages();
    // The texts go on both the button and the item that wraps it. An image missing from the table
    // leaves both untouched.
    if (auto found = table.find(imageName); found != table.end()) {
        button->accessibilityLabel = SystemHelper::localize(found->second.labelKey);
        button->accessibilityIdentifier = found->second.identifier;
        item->accessibilityLabel = button->accessibilityLabel;
        item->accessibilityIdentifier = button->accessibilityIdentifier;
    }
    return item;
}

std::shared_ptr<kit::ui::BarButtonItem> UINavigationBarTovik::createNavButton(const std::string& title,
                                                                              kit::ui::BarButtonItem::Style style,
                                                                              std::function<void()> action) {
    auto item = kit::ui::BarButtonItem::withTitle(title, style, std::move(action));
    if (style == kit::ui::BarButtonItem::Style::Done) {
        setButtonItemStyle(*item);
    } else {
        setButtonItemNoStyle(*item);
    }
    return item;
}

// Sets the same fields as setButtonItemNoStyle, so either look can be applied over the other with
// nothing left behind. A field added to one belongs in the other too.
void UINavigationBarTovik::setButtonItemStyle(kit::ui::BarButtonItem& item) {
    setTextLook(item, kit::Color::rgb255(241, 243, 245));
    item.tintColor = kDoneTint;
    item.backgroundImages[ControlState::Normal] = StretchableImage{ThemeSettings::imageNamed("save_button.png"), {}};
}

void UINavigationBarTovik::setButtonItemNoStyle(kit::ui::BarButtonItem& item) {
    setTextLook(item, ThemeSettings::getNavbarButtonTextColorNormal());
    item.tintColor = kit::Color::clearColor();
    item.backgroundImages[ControlState::Normal] =
        StretchableImage{ThemeSettings::imageNamed("nav_button.png"), {10, 5, 10, 5}};
}

// The low alpha of 0.125 lets the map show through the circle.
kit::Color mapViewCircleFillColor() { return kit::Color::rgb255(44, 151, 222, 0.125); }

bool isColorLight(const kit::Color& color) {
    kit::Color c = color.clamped();
    double brightness = (299 * c.red + 587 * c.green + 114 * c.blue) / 1000;
    return brightness >= 0.5;
}

}  // namespace tovik
