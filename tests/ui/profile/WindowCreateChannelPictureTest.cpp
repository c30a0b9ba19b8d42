// Picking a picture while creating a channel, in the client's window, as a person does
// it: olga types the new channel's name, the keyboard up, then clicks the camera of
// the picture's bar and "Choose an existing photo". The photo library shows whole,
// with the keyboard gone; the name typed stays.
#include <memory>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextField.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/channels/SelectChannelViewController.h"
#include "ui/common/SettingCells.h"
#include "ui/profile/ChannelProfileViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using WindowCreateChannelPictureTest = WindowProgramFixture;

TEST_F(WindowCreateChannelPictureTest, ThePhotoLibraryOpensWithTheKeyboardGone) {
    test::allowThePhotoLibrary();
    bool saved = false;
    kit::PhotoLibrary::saveImage(kit::Image::filled({400, 300}, kit::Color::rgb255(40, 120, 200)),
                                 [&saved](const std::string&) { saved = true; });
    const auto deck = signInToTheContacts("olga", R"({"clts":5,"contact_list":[]})");
    ASSERT_NE(deck, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return saved; }));
    waitForPointer({160, 10});
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-create-picture-channels"));
    const auto stack = deck->rootViewController();
    ASSERT_NE(clickTextFor<SelectChannelViewController>(*stack, SystemHelper::localize("button_add_channel")), nullptr)
        << ui_->tree();
    settle();
    const auto profile = clickTextFor<ChannelProfileViewController>(*stack, SystemHelper::localize("channel_create"));
    ASSERT_NE(profile, nullptr) << ui_->tree();
    settle();

    // The name typed, its field still taking keys.
    const auto nameCell =
        std::dynamic_pointer_cast<EditingTableViewCell>(profile->tableName->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(nameCell, nullptr) << ui_->tree();
    const auto& field = nameCell->textField;
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(field); }, [&] { return field->isFirstResponder(); }))
        << ui_->tree();
    typeKeys("club");
    ASSERT_TRUE(pumpUntil([&] { return field->text == "club" && kit::ui::Keyboard::isVisible(); })) << ui_->tree();

    // The bar's camera (the picture brings the bar back while it hides), then the library.
    const std::string existing = SystemHelper::localize("menu_choose_existing");
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (centreOfText(existing)) return std::nullopt;
            if (profile->buttonCamera->hidden || profile->viewMenu->hidden ||
                profile->viewMenu->frame().height() < profile->fmViewMenu.height())
                return centreOfShown(profile->buttonProfilePicture);
            return centreOfShown(profile->buttonCamera);
        },
        [&] { return centreOfText(existing).has_value(); }))
        << ui_->tree();
    const std::string photo = "picker_photo_" + kit::PhotoLibrary::assets().front().path.filename().string();
    ASSERT_TRUE(clickUntil([&]() -> std::optional<kit::Point> { return centreOfText(existing); },
                           [&] { return ui_->findByIdentifier(photo) != nullptr; }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-create-channel-library-without-keyboard");
    EXPECT_FALSE(kit::ui::Keyboard::isVisible()) << "the keyboard went down";
    EXPECT_EQ(field->text, "club");
}

}  // namespace
}  // namespace tovik
