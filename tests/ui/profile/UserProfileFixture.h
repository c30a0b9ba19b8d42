#pragma once

// A user's profile on the test network: ann is signed in here and owns the channel
// "news", served by a channel location in this process, whose moderation words it
// records; the profile is pushed on a navigation stack and tells a recording opener.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/NetworkAddress.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/NavigationController.h"
#include "support/EventTypes.h"
#include "support/Eventually.h"
#include "testnet/ChannelLocation.h"
#include "testnet/Supernode.h"
#include "testnet/TestNetwork.h"
#include "ui/common/EmptyViewController.h"
#include "ui/common/Glimbar.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

inline std::string L(const std::string& key) { return SystemHelper::localize(key); }

// Every result the profile told, in order.
class ProfileOpener : public UserProfileViewControllerDelegate {
public:
    void userProfileViewController(UserProfileViewController&, const std::shared_ptr<Contact>& contact, int results,
                                   const nlohmann::json&) override {
        this->results.push_back(results);
        names.push_back(contact ? contact->name().value_or("") : "");
    }
    std::vector<int> results;
    std::vector<std::string> names;
};

class UserProfileFixture : public testing::Test {
protected:
    static test::UiHarness::Setup onTestnet() {
        test::UiHarness::Setup setup;
        setup.network = true;
        return setup;
    }

    void SetUp() override {
        location = std::make_shared<testnet::ChannelLocation>("news", keys);
        ASSERT_TRUE(location->start());
        ui.network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location}));
        TovikConfig::get()->setTcpOnlyWiFi(false);
        TovikConfig::get()->setTcpOnlyMobile(false);
        ASSERT_TRUE(ui.signIn("ann", "pw"));
        news = Channel::initWithName("news");
        news->setStatus(ContactStatusOnline);
        news->setOwner("ann");
        news->setIsMine(true);
        news->setPublicKey(keys->getKeyPublic());
        auto locations = std::make_shared<Contact::AddressQueue>();
        locations->add(std::make_shared<NetworkAddress>(location->location(10)));
        news->setLocations(locations);
        ASSERT_TRUE(Tovik::getContactList()->add(news));
        navigation = SafeNavigationController::initWithRootViewController(std::make_shared<EmptyViewController>());
        ui.setRootViewController(navigation);
        ui.pump();
    }
    void TearDown() override { location->stop(); }

    void show(const std::shared_ptr<UserProfileViewController>& profile) {
        screen = profile;
        screen->setDelegate(opener);
        navigation->pushViewController(screen, false);
        ui.pump();
    }
    // The member's profile opened from the channel, once the network has answered
    // whether the member is blocked (which rebuilds the rows).
    void showMember(const std::string& name, int role) {
        member = ChannelUser::initWithName(name, role);
        const auto events = std::make_shared<test::EventTypes>();
        Tovik::getClient()->addListener(events);
        show(UserProfileViewController::initWithChannelUser(member, news));
        EXPECT_TRUE(test::eventually([&] {
            ui.pump();
            const auto seen = events->types.values();
            return std::find(seen.begin(), seen.end(), EVENT_CHANNEL_USER_BLOCKED) != seen.end();
        }));
        Tovik::getClient()->removeListener(events);
        ui.pump();
    }
    // Whether the status bar shows the text within a few seconds.
    bool statusShows(const std::string& text) {
        for (int step = 0; step < 30; ++step) {
            if (Glimbar::sharedInstance().visibleText() == text) return true;
            ui.advance(0.1);
        }
        return false;
    }
    void settle() {
        for (int step = 0; step < 5; ++step) ui.advance(0.1);
    }
    std::vector<int> actionRows() const {
        std::vector<int> rows;
        for (const auto& entry : screen->arrayValidActionRows) rows.push_back(entry->rowType);
        return rows;
    }
    std::vector<int> infoRows() const {
        std::vector<int> rows;
        for (const auto& entry : screen->arrayValidRows) rows.push_back(entry->rowType);
        return rows;
    }
    // A tap on the action row of that kind.
    bool tapAction(int rowType) {
        for (size_t i = 0; i < screen->arrayValidActionRows.size(); ++i) {
            if (screen->arrayValidActionRows[i]->rowType != rowType) continue;
            const kit::ui::IndexPath path{0, static_cast<int64_t>(i)};
            reveal(*screen->tableActions, path);
            if (!ui.tap(screen->tableActions->cellForRowAtIndexPath(path))) return false;
            settle();
            return true;
        }
        return false;
    }
    // Scrolls the page so that the table's row shows.
    void reveal(kit::ui::TableView& table, kit::ui::IndexPath path) {
        const double y = table.frame().y() + table.rectForRowAtIndexPath(path).y();
        screen->scrollView->setContentOffset({0, std::max(0.0, y - 100)});
        ui.pump();
    }
    // The information row of that kind, scrolled into view; nullptr when it is not there.
    std::shared_ptr<kit::ui::TableViewCell> infoCell(int rowType) {
        for (size_t i = 0; i < screen->arrayValidRows.size(); ++i)
            if (screen->arrayValidRows[i]->rowType == rowType)
                reveal(*screen->tablePublicInfo, {0, static_cast<int64_t>(i)});
        return screen->cellForType(rowType);
    }
    // The moderation requests the location has had, once there are that many.
    std::vector<nlohmann::json> moderation(size_t count) {
        std::vector<nlohmann::json> found;
        test::eventually([&] {
            ui.pump();
            found.clear();
            for (const auto& request : location->requests()) {
                if (request.body && testnet::ChannelLocation::isModerationWord(request.body->value("command", "")))
                    found.push_back(*request.body);
            }
            return found.size() >= count;
        });
        return found;
    }

    test::UiHarness ui{onTestnet()};
    std::shared_ptr<RsaKeyPairImpl> keys = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<testnet::ChannelLocation> location;
    std::shared_ptr<Channel> news;
    std::shared_ptr<ChannelUser> member;
    std::shared_ptr<SafeNavigationController> navigation;
    std::shared_ptr<ProfileOpener> opener = std::make_shared<ProfileOpener>();
    std::shared_ptr<UserProfileViewController> screen;
};

}  // namespace tovik
