/*
 * Puts up a bare screen with one localized title, used in the navigation bar and as a heading, and
 * reports its code as the visible screen.
 */
#include "ui/common/StandInListScreen.h"

#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/Label.h"

namespace tovik {

StandInListScreen::StandInListScreen(int screenCode, std::string titleKey)
    : screenCode_(screenCode), titleKey_(std::move(titleKey)) {}

void StandInListScreen::viewDidLoad() {
    TovikViewController::viewDidLoad();
    title = SystemHelper::localize(titleKey_);
    navigationItem()->title = title;
    view()->backgroundColor = kit::Color::whiteColor();
    auto heading = std::make_shared<kit::ui::Label>();
    heading->text = title;
    heading->textAlignment = kit::ui::TextAlignment::Center;
    // Centred on the screen's width as read at load, not the view's.
    heading->setFrame({0, 120, kit::Screen::bounds().width(), 40});
    view()->addSubview(heading);
}

void StandInListScreen::viewWillAppear(bool animated) {
    TovikViewController::viewWillAppear(animated);
    // Set on each appearance, not once at load, so coming back from another screen records this
    // code again.
    Tovik::setVisibleScreen(screenCode_);
}

}  // namespace tovik
