// A new channel made in the client's window as a person makes one, and joined by
// another user's client program: from the channels screen's add button the chooser's
// create row opens the empty profile, where olga types the name, protects it with a
// password, chooses a picture from the photo library and records a greeting with the
// microphone, then saves; the invitation screen follows and leads to the channel's
// talk screen, where the new channel, which the network serves as it serves every
// channel its clients create, connects. ben's client finds the channel by the
// service's search; the channel refuses him a wrong password and takes him with the
// right one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/TovikAppDelegate.h"
#include "audio/PlayerRecorderHelper.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "drivers/ControlledProgram.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/permissions/Permissions.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "support/Eventually.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "testnet/ProfileServer.h"
#include "testnet/ServedChannels.h"
#include "testnet/ServicePages.h"
#include "testnet/TestNetwork.h"
#include "testnet/WebServer.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/channels/SelectChannelViewController.h"
#include "ui/common/CustomTableViewCell.h"
#include "ui/common/SettingCells.h"
#include "ui/common/Slydeck.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/InviteUsersToChannelViewController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {
namespace {
// Before Xlib, whose Status macro would stand for the permission's.
void allowThePhotoLibrary() {
    kit::Permissions::setStatus(kit::Permissions::Kind::PhotoLibrary, kit::Permissions::Status::Authorized);
}
}  // namespace
}  // namespace tovik

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using test::ClientProgram;
using test::dataFolder;
using test::ok;

constexpr const char* kChannel = "club";
constexpr const char* kPassword = "hill-top";

class WindowCreateChannelTest : public WindowProgramFixture {
protected:
    static kit::Point centreOf(const std::shared_ptr<kit::ui::View>& view) {
        const auto rect = view->convertRectToView(view->bounds(), nullptr);
        return kit::Point{rect.x() + rect.width() / 2, rect.y() + rect.height() / 2};
    }
    // The client program's control blocks the thread that asks it: the call runs on a
    // thread of its own while the window and the main loop go on. Its answer.
    template <class Call>
    auto whilePumping(Call call) {
        auto answer = std::async(std::launch::async, call);
        pumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                  test::kHangBoundSeconds + 30);
        return answer.get();
    }
    // The profile's page scrolled so that the view shows, as a person scrolls to it.
    void reveal(const std::shared_ptr<kit::ui::View>& view) {
        const auto inPage = view->convertRectToView(view->bounds(), profile->scrollEx.get());
        profile->scrollEx->setContentOffset({0, std::max(0.0, inPage.y() - 100)});
        pumpUntil([] { return false; }, 0.05);
    }
    // The cell of the first public row of the kind.
    template <class Cell>
    std::shared_ptr<Cell> cellOf(int kind) const {
        for (size_t row = 0; row < profile->arrayValidRows.size(); ++row)
            if (profile->arrayValidRows[row]->rowType == kind)
                return std::dynamic_pointer_cast<Cell>(
                    profile->tablePublicChannelInfo->cellForRowAtIndexPath({0, static_cast<int64_t>(row)}));
        return nullptr;
    }
    // A click into the field, the text typed on the keyboard, then Return.
    testing::AssertionResult typeInto(const std::shared_ptr<kit::ui::TextField>& field, const std::string& text) {
        if (!field) return testing::AssertionFailure() << "no field\n" << ui_->tree();
        reveal(field);
        if (!pumpUntil([&] {
                if (field->isFirstResponder()) return true;
                click(centreOf(field));
                return false;
            }))
            return testing::AssertionFailure() << "the field takes no typing\n" << ui_->tree();
        typeKeys(text);
        const bool typed = pumpUntil([&] { return field->text == text; });
        field->resignFirstResponder();
        if (!typed) return testing::AssertionFailure() << "typed \"" << field->text << "\"";
        return testing::AssertionSuccess();
    }

    std::shared_ptr<ChannelProfileViewController> profile;
};

