// A Bluetooth LE push-to-talk button in reach, as tovik --ble-button puts one there, in
// the client's window with the mouse: from the options the push-to-talk button row and
// its wireless button row list the button the scan finds, its row opens its details,
// and Connect connects it.
#include <memory>
#include <string>

#include "config/TovikConfig.h"
#include "kit/bluetooth/FakeCentral.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "ui/settings/BlueToothDetailsViewController.h"
#include "ui/settings/BlueToothLeViewController.h"
#include "ui/settings/SettingsPttButtonViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowBlueToothButtonTest : public WindowProgramFixture {};

TEST_F(WindowBlueToothButtonTest, TheButtonInReachIsFoundAndItsDetailsConnectIt) {
    const auto central = kit::bluetooth::FakeCentral::installWithButton("TOVIK BUTTON");
    TovikConfig::get()->setBlueToothLe(true);
    const auto stack = annsOptions();
    ASSERT_NE(stack, nullptr);
    const auto buttons = pushedByRow<SettingsPttButtonViewController>(stack, "title_ptt_button");
    ASSERT_NE(buttons, nullptr) << ui_->tree();
    const auto list = pushedByRow<BlueToothLeViewController>(stack, "wireless_button");
    ASSERT_NE(list, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return list->devices().size() == 1 && centreOfText("TOVIK BUTTON");
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-ble-buttons");

    std::shared_ptr<BlueToothDetailsViewController> details;
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (stack->topViewController() != list) return std::nullopt;
            return centreOfText("TOVIK BUTTON");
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

}  // namespace
}  // namespace tovik
