// The member's profile in the client's window, as a channel owner uses it with the
// mouse: from the talk screen of her channel the options eye leads to the channel's
// users, a click on a member opens his profile, whose mute row's duration button
// offers the durations; five minutes reach the channel, and the member's reputation
// opens from the profile's button bar.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/NetworkAddress.h"
#include "foundation/RsaKeysImpl.h"
#include "hub/ScreenNameTable.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "testnet/ChannelLocation.h"
#include "testnet/LoginServer.h"
#include "testnet/SmartSupernode.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/SelectionViewController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/profile/ReputationViewController.h"
#include "ui/profile/UserProfileViewController.h"
#include "ui/talk/TalkViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using WindowUserProfileTest = WindowProgramFixture;

kit::Point centreOf(const std::shared_ptr<kit::ui::View>& view) {
    const auto rect = view->convertRectToView(view->bounds(), nullptr);
    return kit::Point{rect.x() + rect.width() / 2, rect.y() + rect.height() / 2};
}

TEST_F(WindowUserProfileTest, AnOwnerMutesAMemberForFiveMinutesAndReadsHisReputation) {
    const auto keys = std::make_shared<RsaKeyPairImpl>(1024);
    const auto location = std::make_shared<testnet::ChannelLocation>("news", keys);
    ASSERT_TRUE(location->start());
    location->setUsersAnswer({{{"users_online", 1}, {"subscribers", {{{"n", "ben"}}}}}});
    ui_->network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location}));
    ui_->network()->loginServers().channels()->add("news", {});
    ui_->network()->lists().setReputation("news", "ben", {12, 3, 5, 2});
    ui_->network()->lists().setReputation("", "ben", {40, 9, 30, 8});
    TovikConfig::get()->setTcpOnlyWiFi(false);
    TovikConfig::get()->setTcpOnlyMobile(false);
    signInByTheControl("olga", R"({"clts":5,"contact_list":[]})");
    if (HasFatalFailure()) return;
    auto& app = TovikAppDelegate::sharedInstance();
    const auto deck = app.menuController();
    ASSERT_TRUE(pumpUntil([&] {
        return app.window()->rootViewController() == deck && deck->rootViewController() != nullptr &&
               Tovik::getVisibleScreen() == ContactsViewController::kScreenCode;
    })) << ui_->tree();
    const auto news = Channel::initWithName("news");
    news->setStatus(ContactStatusOnline);
    news->setOwner("olga");
    news->setIsMine(true);
    news->setIsEnabled(true);
    news->setPublicKey(keys->getKeyPublic());
    auto locations = std::make_shared<Contact::AddressQueue>();
    locations->add(std::make_shared<NetworkAddress>(location->location(10)));
    news->setLocations(locations);
    ASSERT_TRUE(Tovik::getClient()->getContactList()->add(news));

    EXPECT_EQ(send({{"op", "select"}, {"channel", "news"}}).value("ok", false), true);
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(kFastSeconds);
        return std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController()) &&
               Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
    })) << ui_->tree();

    // The eye, then the users: the middle third of the tab bar.
    waitForPointer();
    const auto eye = ui_->findByIdentifier("button_eye");
    ASSERT_NE(eye, nullptr) << ui_->tree();
    click(centreOf(eye));
    std::shared_ptr<kit::ui::TabBarController> tabs;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        tabs = std::dynamic_pointer_cast<kit::ui::TabBarController>(deck->rootViewController()->topViewController());
        return tabs != nullptr;
    })) << ui_->tree();
    const auto& bar = tabs->tabBar();
    const auto usersTab = bar->convertPointToView({bar->bounds().width() / 2, bar->bounds().height() / 2}, nullptr);
    click(usersTab);
    std::shared_ptr<kit::ui::NavigationController> stack;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        if (tabs->selectedIndex() != 1) click(usersTab);
        stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(tabs->selectedViewController());
        return stack && std::dynamic_pointer_cast<ChannelUsersViewController>(stack->topViewController()) &&
               ui_->findByText("ben");
    })) << ui_->tree();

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
