// The staff lists in the client's window, as a channel owner uses them with the
// mouse: from the talk screen of her channel the options eye leads to the channel's
// profile, whose moderators button opens the list; two rows clicked off and Done
// take the rank from the two, one after the other, and the profile shows again;
// its blocked-users button opens that list, where one row clicked off and Done
// release the user. On her protected channel's profile the wheel reaches the trusted
// users and the delete buttons, clear of the tab bar, and the delete asks first.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/RsaKeysImpl.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "testnet/ChannelLocation.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "testnet/Supernode.h"
#include "ui/moderation/BlockedUsersViewController.h"
#include "ui/moderation/ModeratorsViewController.h"
#include "ui/profile/ChannelProfileViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowChannelStaffTest : public WindowProgramFixture {
protected:
    // The users the location was asked to act on with the word.
    std::vector<std::string> requested(const std::string& word) const {
        std::vector<std::string> users;
        for (const auto& request : location->requests())
            if (request.body && request.body->value("command", "") == word)
                users.push_back(request.body->value("username", ""));
        return users;
    }
    // The profile's staff button scrolled into view and clicked until the list shows.
    template <class Screen>
    std::shared_ptr<Screen> openList(const std::shared_ptr<kit::ui::NavigationController>& stack,
                                     ChannelProfileViewController& profile, const std::shared_ptr<kit::ui::Button>& button) {
        std::shared_ptr<Screen> list;
        const bool shown = pumpUntil([&] {
            kit::Clock::advance(0.1);
            list = std::dynamic_pointer_cast<Screen>(stack->topViewController());
            if (list) return true;
            const auto inProfile = button->convertRectToView(button->bounds(), profile.scrollEx.get());
            profile.scrollEx->setContentOffset({0, std::max(0.0, inProfile.y() - 100)});
            click(centreOf(button));
            return false;
        });
        return shown ? list : nullptr;
    }

    std::shared_ptr<RsaKeyPairImpl> keys = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<testnet::ChannelLocation> location;
};

TEST_F(WindowChannelStaffTest, AnOwnerRemovesTwoModeratorsOneAfterTheOtherAndReleasesABlockedUser) {
    location = std::make_shared<testnet::ChannelLocation>("news", keys);
    ASSERT_TRUE(location->start());
    ui_->network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location}));
    testnet::LoginChannel known;
    known.owner = "olga";
    known.moderators = {"amy", "ben", "carl"};
    const double now = kit::Clock::now();
    known.blocked = {{{"n", "dave"}, {"m", "olga"}, {"t", now - 600}, {"r", now + 3000}}};
    ui_->network()->loginServers().channels()->add("news", known);
    location->keepDirectory(ui_->network()->loginServers().channels());
    const auto [deck, talk, news] =
        olgasTalkScreenOf(*location, *keys, [](Channel& channel) { channel.setIsEnabled(true); });
    if (!talk) return;

    // The eye, then the profile tab.
    waitForPointer();
    const auto tabs = tabsFromTheEye(deck);
    ASSERT_NE(tabs, nullptr) << ui_->tree();
    std::shared_ptr<kit::ui::NavigationController> stack;
    std::shared_ptr<ChannelProfileViewController> profile;
    const auto profileShows = [&] {
        stack = clickTabOf<ChannelProfileViewController>(*tabs, [&](const kit::ui::NavigationController& tab) {
            profile = std::dynamic_pointer_cast<ChannelProfileViewController>(tab.topViewController());
            return profile && profile->buttonModerators && profile->buttonBlockedUsers && !ui_->isBusy();
        });
        return stack != nullptr;
    };
    ASSERT_TRUE(profileShows()) << ui_->tree();

    // The moderators: amy and ben clicked off, then Done.
    const auto moderators = openList<ModeratorsViewController>(stack, *profile, profile->buttonModerators);
    ASSERT_NE(moderators, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return moderators->rows().size() == 3 && !ui_->isBusy(); })) << ui_->tree();
    for (const char* name : {"amy", "ben"}) {
        ASSERT_TRUE(pumpUntil([&] {
            for (const auto& row : moderators->rows())
                if (row.contact->name() == name && !row.selected) return true;
            if (const auto shown = ui_->findByText(name)) click(centreOf(shown));
            return false;
        })) << name << ui_->tree();
    }
    ui_->saveScreen("window-channel-moderators");
    ASSERT_TRUE(clickBarButtonTitled(*stack->navigationBar(), SystemHelper::localize("button_done"))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return stack->topViewController() == profile && requested("remove_moderator").size() == 2;
    })) << ui_->tree();
    EXPECT_EQ(requested("remove_moderator"), (std::vector<std::string>{"amy", "ben"}));
    ASSERT_TRUE(profileShows()) << ui_->tree();

    // The blocked users: dave clicked off, then Done.
    const auto blocked = openList<BlockedUsersViewController>(stack, *profile, profile->buttonBlockedUsers);
    ASSERT_NE(blocked, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return blocked->rows().size() == 1;
    })) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        if (!blocked->rows()[0]->selected()) return true;
        if (const auto shown = ui_->findByText("dave")) click(centreOf(shown));
        return false;
    })) << ui_->tree();
    ui_->saveScreen("window-channel-blocked-users");
    ASSERT_TRUE(clickBarButtonTitled(*stack->navigationBar(), SystemHelper::localize("button_done"))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return stack->topViewController() == profile && requested("channel_unblock").size() == 1;
    })) << ui_->tree();
    EXPECT_EQ(requested("channel_unblock"), std::vector<std::string>{"dave"});

    // Opened again, the moderators list shows what the channel keeps: carl alone.
    ASSERT_TRUE(profileShows()) << ui_->tree();
    const auto again = openList<ModeratorsViewController>(stack, *profile, profile->buttonModerators);
    ASSERT_NE(again, nullptr) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] {
        const auto& rows = again->rows();
        return rows.size() == 1 && rows[0].contact->name() == "carl" && !ui_->isBusy();
    })) << ui_->tree();

    // Carl clicked off too: opened again, the empty list says the channel has none.
    ASSERT_TRUE(pumpUntil([&] {
        if (!again->rows()[0].selected) return true;
        if (const auto shown = ui_->findByText("carl")) click(centreOf(shown));
        return false;
    })) << ui_->tree();
    ASSERT_TRUE(clickBarButtonTitled(*stack->navigationBar(), SystemHelper::localize("button_done"))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return stack->topViewController() == profile && requested("remove_moderator").size() == 3;
    })) << ui_->tree();
    ASSERT_TRUE(profileShows()) << ui_->tree();
    const auto none = openList<ModeratorsViewController>(stack, *profile, profile->buttonModerators);
    ASSERT_NE(none, nullptr) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] {
        return none->rows().empty() && !ui_->isBusy() && centreOfText("This channel has no moderators");
    })) << ui_->tree();
    ui_->saveScreen("window-channel-no-moderators");
    location->stop();
}


