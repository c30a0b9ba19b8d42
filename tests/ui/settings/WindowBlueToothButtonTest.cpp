// A Bluetooth LE push-to-talk button in reach, as tovik --ble-button puts one there, in
// the client's window with the mouse: from the options the push-to-talk button row and
// its wireless button row list the button the scan finds, its row opens its details,
// and Connect connects it. The button is listed by its name when the known buttons hold
// it, and by the button service it advertises when they do not.
#include <memory>
#include <string>

#include "config/TovikConfig.h"
#include "kit/bluetooth/FakeCentral.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "ui/settings/BlueToothDetailsViewController.h"
#include "ui/common/HeaderView.h"
#include "ui/settings/BlueToothLeViewController.h"
#include "ui/settings/SettingsPttButtonViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowBlueToothButtonTest : public WindowProgramFixture,
                                  public ::testing::WithParamInterface<std::string> {};

TEST_P(WindowBlueToothButtonTest, TheButtonInReachIsFoundAndItsDetailsConnectIt) {
    const std::string name = GetParam();
    const auto central = kit::bluetooth::FakeCentral::installWithButton(name);
    TovikConfig::get()->setBlueToothLe(true);
    const auto stack = annsOptions();
    ASSERT_NE(stack, nullptr);
    const auto buttons = pushedByRow<SettingsPttButtonViewController>(stack, "title_ptt_button");
    ASSERT_NE(buttons, nullptr) << ui_->tree();
    const auto list = pushedByRow<BlueToothLeViewController>(stack, "wireless_button");
    ASSERT_NE(list, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return list->devices().size() == 1 && centreOfText(name);
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-ble-buttons");
    // The scan's spinner keeps clear of the screen's left edge: there its header looks as it
    // does right of the spinner, before the title.
    const auto& spinner = list->headerView()->activity;
    ASSERT_TRUE(spinner->isAnimating()) << ui_->tree();
    const auto shot = ui_->screenshot();
    const auto frame = inWindow(*spinner);
    for (double y = frame.y(); y < frame.y() + frame.height(); ++y) {
        const auto edge = shot->pixelAtPoint({3, y});
        const auto clear = shot->pixelAtPoint({frame.x() + frame.width() - 1, y});
        EXPECT_EQ(edge.red, clear.red) << "a spoke at the left edge, y " << y;
    }

    std::shared_ptr<BlueToothDetailsViewController> details;
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (stack->topViewController() != list) return std::nullopt;
            return centreOfText(name);
        },
        [&] {
            kit::Clock::advance(0.1);
            details = std::dynamic_pointer_cast<BlueToothDetailsViewController>(stack->topViewController());
            return details && Tovik::getVisibleScreen() == BlueToothDetailsViewController::kVisibleScreenCode;
        }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-ble-details");
    const auto connect = SystemHelper::localize("button_connect");
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (!central->connects().empty()) return std::nullopt;
            return centreOfBarButton(*stack->navigationBar(), connect);
        },
        [&] {
            kit::Clock::advance(0.1);
            return !central->connects().empty() && centreOfText(SystemHelper::localize("label_connected"));
        }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-ble-details-connected");
}

INSTANTIATE_TEST_SUITE_P(Names, WindowBlueToothButtonTest, ::testing::Values("TOVIK BUTTON", "PTT-One"),
                         [](const auto& info) { return info.index == 0 ? "KnownByName" : "KnownByItsService"; });

}  // namespace
}  // namespace tovik
