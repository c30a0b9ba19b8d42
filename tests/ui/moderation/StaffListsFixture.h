#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/NetworkAddress.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/ViewController.h"
#include "support/Eventually.h"
#include "testnet/ChannelLocation.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "testnet/Supernode.h"
#include "testnet/TestNetwork.h"
#include "ui/common/SafeNavigationController.h"

namespace tovik::test {

// olga signed in on the test network as the owner of "news", which the login
// servers know with the staff the test gives and which a location of its own
// serves for the moderation words; a navigation stack over a plain screen to push
// the lists onto.
class StaffListsFixture : public ::testing::Test {
protected:
    static UiHarness::Setup withNetwork() {
        UiHarness::Setup setup;
        setup.network = true;
        return setup;
    }
    StaffListsFixture() : ui(withNetwork()) {}

    void SetUp() override {
        location = std::make_shared<testnet::ChannelLocation>("news", keys);
        ASSERT_TRUE(location->start());
        ui.network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location}));
        TovikConfig::get()->setTcpOnlyWiFi(false);
        TovikConfig::get()->setTcpOnlyMobile(false);
        ASSERT_TRUE(ui.signIn("olga", "secret"));
        news = Channel::initWithName("news");
        news->setStatus(ContactStatusOnline);
        news->setOwner("olga");
        news->setIsMine(true);
        news->setPublicKey(keys->getKeyPublic());
        auto locations = std::make_shared<Contact::AddressQueue>();
        locations->add(std::make_shared<NetworkAddress>(location->location(10)));
        news->setLocations(locations);
        ASSERT_TRUE(Tovik::getContactList()->add(news));
        root = std::make_shared<kit::ui::ViewController>();
        stack = SafeNavigationController::initWithRootViewController(root);
        ui.setRootViewController(stack);
        ui.pump();
    }
    void TearDown() override { location->stop(); }

    void serve(const testnet::LoginChannel& known) { ui.network()->loginServers().channels()->add("news", known); }
    void push(const std::shared_ptr<kit::ui::ViewController>& screen) {
        stack->pushViewController(screen, false);
        ui.pump();
    }
    bool settle(const std::function<bool()>& done) {
        return eventually([&] {
            ui.advance(0.1);
            return done();
        });
    }
    bool tapRow(const kit::ui::TableView& table, int64_t row) {
        const auto cell = table.cellForRowAtIndexPath({0, row});
        const bool tapped = cell && ui.tap(cell);
        ui.pump();
        return tapped;
    }
    bool done() { return ui.tapBarButton(stack, SystemHelper::localize("button_done")); }
    // The moderation requests of the word the location has had.
    // A request the transport sent again (its answer late under load) counts once.
    std::vector<std::string> requested(const std::string& word) const {
        std::vector<std::string> users;
        std::set<std::string> seen;
        for (const auto& request : location->requests())
            if (request.body && request.body->value("command", "") == word && seen.insert(request.connectionId).second)
                users.push_back(request.body->value("username", ""));
        return users;
    }

    UiHarness ui;
    std::shared_ptr<RsaKeyPairImpl> keys = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<testnet::ChannelLocation> location;
    std::shared_ptr<Channel> news;
    std::shared_ptr<kit::ui::ViewController> root;
    std::shared_ptr<SafeNavigationController> stack;
};

}  // namespace tovik::test
