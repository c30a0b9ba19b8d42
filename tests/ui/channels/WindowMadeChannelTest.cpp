// A channel its owner made in the program works as one the test network serves:
// in the client's window, with the mouse, olga finds ben, who joined it from his
// own client, in its users tab, and his row's Make moderator puts him in the
// profile's moderators list; her channel open to pictures from anyone takes one from
// its talk screen's camera button; once ben has talked, her moderator tools offer
// to block, mute, bounce and rate him. The owner of a protected channel she made
// reaches its trusted users from the profile.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "contacts/Channel.h"
#include "foundation/SystemHelper.h"
#include "kit/ui/NavigationController.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/common/CameraViewController.h"
#include "ui/moderation/ModeratorsViewController.h"
#include "ui/moderation/TrustedUsersViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/UserProfileViewController.h"
#include "ui/talk/TalkViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using test::ClientProgram;
using test::dataFolder;
using test::ok;

class WindowMadeChannelTest : public WindowProgramFixture {};

TEST_F(WindowMadeChannelTest, TheOwnerFindsAJoinedUserInUsersAndMakesHimAModeratorSheThenSeesListed) {
    // ben signs in before the window moves its clock on, so that his proofs fall
    // within the login server's time window.
    ClientProgram ben("ben", (dataFolder() / "testnet-resources").string());
    ASSERT_EQ(ben.registerAndSignIn("ben"), "");
    letVoiceGoAsDatagrams();
    const auto deck = signInToTheContacts("olga", R"({"clts":5,"contact_list":[]})");
    ASSERT_NE(deck, nullptr);
    const auto club = madeChannel("club", "", 0);
    ASSERT_NE(club, nullptr);
    joinsWithItOnline(ben, "club");
    ASSERT_NE(talkScreenOf(deck, "club"), nullptr) << ui_->tree();
    waitForPointer();
    const auto tabs = tabsFromTheEye(deck);
    ASSERT_NE(tabs, nullptr) << ui_->tree();

    // The users tab lists ben.
    const auto users = clickTabOf<ChannelUsersViewController>(*tabs, [&](const kit::ui::NavigationController& tab) {
        kit::Clock::advance(0.1);
        return std::dynamic_pointer_cast<ChannelUsersViewController>(tab.topViewController()) && ui_->findByText("ben");
    });
    ui_->saveScreen("window-made-channel-users");
    ASSERT_NE(users, nullptr) << "ben is not listed\n" << ui_->tree();

    // His row, then Make moderator.
    std::shared_ptr<UserProfileViewController> bens;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        bens = std::dynamic_pointer_cast<UserProfileViewController>(users->topViewController());
        if (!bens) {
            if (const auto row = ui_->findByText("ben")) click(centreOf(row));
        }
        return bens && !bens->arrayValidActionRows.empty();
    })) << ui_->tree();
    const std::string makeModerator = SystemHelper::localize("menu_make_moderator");
    ASSERT_TRUE(wheelToText(centreOf(bens->view()), makeModerator, inWindow(*tabs->tabBar()).y() - 20))
        << ui_->tree();
    ui_->saveScreen("window-made-channel-member-actions");
    ASSERT_TRUE(clickUntil([&] { return centreOfText(makeModerator); },
                           [&] {
                               const auto listed = ui_->network()->loginServers().channels()->find("club");
                               return listed && listed->moderators == std::vector<std::string>{"ben"};
                           }))
        << "the directory keeps no moderator\n"
        << ui_->tree();

    // The profile tab's moderators button: ben listed.
    std::shared_ptr<ChannelProfileViewController> profile;
    const auto stack = clickTabOf<ChannelProfileViewController>(*tabs, [&](const kit::ui::NavigationController& tab) {
        profile = std::dynamic_pointer_cast<ChannelProfileViewController>(tab.topViewController());
        return profile && profile->buttonModerators && !ui_->isBusy();
    });
    ASSERT_NE(stack, nullptr) << ui_->tree();
    std::shared_ptr<ModeratorsViewController> moderators;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        moderators = std::dynamic_pointer_cast<ModeratorsViewController>(stack->topViewController());
        if (moderators) return true;
        const auto inPage = profile->buttonModerators->convertRectToView(profile->buttonModerators->bounds(),
                                                                         profile->scrollEx.get());
        profile->scrollEx->setContentOffset({0, std::max(0.0, inPage.y() - 100)});
        click(centreOf(profile->buttonModerators));
        return false;
    })) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        const auto& rows = moderators->rows();
        return rows.size() == 1 && rows[0].contact->name() == "ben" && !ui_->isBusy();
    })) << ui_->tree();
    ui_->saveScreen("window-made-channel-moderators");
    EXPECT_TRUE(whilePumping([&] { return ok(ben.send({{"op", "quit"}})); }));
}

