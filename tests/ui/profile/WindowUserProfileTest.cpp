// The member's profile in the client's window, as a channel owner uses it with the
// mouse: from the talk screen of her channel the options eye leads to the channel's
// users, a click on a member opens his profile, whose mute row's duration button
// offers the durations; five minutes reach the channel, and the member's reputation
// opens from the profile's button bar.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/RsaKeysImpl.h"
#include "kit/ui/NavigationController.h"
#include "testnet/ChannelLocation.h"
#include "testnet/LoginServer.h"
#include "testnet/SmartSupernode.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/common/SelectionViewController.h"
#include "ui/profile/ReputationViewController.h"
#include "ui/profile/UserProfileViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using WindowUserProfileTest = WindowProgramFixture;

TEST_F(WindowUserProfileTest, AnOwnerMutesAMemberForFiveMinutesAndReadsHisReputation) {
    const auto keys = std::make_shared<RsaKeyPairImpl>(1024);
    const auto location = std::make_shared<testnet::ChannelLocation>("news", keys);
    ASSERT_TRUE(location->start());
    location->setUsersAnswer({{{"users_online", 1}, {"subscribers", {{{"n", "ben"}}}}}});
    ui_->network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location}));
    ui_->network()->loginServers().channels()->add("news", {});
    ui_->network()->lists().setReputation("news", "ben", {12, 3, 5, 2});
    ui_->network()->lists().setReputation("", "ben", {40, 9, 30, 8});
    const auto [deck, talk, news] =
        olgasTalkScreenOf(*location, *keys, [](Channel& channel) { channel.setIsEnabled(true); });
    if (!talk) return;

    // The eye, then the users tab, once ben's row shows.
    waitForPointer();
    const auto tabs = tabsFromTheEye(deck);
    ASSERT_NE(tabs, nullptr) << ui_->tree();
    const auto stack = clickTabOf<ChannelUsersViewController>(*tabs, [&](const kit::ui::NavigationController& tab) {
        return std::dynamic_pointer_cast<ChannelUsersViewController>(tab.topViewController()) && ui_->findByText("ben");
    });
    ASSERT_NE(stack, nullptr) << ui_->tree();

    // ben's profile, opened by a click on his row.
    const auto openProfile = [&] {
        std::shared_ptr<UserProfileViewController> profile;
        const bool opened = pumpUntil([&] {
            kit::Clock::advance(0.1);
            profile = std::dynamic_pointer_cast<UserProfileViewController>(stack->topViewController());
            if (!profile) {
                if (const auto row = ui_->findByText("ben")) click(centreOf(row));
            }
            return profile && !profile->arrayValidActionRows.empty();
        });
        return opened ? profile : nullptr;
    };
    auto profile = openProfile();
    ASSERT_TRUE(profile) << ui_->tree();
    ui_->saveScreen("window-user-profile-member");

    // The mute row's duration button, then five minutes.
    const auto durations = ui_->findByLabel(SystemHelper::localize("menu_mute_duration"));
    ASSERT_NE(durations, nullptr) << ui_->tree();
    click(centreOf(durations));
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return std::dynamic_pointer_cast<SelectionViewController>(stack->topViewController()) &&
               ui_->findByText(SystemHelper::localize("voice_over_duration_5_minutes"));
    })) << ui_->tree();
    click(*centreOfText(SystemHelper::localize("voice_over_duration_5_minutes")));
    std::optional<nlohmann::json> sent;
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        for (const auto& request : location->requests())
            if (request.body && request.body->value("command", "") == "channel_mute") sent = *request.body;
        return sent.has_value();
    })) << "the mute reached the channel " << ui_->tree();
    if (sent) {
        EXPECT_EQ(sent->value("username", ""), "ben");
        EXPECT_EQ(sent->value("duration", 0.0), 300);
        EXPECT_FALSE(sent->contains("release")) << sent->dump();
    }
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return std::dynamic_pointer_cast<ChannelUsersViewController>(stack->topViewController()) != nullptr;
    })) << "the profile has closed " << ui_->tree();

    // Again on ben's profile: the bar's reputation button, brought back by a click on
    // the picture when it has hidden.
    profile = openProfile();
    ASSERT_TRUE(profile) << ui_->tree();
    std::shared_ptr<ReputationViewController> reputation;
    ASSERT_TRUE(pumpUntil([&] {
        reputation = std::dynamic_pointer_cast<ReputationViewController>(stack->topViewController());
        if (reputation) return true;
        if (const auto button = ui_->findByLabel(SystemHelper::localize("title_reputation"))) {
            click(centreOf(button));
        } else {
            click(centreOf(profile->buttonProfile));
        }
        return false;
    })) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return !reputation->tableResults()->hidden && reputation->tableResults()->numberOfRowsInSection(0) == 4;
    })) << ui_->tree();
    EXPECT_EQ(reputation->channel(), std::optional<std::string>("news"));
    ui_->saveScreen("window-user-profile-reputation");
    location->stop();
}

}  // namespace
}  // namespace tovik
