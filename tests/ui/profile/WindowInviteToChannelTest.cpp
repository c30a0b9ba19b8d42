// A channel member in the client's window with the mouse: from the talk screen of
// news, on her list as the trending screen adds it, the options eye leads to the
// users tab, whose invite button opens the invitation screen; ben's row and Invite
// send her contact ben, a second client program, the invitation, and he joins news
// from it.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "drivers/ControlledProgram.h"
#include "foundation/SystemHelper.h"
#include "hub/ScreenNameTable.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "testnet/LoginChannels.h"
#include "testnet/ServedChannels.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/profile/InviteUsersToChannelViewController.h"
#include "ui/talk/TalkViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using test::ClientProgram;
using test::dataFolder;
using test::ok;

class WindowInviteToChannelTest : public WindowProgramFixture {
protected:
    void SetUp() override {
        WindowProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        // news: olga's channel, served from a location of the network's own.
        testnet::LoginChannel channel;
        channel.owner = "olga";
        ui_->network()->loginServers().channels()->add("news", channel);
        ASSERT_NE(ui_->network()->servedChannels().serve("news", "olga", 0), nullptr);
    }
    static kit::Point centreOf(const std::shared_ptr<kit::ui::View>& view) {
        const auto rect = view->convertRectToView(view->bounds(), nullptr);
        return kit::Point{rect.x() + rect.width() / 2, rect.y() + rect.height() / 2};
    }
    // The screen of the kind that the window's screens present, one over the other; null when none is.
    template <class Screen>
    static std::shared_ptr<Screen> presented(const std::shared_ptr<kit::ui::ViewController>& root) {
        for (auto shown = root->presentedViewController(); shown; shown = shown->presentedViewController())
            if (const auto screen = std::dynamic_pointer_cast<Screen>(shown)) return screen;
        return nullptr;
    }
};