TEST_F(WindowMadeChannelTest, TheCameraButtonOfAChannelOpenToPicturesOpensTheCamera) {
    const auto olga = olgaOnHerChannel("club", "", 0);
    ASSERT_NE(olga.talk, nullptr);
    const auto& talk = olga.talk;
    const auto& deck = olga.deck;
    const auto stack = deck->rootViewController();
    std::shared_ptr<CameraViewController> camera;
    const bool opened = clickUntil([&]() -> std::optional<kit::Point> { return centreOfShown(talk->layout()->buttonCamera); },
                                   [&] {
                                       kit::Clock::advance(0.1);
                                       camera = std::dynamic_pointer_cast<CameraViewController>(stack->topViewController());
                                       return (camera && camera->isVisible()) || ui_->visibleAlert() != nullptr;
                                   });
    ui_->saveScreen("window-made-channel-camera");
    ASSERT_TRUE(opened) << ui_->tree();
    EXPECT_TRUE(camera && camera->isVisible()) << ui_->tree();
}

TEST_F(WindowMadeChannelTest, TheOwnersModeratorToolsOfferBlockMuteBounceAndRateOnTheUserWhoLastTalked) {
    ASSERT_FALSE(microphoneInput("ben", 2).empty()) << "espeak-ng and sox make the phrase";
    const auto ben = signedInSpeaker("ben");
    ASSERT_TRUE(ben);
    const auto olga = olgaOnHerChannel("club", "", 0);
    ASSERT_NE(olga.talk, nullptr);
    const auto& deck = olga.deck;
    const auto& club = olga.channel;
    auto talk = olga.talk;
    joinsWithItOnline(*ben, "club");
    ASSERT_TRUE(holdsWhilePumping([&] { return ok(ben->send({{"op", "talk"}, {"channel", "club"}})); })) << ben->log();
    ASSERT_TRUE(pumpUntil([&] { return club->lastActiveAuthor() == "ben" && !club->lastActiveVid().value_or("").empty(); }))
        << "olga hears ben\n"
        << ben->log();
    // The message selects club again: the talk screen on top is the one to use.
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        talk = std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController());
        return talk != nullptr && talk->contact() == club;
    })) << ui_->tree();
    ASSERT_EQ(talk->toolMenu(), ToolMenuModeratorTools);
    // He lets go; once his message has ended, the tools button is the screen's own again.
    ASSERT_TRUE(holdsWhilePumping([&] { return ok(ben->send({{"op", "release"}})); })) << ben->log();
    const std::string toolsLabel = SystemHelper::localize("label_moderator_tools");
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return ui_->findByLabel(toolsLabel) == talk->layout()->buttonTools;
    })) << ui_->tree();

    const auto& tools = talk->layout()->viewModeratorTools;
    ASSERT_TRUE(clickUntil(
        [&] { return centreOfShown(ui_->findByLabel(toolsLabel)); },
        [&] {
            kit::Clock::advance(0.1);
            return tools->visible() && !talk->moderatorToolsBusy();
        }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-made-channel-tools-on-the-speaker");
    for (const char* key : {"label_block_last_user", "label_mute_last_user", "label_bounce_last_user"})
        EXPECT_NE(ui_->findByText(SystemHelper::localize(key, "%username%", "ben")), nullptr) << key << "\n"
                                                                                                << ui_->tree();
    EXPECT_NE(ui_->findByText(SystemHelper::localize("rate_contact", "%contact%", "ben")), nullptr) << ui_->tree();
    EXPECT_TRUE(whilePumping([&] { return ok(ben->send({{"op", "quit"}})); }));
}

TEST_F(WindowMadeChannelTest, TheOwnerOfAProtectedChannelSheMadeOpensItsTrustedUsersFromTheProfile) {
    // The create screen's third type, "Protected".
    const auto olga = olgaOnHerChannel("club", "", 2);
    ASSERT_NE(olga.talk, nullptr);
    const auto& deck = olga.deck;
    const auto tabs = tabsFromTheEye(deck);
    ASSERT_NE(tabs, nullptr) << ui_->tree();
    std::shared_ptr<ChannelProfileViewController> profile;
    const auto stack = channelProfileTab(*tabs, profile, [&](const ChannelProfileViewController& shown) {
        kit::Clock::advance(0.1);
        return shown.buttonBlockedUsers && !ui_->isBusy();
    });
    ASSERT_NE(stack, nullptr) << ui_->tree();
    settle();
    const auto scrollMiddle = centreOf(profile->scrollEx);
    for (int notch = 0; notch < 30; ++notch) wheelNotch(scrollMiddle, false);
    settle();
    ui_->saveScreen("window-made-protected-channel-staff-buttons");
    ASSERT_NE(profile->buttonTrustedUsers, nullptr) << "the owner of a protected channel has its trusted users\n"
                                                    << ui_->tree();
    EXPECT_TRUE(clickUntil([&] { return centreOfShown(profile->buttonTrustedUsers); },
                           [&] {
                               kit::Clock::advance(0.1);
                               return std::dynamic_pointer_cast<TrustedUsersViewController>(stack->topViewController()) !=
                                      nullptr;
                           }))
        << ui_->tree();
}

}  // namespace
}  // namespace tovik
