// A new user in the client's window with the mouse: the channels tab's add button
// offers the ways to add a channel, the QR code row opens the scanner, and a picture
// of a user's link dropped on the window, as the camera's next frame, opens that
// user's profile.
#include <SDL.h>

#include <memory>
#include <string>

#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "kit/camera/QrCode.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/ImageContext.h"
#include "kit/storage/DataFolders.h"
#include "kit/ui/NavigationController.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/channels/QrCodeScannerViewController.h"
#include "ui/channels/SelectChannelViewController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/profile/UserProfileViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using WindowQrCodeScannerTest = WindowProgramFixture;

// A photo of the code as a camera takes it: the code inside the scanner's window.
std::string pictureFileWithCode(const std::string& text) {
    kit::ImageContext context({320, 480}, true, 1);
    context.fillRect({0, 0, 320, 480}, kit::Color::grayColor());
    const auto code = kit::QrCode::encode(text, {150, 150}, 1);
    if (!code) return "";
    context.drawImage(*code, {85, 100, code->size().width, code->size().height});
    const std::string path = (kit::storage::dataFolder() / "user-code.png").string();
    return context.takeImage()->writeAtomically(path) ? path : "";
}

// A file dropped on the window, as the desktop hands it over (SDL frees the name).
void dropOnTheWindow(const std::string& path) {
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(path.c_str());
    SDL_PushEvent(&event);
}

TEST_F(WindowQrCodeScannerTest, AUsersCodeDroppedOnTheScannerOpensHisProfile) {
    const std::string picture = pictureFileWithCode(Constants::usersBaseUrl() + "bob");
    ASSERT_FALSE(picture.empty());
    signInByTheControl("ann", R"({"clts":5,"contact_list":[]})");
    if (HasFatalFailure()) return;
    auto& app = TovikAppDelegate::sharedInstance();
    const auto deck = app.menuController();
    ASSERT_TRUE(pumpUntil([&] {
        return app.window()->rootViewController() == deck && deck->rootViewController() != nullptr &&
               Tovik::getVisibleScreen() == ContactsViewController::kScreenCode;
    })) << ui_->tree();
    waitForPointer();
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-qr-channels-tab"));
    const auto stack = deck->rootViewController();

    ASSERT_TRUE(clickView(ui_->findByIdentifier("button_add_channel"))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return std::dynamic_pointer_cast<SelectChannelViewController>(stack->topViewController()) &&
               ui_->findByText(SystemHelper::localize("scan_qrcode"));
    })) << ui_->tree();
    ui_->saveScreen("window-qr-ways-to-add");

    std::shared_ptr<QrCodeScannerViewController> scanner;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        scanner = std::dynamic_pointer_cast<QrCodeScannerViewController>(stack->topViewController());
        if (!scanner) {
            if (const auto row = centreOfText(SystemHelper::localize("scan_qrcode"))) click(*row);
        }
        return scanner && scanner->capture() && scanner->capture()->isRunning();
    })) << ui_->tree();
    EXPECT_EQ(Tovik::getVisibleScreen(), QrCodeScannerViewController::kScreenCode);
    ui_->saveScreen("window-qr-scanner");

    dropOnTheWindow(picture);
    std::shared_ptr<UserProfileViewController> profile;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        profile = std::dynamic_pointer_cast<UserProfileViewController>(stack->topViewController());
        return profile && Tovik::getVisibleScreen() == UserProfileViewController::kVisibleScreenCode;
    })) << ui_->tree();
    ASSERT_NE(profile->contact(), nullptr);
    EXPECT_EQ(profile->contact()->name(), std::optional<std::string>("bob"));
    settle();
    ui_->saveScreen("window-qr-scanned-user");
}

}  // namespace
}  // namespace tovik
