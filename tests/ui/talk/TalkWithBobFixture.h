#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "support/Eventually.h"
#include "testnet/ClientPresence.h"
#include "testnet/ContactPeer.h"
#include "testnet/Supernode.h"
#include "testnet/TestNetwork.h"
#include "testnet/VoicePeer.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik::test {

// alice signed in on the test network in the process with bob, a voice peer of the
// network present to her, as her contact; her talk screen for bob open over the
// contacts tab. The client talks TCP only: bob is reached through the supernode's
// pipe.
class TalkWithBobFixture : public ::testing::Test {
protected:
    static UiHarness::Setup withNetwork() {
        UiHarness::Setup setup;
        setup.network = true;
        return setup;
    }

    void SetUp() override {
        bobsSide = ui.network()->voicePeer("bob");
        ASSERT_NE(bobsSide, nullptr);
        ui.network()->presence().addPeer("bob", bobsSide->location(20));
        ui.network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({bobsSide}));
        bobsSide->setPipe(&ui.network()->supernode());
        TovikConfig::get()->setTcpOnlyWiFi(false);
        TovikConfig::get()->setTcpOnlyMobile(false);
        ASSERT_TRUE(ui.signIn("alice", "secret", R"({"clts":5,"contact_list":[{"name":"bob"}]})"));
        ASSERT_TRUE(until([&] {
            bob = Tovik::getClient()->getContactList()->getUser("bob");
            return bob && bob->locations() && !bob->locations()->empty();
        })) << "bob's presence with his location";
        beforeTheTalkScreen();
        if (HasFatalFailure()) return;
        opener = std::make_shared<ContactsViewController>();
        stack = SafeNavigationController::initWithRootViewController(opener);
        ui.setRootViewController(stack);
        ui.pump();
        opener->talkToContact(bob, false);
        ui.advance(kFastSeconds);
        talk = std::dynamic_pointer_cast<TalkViewController>(stack->topViewController());
        ASSERT_NE(talk, nullptr);
    }
    // What a test sets up once bob is there and before the talk screen opens.
    virtual void beforeTheTalkScreen() {}

    // Pumps the loop, moving the clock on a little, until done; false when it is not
    // within some seconds of real time.
    bool until(const std::function<bool()>& done) {
        return eventually(
            [&] {
                ui.advance(0.05);
                return done();
            },
            15.0);
    }

    UiHarness ui{withNetwork()};
    std::shared_ptr<testnet::VoicePeer> bobsSide;
    std::shared_ptr<User> bob;
    std::shared_ptr<ContactsViewController> opener;
    std::shared_ptr<SafeNavigationController> stack;
    std::shared_ptr<TalkViewController> talk;
};

}  // namespace tovik::test
