// The client's window as a person reads it: the controls of the options' screens show
// against what lies behind them, so that a person sees where to click: the alert
// sounds' detail buttons and the passcode's four boxes before a digit is typed.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "audio/AlertSoundType.h"
#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "ui/settings/CustomAlertsViewController.h"
#include "ui/settings/PasscodeViewController.h"
#include "ui/settings/RestrictionsViewController.h"
#include "ui/settings/SoundSelectionViewController.h"

// Last: it brings Xlib, whose macros would clash with the headers above.
#include "WindowProgramFixture.h"

namespace tovik {
namespace {

// WCAG's least contrast for the parts of a control.
constexpr double kControlContrast = 3;

using WindowReadableControlsTest = WindowProgramFixture;

TEST_F(WindowReadableControlsTest, TheAlertSoundsRowsShowTheDetailButtonThatOpensTheSoundSelection) {
    const auto stack = annsOptions();
    ASSERT_TRUE(stack);
    const auto alerts = customAlertsFromTheOptions(stack);
    ASSERT_NE(alerts, nullptr);
    ui_->saveScreen("window-custom-alerts-detail-buttons");

    const auto cell = alerts->tableAlertSounds()->cellForRowAtIndexPath({0, 2});
    ASSERT_NE(cell, nullptr) << ui_->tree();
    const kit::Rect button = cell->convertRectToView(cell->accessoryTypeFrame(), nullptr);
    EXPECT_GE(strongestContrastIn(button, ThemeSettings::getTableGroupBackgroundColor().value()), kControlContrast)
        << "the incoming message's detail button shows";
    click(centreOf(button));
    std::shared_ptr<SoundSelectionViewController> selection;
    EXPECT_TRUE(pumpUntil([&] {
        selection = std::dynamic_pointer_cast<SoundSelectionViewController>(stack->topViewController());
        return selection && selection->soundType() == AlertSoundIncoming;
    }, 5)) << ui_->tree();
}

TEST_F(WindowReadableControlsTest, ThePasscodesFourBoxesShowBeforeADigitIsTyped) {
    const auto stack = annsOptions();
    ASSERT_TRUE(stack);
    const auto restrictions = pushedByRow<RestrictionsViewController>(stack, "label_restrictions");
    ASSERT_TRUE(restrictions) << ui_->tree();
    const auto lock = centreOfText(SystemHelper::localize("label_enable_lock"));
    ASSERT_TRUE(lock) << ui_->tree();
    click(*lock);
    std::shared_ptr<PasscodeViewController> entry;
    ASSERT_TRUE(pumpUntil([&] {
        entry = restrictions->passcodeScreen();
        return entry && entry->isVisible();
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-passcode-empty-boxes");
    const kit::Color behind = ThemeSettings::getBackgroundColor().value();
    for (const auto& box : entry->textPins) {
        ASSERT_TRUE(box->text.empty());
        EXPECT_GE(strongestContrastIn(inWindow(*box), behind), kControlContrast) << box->accessibilityIdentifier;
    }
}

}  // namespace
}  // namespace tovik