TEST_F(WindowCreateChannelTest, ANewUserCreatesAProtectedChannelWithAPictureAndAGreetingThatAnotherClientFindsAndJoins) {
    // ben signs in before olga's window moves its clock on, so that his proofs fall
    // within the login server's time window.
    ClientProgram ben("ben", (dataFolder() / "testnet-resources").string());
    ASSERT_EQ(ben.registerAndSignIn("ben"), "");

    auto& network = *ui_->network();
    const auto directory = network.loginServers().channels();
    // One picture in the photo library, which the user lets the client use.
    allowThePhotoLibrary();
    bool saved = false;
    kit::PhotoLibrary::saveImage(kit::Image::filled({400, 300}, kit::Color::rgb255(40, 120, 200)),
                                 [&saved](const std::string&) { saved = true; });

    letVoiceGoAsDatagrams();
    signInByTheControl("olga", R"({"clts":5,"contact_list":[]})");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pumpUntil([&] { return saved; }));
    const auto photos = kit::PhotoLibrary::assets();
    ASSERT_EQ(photos.size(), 1u);
    auto& app = TovikAppDelegate::sharedInstance();
    const auto deck = app.menuController();
    ASSERT_TRUE(pumpUntil([&] {
        return app.window()->rootViewController() == deck && deck->rootViewController() != nullptr &&
               Tovik::getVisibleScreen() == ContactsViewController::kScreenCode;
    })) << ui_->tree();
    waitForPointer();

    // The channels screen from the menu, then its add button: the chooser.
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-create-channel-channels"));
    const auto stack = deck->rootViewController();
    std::shared_ptr<SelectChannelViewController> chooser;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        chooser = std::dynamic_pointer_cast<SelectChannelViewController>(stack->topViewController());
        if (chooser) return true;
        if (const auto add = ui_->findByIdentifier("button_add_channel")) click(centreOf(add));
        return false;
    })) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return ui_->findByText(SystemHelper::localize("channel_create")) != nullptr; }))
        << ui_->tree();
    ui_->saveScreen("window-create-channel-chooser");

    // The chooser's create row: the empty profile.
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        profile = std::dynamic_pointer_cast<ChannelProfileViewController>(stack->topViewController());
        if (profile) return true;
        if (const auto row = centreOfText(SystemHelper::localize("channel_create"))) click(*row);
        return false;
    })) << ui_->tree();
    ASSERT_EQ(profile->mode(), ChannelProfileViewController::kModeCreate);
    settle();
    ui_->saveScreen("window-create-channel-empty");

    // The name, then the password switch and the password.
    const auto nameCell = std::dynamic_pointer_cast<EditingTableViewCell>(profile->tableName->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(nameCell) << ui_->tree();
    ASSERT_TRUE(typeInto(nameCell->textField, kChannel));
    const auto toggle = cellOf<SwitchTableViewCell>(ChannelInfoRowPasswordSwitch);
    ASSERT_TRUE(toggle) << ui_->tree();
    reveal(toggle->uiSwitch);
    click(centreOf(toggle->uiSwitch));
    ASSERT_TRUE(pumpUntil([&] { return cellOf<EditingTableViewCell>(ChannelInfoRowPasswordEntry) != nullptr; }))
        << ui_->tree();
    EXPECT_TRUE(profile->requirePassword.value_or(false)) << "one click turns the switch on";
    const auto passwordCell = cellOf<EditingTableViewCell>(ChannelInfoRowPasswordEntry);
    EXPECT_TRUE(passwordCell->textField->secureTextEntry);
    ASSERT_TRUE(typeInto(passwordCell->textField, kPassword));

    // The picture: the camera button's menu, the library, the one picture.
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        if (ui_->findByText(SystemHelper::localize("menu_choose_existing"))) return true;
        // The menu bar over the picture hides after a while; a click on the picture
        // brings it back.
        profile->scrollEx->setContentOffset({0, 0});
        click(centreOf(profile->buttonCamera->hidden || !profile->buttonCamera->window() ? profile->buttonProfilePicture
                                                                                           : profile->buttonCamera));
        return false;
    })) << ui_->tree();
    ui_->saveScreen("window-create-channel-picture-menu");
    const std::string photo = "picker_photo_" + photos.front().path.filename().string();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        if (ui_->findByIdentifier(photo)) return true;
        if (const auto choice = centreOfText(SystemHelper::localize("menu_choose_existing"))) click(*choice);
        return false;
    })) << ui_->tree();
    ui_->saveScreen("window-create-channel-photo-library");
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        if (profile->newProfileImage && !ui_->findByIdentifier(photo)) return true;
        if (const auto button = ui_->findByIdentifier(photo)) click(centreOf(button));
        return false;
    })) << ui_->tree();

    // The greeting: the voice row's record button, three seconds, the button again.
    EXPECT_TRUE(profile->requirePassword.value_or(false)) << "the password switch stays on after the picker";
    const auto recordButton = [&] {
        const auto cell = profile->cellForType(ChannelInfoRowVoice);
        return cell ? cell->buttonRecord : nullptr;
    };
    ASSERT_TRUE(recordButton()) << ui_->tree();
    reveal(recordButton());
    click(centreOf(recordButton()));
    ASSERT_TRUE(pumpUntil([&] { return profile->recorderStarted; })) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return profile->currentRecordProgress >= 3;
    })) << ui_->tree();
    ui_->saveScreen("window-create-channel-recording");
    click(centreOf(recordButton()));
    ASSERT_TRUE(pumpUntil([&] { return !profile->recorderStarted && profile->playerRecorder->hasVoiceData(); }))
        << ui_->tree();
    profile->scrollEx->setContentOffset({0, 0});
    settle();
    ui_->saveScreen("window-create-channel-filled");

    // Save: the channel, its picture and greeting on the service, then the invitations.
    ASSERT_TRUE(clickBarButtonTitled(*stack->navigationBar(), SystemHelper::localize("button_save"))) << ui_->tree();
    // The invitations come over the window's screens, with a bar of their own.
    std::shared_ptr<InviteUsersToChannelViewController> invite;
    ASSERT_TRUE(pumpUntil(
        [&] {
            kit::Clock::advance(0.1);
            for (const auto& below : std::vector<std::shared_ptr<kit::ui::ViewController>>{profile, stack, deck}) {
                const auto shown = below->presentedViewController();
                const auto shownStack = std::dynamic_pointer_cast<kit::ui::NavigationController>(shown);
                invite = std::dynamic_pointer_cast<InviteUsersToChannelViewController>(
                    shownStack ? shownStack->topViewController() : shown);
                if (invite) break;
            }
            return invite && !ui_->isBusy();
        },
        test::kHangBoundSeconds))
        << ui_->tree();
    const auto stored = directory->find(kChannel);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->owner, "olga");
    EXPECT_EQ(stored->passhash, StringHelper::md5hex(kPassword));
    ASSERT_TRUE(pumpUntil([&] {
        const auto items = network.profileServer().items(kChannel, true);
        return !items.picture.empty() && !items.thumbnail.empty() && !items.voice.empty();
    })) << "the picture, its thumbnail and the greeting reach the profile server";
    settle();
    ui_->saveScreen("window-create-channel-invite");

    // The invitation screen's Cancel: the new channel's talk screen.
    ASSERT_TRUE(clickBarButtonTitled(*invite->navBar(), SystemHelper::localize("button_cancel")))
        << ui_->tree();
    std::shared_ptr<TalkViewController> talk;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        talk = std::dynamic_pointer_cast<TalkViewController>(stack->topViewController());
        return talk && talk->contact() && talk->contact()->name() == kChannel &&
               Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
    })) << ui_->tree();
    // Her own channel connects, and she may talk in it.
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return talk->contact()->isOnline() && talk->layout()->buttonPressToTalk->enabled;
    })) << "the new channel connects to its owner\n"
        << ui_->tree();
    ASSERT_NE(network.servedChannels().location(kChannel), nullptr) << "the network serves it";
    settle();
    ui_->saveScreen("window-create-channel-talk");

    // ben's client finds the channel by a part of its name. A wrong password is
    // refused; with the right one he joins.
    ASSERT_TRUE(whilePumping([&] { return ok(ben.send({{"op", "channelsearch"}, {"text", "clu"}})); })) << ben.log();
    const auto found = whilePumping([&] { return ben.wait("EVENT_CHANNEL_SEARCH_COMPLETED"); });
    ASSERT_TRUE(found.is_object()) << ben.log();
    EXPECT_EQ(found.value("contacts", nlohmann::json()), nlohmann::json::array({kChannel})) << found.dump();
    const auto onlineForBen = [&] {
        return ben.send({{"op", "select"}, {"channel", kChannel}}).value("online", false);
    };
    ASSERT_TRUE(whilePumping([&] {
        return ok(ben.send({{"op", "channeladd"}, {"channel", kChannel}, {"password", "valley"}}));
    })) << ben.log();
    EXPECT_FALSE(whilePumping([&] { return ben.wait("INVALID_CHANNEL_PASSWORD"); }).is_null()) << ben.log();
    EXPECT_FALSE(whilePumping(onlineForBen));
    ASSERT_TRUE(whilePumping([&] { return ok(ben.send({{"op", "remove"}, {"channel", kChannel}})); })) << ben.log();
    ASSERT_TRUE(whilePumping([&] {
        return ok(ben.send({{"op", "channeladd"}, {"channel", kChannel}, {"password", kPassword}}));
    })) << ben.log();
    EXPECT_TRUE(whilePumping([&] {
        return test::eventually([&] {
            if (onlineForBen()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return false;
        });
    })) << "ben's client has the channel online\n"
        << ben.log();
    EXPECT_EQ(directory->find(kChannel)->subscribers.count("ben"), 1u) << "ben is among the channel's subscribers";

    EXPECT_TRUE(whilePumping([&] { return ok(ben.send({{"op", "quit"}})); }));
    EXPECT_EQ(whilePumping([&] { return ben.finish(); }), 0) << ben.log();
}

}  // namespace
}  // namespace tovik
