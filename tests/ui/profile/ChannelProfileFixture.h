#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/Channel.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/NavigationController.h"
#include "support/Eventually.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "testnet/TestNetwork.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {
namespace {

std::string text(const std::string& key) { return SystemHelper::localize(key); }

enum class Role { Member, Moderator, Admin, Owner };

// The results a channel profile reported, in order.
class Opener : public ChannelProfileViewControllerDelegate {
public:
    void channelProfileViewController(ChannelProfileViewController&, int result) override { results.push_back(result); }
    std::vector<int> results;
};

// The channel profile on its own navigation stack, with ann signed in on the test
// network and the channels the test lists for her.
class ChannelProfileFixture : public testing::Test {
protected:
    static test::UiHarness::Setup withNetwork() {
        test::UiHarness::Setup setup;
        setup.network = true;
        return setup;
    }
    ChannelProfileFixture() : ui(withNetwork()) {}

    void signIn() {
        ASSERT_TRUE(ui.signIn("ann", "pw"));
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            return Tovik::getContactList()->getTimeStamp() == 1;
        }));
    }
    std::shared_ptr<Channel> listChannel(const std::string& name, Role role, bool passwordProtected = false,
                                         bool kurat = false) {
        auto channel = Channel::initWithName(name);
        channel->setKurat(kurat);
        channel->setIsMine(role == Role::Owner);
        channel->setIsAdmin(role == Role::Admin);
        channel->setIsModerator(role == Role::Moderator);
        channel->setOwner(role == Role::Owner ? "ann" : "bob");
        if (passwordProtected) {
            channel->setPasswordProtected(true);
            channel->setPasswordOnlyHash(std::string("5f4dcc3b5aa765d61d8327deb882cf99"));
        }
        auto profile = ChannelProfile::initWithContactName(name);
        profile->setAbout("About " + name);
        channel->setProfile(profile);
        Tovik::getContactList()->add(channel);
        // The service knows it too, so that its details are answered.
        testnet::LoginChannel known;
        known.owner = *channel->owner();
        known.type = kurat ? "protected" : "open";
        known.passhash = channel->passwordOnlyHash().value_or("");
        if (role == Role::Admin) known.admins.push_back("ann");
        if (role == Role::Moderator) known.moderators.push_back("ann");
        if (!ui.network()->loginServers().channels()->find(name))
            ui.network()->loginServers().channels()->add(name, known);
        return channel;
    }
    void show(std::shared_ptr<ChannelProfileViewController> profile) {
        screen = std::move(profile);
        screen->setDelegate(opener);
        navigation = SafeNavigationController::initWithRootViewController(screen);
        ui.setRootViewController(navigation);
        ui.pump();
        // A listed channel's details, asked for on opening, rebuild the rows and reset
        // the edited type and password flags: the test starts once they are in.
        const bool asksDetails = !screen->trendingChannel && !screen->isChannelInvite && screen->mode() != 4;
        if (asksDetails) {
            ASSERT_TRUE(test::eventually([&] {
                ui.advance(0.1);
                return screen->channelDetailsReceived;
            }));
        }
    }
    std::vector<int> rowKinds() const {
        std::vector<int> kinds;
        for (const auto& entry : screen->arrayValidRows) kinds.push_back(entry->rowType);
        return kinds;
    }
    std::vector<std::string> staffTitles() const {
        std::vector<std::string> titles;
        for (const auto& button : {screen->buttonBlockedUsers, screen->buttonMutedUsers, screen->buttonTrustedUsers,
                                   screen->buttonAdmins, screen->buttonModerators, screen->buttonDelete})
            if (button) titles.push_back(button->accessibilityLabel);
        return titles;
    }
    template <class Screen>
    std::shared_ptr<Screen> top() const {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    void tapRow(int kind) {
        for (size_t row = 0; row < screen->arrayValidRows.size(); ++row)
            if (screen->arrayValidRows[row]->rowType == kind)
                screen->didSelectRowAtIndexPath(*screen->tablePublicChannelInfo, {0, static_cast<int64_t>(row)});
        ui.pump();
    }

    test::UiHarness ui;
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    std::shared_ptr<ChannelProfileViewController> screen;
    std::shared_ptr<SafeNavigationController> navigation;
};

}  // namespace
}  // namespace tovik