TEST_F(WindowInviteToChannelTest, AFriendInvitedFromTheUsersTabJoinsTheChannelFromHisInvitation) {
    ClientProgram ben("ben", (dataFolder() / "testnet-resources").string());
    ASSERT_EQ(ben.registerAndSignIn("ben"), "");
    letVoiceGoAsDatagrams();
    signInByTheControl("ann", R"({"clts":5,"contact_list":[]})");
    if (HasFatalFailure()) return;
    auto& app = TovikAppDelegate::sharedInstance();
    const auto deck = app.menuController();
    ASSERT_TRUE(pumpUntil([&] {
        return app.window()->rootViewController() == deck && deck->rootViewController() != nullptr &&
               Tovik::getVisibleScreen() == ContactsViewController::kScreenCode;
    })) << ui_->tree();
    // Ann and ben, each in the other's list, and ben's presence with ann.
    EXPECT_EQ(send({{"op", "add"}, {"username", "ben"}}).value("ok", false), true);
    ASSERT_TRUE(whilePumping([&] { return ok(ben.send({{"op", "add"}, {"username", "ann"}})); })) << ben.log();
    ASSERT_TRUE(pumpUntil(
        [&] {
            const auto friendBen = Tovik::getContactList()->getUser("ben");
            return friendBen && friendBen->authorized() && friendBen->isOnline();
        },
        test::kHangBoundSeconds))
        << ui_->tree();
    // News on her list, as the trending screen added it; its talk screen.
    EXPECT_EQ(send({{"op", "channeladd"}, {"channel", "news"}}).value("ok", false), true);
    ASSERT_TRUE(pumpUntil([&] {
        const auto news = Tovik::getClient()->getContactList()->getChannel("news");
        return news && news->isOnline();
    })) << ui_->tree();
    EXPECT_EQ(send({{"op", "select"}, {"channel", "news"}}).value("ok", false), true);
    const auto stack = deck->rootViewController();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(kFastSeconds);
        return std::dynamic_pointer_cast<TalkViewController>(stack->topViewController()) &&
               Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
    })) << ui_->tree();
    waitForPointer();

    // The eye, then the users tab, found by its screen: the bar has a history tab
    // only while history is on.
    std::shared_ptr<kit::ui::TabBarController> tabs;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        tabs = std::dynamic_pointer_cast<kit::ui::TabBarController>(stack->topViewController());
        if (!tabs) {
            if (const auto eye = ui_->findByIdentifier("button_eye")) click(centreOf(eye));
        }
        return tabs != nullptr;
    })) << ui_->tree();
    const auto& tabScreens = tabs->viewControllers();
    const auto usersTab = std::find_if(tabScreens.begin(), tabScreens.end(), [](const auto& tab) {
        const auto tabStack = std::dynamic_pointer_cast<kit::ui::NavigationController>(tab);
        return tabStack && !tabStack->viewControllers().empty() &&
               std::dynamic_pointer_cast<ChannelUsersViewController>(tabStack->viewControllers().front());
    });
    ASSERT_NE(usersTab, tabScreens.end()) << "a channel's tab bar has a users tab";
    const size_t usersIndex = size_t(usersTab - tabScreens.begin());
    const auto& bar = tabs->tabBar();
    const double tabWidth = bar->bounds().width() / double(tabScreens.size());
    const auto usersTabAt =
        bar->convertPointToView({tabWidth * (double(usersIndex) + 0.5), bar->bounds().height() / 2}, nullptr);
    std::shared_ptr<ChannelUsersViewController> users;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        if (tabs->selectedIndex() != usersIndex) click(usersTabAt);
        const auto tabStack = std::dynamic_pointer_cast<kit::ui::NavigationController>(tabs->selectedViewController());
        users = tabStack ? std::dynamic_pointer_cast<ChannelUsersViewController>(tabStack->topViewController()) : nullptr;
        return users && users->buttonInviteFriends()->window() && !users->buttonInviteFriends()->hidden;
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-invite-users-tab");

    // The invite button opens the invitation screen; ben's row, then Invite.
    std::shared_ptr<InviteUsersToChannelViewController> invite;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        invite = presented<InviteUsersToChannelViewController>(deck);
        if (!invite) click(centreOf(users->buttonInviteFriends()));
        return invite && !invite->busy() && ui_->findByText("ben");
    })) << ui_->tree();
    EXPECT_EQ(Tovik::getVisibleScreen(), InviteUsersToChannelViewController::kVisibleScreenCode);
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        if (!invite->inviteButton()->enabled) click(*centreOfText("ben"));
        return invite->inviteButton()->enabled;
    })) << ui_->tree();
    ui_->saveScreen("window-invite-ben-chosen");
    const auto inviteAt = centreOfBarButton(
        *invite->navBar(), [&](const kit::ui::BarButtonItem& item) { return &item == invite->inviteButton().get(); });
    ASSERT_TRUE(inviteAt) << ui_->tree();
    click(*inviteAt);
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return presented<InviteUsersToChannelViewController>(deck) == nullptr;
    })) << "the invitation screen closes " << ui_->tree();

    // Ben's client hears of the invitation and he joins news from it.
    const auto invited = whilePumping([&] { return ben.wait("EVENT_CHANNEL_USER_INVITE", std::nullopt, 30); });
    ASSERT_FALSE(invited.is_null()) << ben.log();
    ASSERT_TRUE(whilePumping([&] { return ok(ben.send({{"op", "accept"}, {"channel", "news"}})); })) << ben.log();
    EXPECT_TRUE(holdsWhilePumping([&] { return ok(ben.send({{"op", "select"}, {"channel", "news"}})); }))
        << "news is on ben's list\n"
        << ben.log();
    ui_->saveScreen("window-invite-friend-joined");

    EXPECT_TRUE(whilePumping([&] { return ok(ben.send({{"op", "quit"}})); }));
    EXPECT_EQ(whilePumping([&] { return ben.finish(); }), 0) << ben.log();
}

}  // namespace
}  // namespace tovik
