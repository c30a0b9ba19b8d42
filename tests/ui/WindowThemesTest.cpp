// The client's window as a person uses it: from the options, the themes row opens the
// theme selection, whose server themes list testnet's archives; a theme chosen by
// mouse is downloaded, installed and applied, and the screens take its look: the
// selection itself, the options and the screens opened from them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/ui/NavigationController.h"
#include "testnet/TestNetwork.h"
#include "testnet/ThemeArchives.h"
#include "ui/settings/AboutViewController.h"
#include "ui/settings/SettingsViewController.h"
#include "ui/settings/ThemeSelectionViewController.h"
#include "ui/settings/TovikThemesViewController.h"

// Last: it brings Xlib, whose macros would clash with the headers above.
#include "WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowThemesTest : public WindowProgramFixture {
protected:
    static bool inOcean(const std::optional<kit::Color>& colour) {
        return colour && std::round(colour->red * 255) == testnet::ThemeArchives::kOceanRed;
    }
};

TEST_F(WindowThemesTest, AThemeFromTestnetChangesTheLookOfTheScreens) {
    const auto stack = annsOptions();
    ASSERT_NE(stack, nullptr);
    const auto selection = clickTextFor<ThemeSelectionViewController>(*stack, SystemHelper::localize("label_themes"));
    ASSERT_NE(selection, nullptr) << ui_->tree();
    ui_->saveScreen("window-theme-selection");
    const auto themes =
        clickTextFor<TovikThemesViewController>(*stack, SystemHelper::localize("button_tovik_theme"));
    ASSERT_NE(themes, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return !themes->busy() && ui_->findByText("Ocean") != nullptr; })) << ui_->tree();
    ui_->saveScreen("window-server-themes");

    settle();
    const auto ocean = centreOfText("Ocean");
    ASSERT_TRUE(ocean);
    click(*ocean);
    // The server themes go back to the selection, which is the stack's top from the start
    // of that move: a click on its back button before the move ends is lost.
    ASSERT_TRUE(pumpUntil([&] { return stack->topViewController() == selection && !stack->isTransitioning() &&
                                       TovikConfig::get()->getThemeName() == "ocean"; }, 10))
        << ui_->tree();
    EXPECT_TRUE(inOcean(selection->view()->backgroundColor));
    ui_->saveScreen("window-theme-ocean");

    // The options and the screens opened from them.
    const auto optionsInOcean = [&] {
        return std::dynamic_pointer_cast<SettingsViewController>(stack->topViewController()) &&
               stack->topViewController()->isViewLoaded() &&
               inOcean(stack->topViewController()->view()->backgroundColor);
    };
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (stack->topViewController() != selection) return std::nullopt;
            return centreOfShown(ui_->findByIdentifier("button_back"));
        },
        optionsInOcean))
        << ui_->tree();
    ui_->saveScreen("window-options-ocean");
    const auto about = clickTextFor<AboutViewController>(*stack, SystemHelper::localize("label_support"));
    ASSERT_NE(about, nullptr) << ui_->tree();
    EXPECT_TRUE(inOcean(about->view()->backgroundColor));
    ui_->saveScreen("window-about-ocean");
}

}  // namespace
}  // namespace tovik