TEST_F(WindowChannelStaffTest, AnOwnerScrollsHerProtectedChannelsProfileToItsTrustedAndDeleteButtonsAndTheDeleteAsks) {
    location = std::make_shared<testnet::ChannelLocation>("news", keys);
    ASSERT_TRUE(location->start());
    ui_->network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location}));
    testnet::LoginChannel known;
    known.owner = "olga";
    known.type = "protected";
    ui_->network()->loginServers().channels()->add("news", known);
    location->keepDirectory(ui_->network()->loginServers().channels());
    const auto [deck, talk, news] = olgasTalkScreenOf(*location, *keys, [](Channel& channel) {
        channel.setIsEnabled(true);
        channel.setChannelOptions(ChannelOptionKurat);
    });
    if (!talk) return;
    waitForPointer();
    const auto tabs = tabsFromTheEye(deck);
    ASSERT_NE(tabs, nullptr) << ui_->tree();
    std::shared_ptr<ChannelProfileViewController> profile;
    ASSERT_NE(clickTabOf<ChannelProfileViewController>(*tabs,
                                                       [&](const kit::ui::NavigationController& tab) {
                                                           profile = std::dynamic_pointer_cast<ChannelProfileViewController>(
                                                               tab.topViewController());
                                                           return profile && profile->buttonDelete && !ui_->isBusy();
                                                       }),
              nullptr)
        << ui_->tree();
    EXPECT_NE(profile->buttonTrustedUsers, nullptr) << "a protected channel's staff keep its trusted users";

    // The wheel turned down to the end of the page: every staff button clear of the tab bar.
    const auto scrollMiddle = centreOf(profile->scrollEx);
    for (int notch = 0; notch < 30; ++notch) wheelNotch(scrollMiddle, false);
    settle();
    ui_->saveScreen("window-channel-profile-end");
    const auto& bar = tabs->tabBar();
    const double barTop = bar->convertRectToView(bar->bounds(), nullptr).y();
    for (const auto& button : {profile->buttonBlockedUsers, profile->buttonMutedUsers, profile->buttonTrustedUsers,
                               profile->buttonAdmins, profile->buttonModerators, profile->buttonDelete}) {
        if (!button) continue;
        const auto shown = button->convertRectToView(button->bounds(), nullptr);
        EXPECT_LE(shown.y() + shown.height(), barTop) << button->accessibilityLabel << " lies under the tab bar";
    }
    clickView(profile->buttonDelete);
    EXPECT_TRUE(pumpUntil([&] { return centreOfText(SystemHelper::localize("message_owner_delete_channel")).has_value(); }))
        << "the delete asks first\n"
        << ui_->tree();
    ui_->saveScreen("window-channel-profile-delete-asks");
    location->stop();
}

}  // namespace
}  // namespace tovik
