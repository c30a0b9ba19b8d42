// The left menu's reaction to the hub's visual events as the hub sends them: a
// channel or user to show, and the status-bar alerts a person tapped.
#include <gtest/gtest.h>

#include "LeftMenuFixture.h"
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/Recents.h"
#include "hub/events/NotificationEvents.h"
#include "kit/clock/Clock.h"
#include "testnet/Supernode.h"
#include "testnet/TestNetwork.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/history/LocationViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/UserProfileViewController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {
namespace {

// The alert functions the overlay's taps send.
constexpr int kContactsAlert = 1;
constexpr int kRequestAlert = 2;
constexpr int kInviteAlert = 3;
constexpr int kPictureAlert = 4;
constexpr int kLocationAlert = 6;

// Each test begins with the menu closed, so a visible left side afterwards shows that the event
// opened it.
class LeftNavigationAlertsTest : public test::LeftMenuFixture {
protected:
    void SetUp() override {
        start();
        if (HasFatalFailure()) return;
        closeMenu();
    }
    std::shared_ptr<User> bob() const { return hub()->getContactList()->getUser("bob"); }
    // The hub's status-bar event, delivered to the screens through the bus.
    void tapped(int function, const std::shared_ptr<Contact>& contact, const std::string& data) {
        hub()->statusBarNotificationEvent(function, contact, data);
        // Delivery and the presenting of a screen take time after the call, so a second passes
        // before the caller looks.
        ui->advance(1);
    }
    // Null when the top of the root stack is of another kind, so the tests use it both to wait for
    // a talk screen and to read it.
    std::shared_ptr<TalkViewController> talkScreen() const {
        return std::dynamic_pointer_cast<TalkViewController>(rootTop());
    }
    // Searches the bodies of all requests heard so far for a substring. It does not tell which
    // request matched, so the text has to be one that earlier steps did not send.
    bool supernodeHeard(const std::string& text) const {
        for (const auto& request : ui->network()->supernode().requests()) {
            if (request.body.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(LeftNavigationAlertsTest, AListedUserToShowGetsATalkScreenAnUnlistedOneOnlyTheMenu) {
    // A null user stands for one who is not in the contact list.
    hub()->showUser(nullptr);
    ui->advance(1);
    EXPECT_TRUE(deck->leftVisible());
    EXPECT_NE(std::dynamic_pointer_cast<ContactsViewController>(rootTop()), nullptr) << "the root stays";

    hub()->showUser(bob());
    // The menu is still open from the step above, so both conditions are needed: the talk screen
    // there and the menu gone.
    EXPECT_TRUE(waitFor([this] { return talkScreen() != nullptr && !deck->leftVisible(); })) << ui->tree();
    EXPECT_EQ(talkScreen()->contact(), bob());
    EXPECT_TRUE(talkScreen()->showSlideMenuButton());
}

TEST_F(LeftNavigationAlertsTest, AnOfflineChannelIsConnectedBeforeItsTalkScreen) {
    hub()->showChannel("elsewhere");
    ui->advance(1);
    EXPECT_TRUE(deck->leftVisible()) << "an unlisted channel only shows the menu";
    EXPECT_NE(std::dynamic_pointer_cast<ContactsViewController>(rootTop()), nullptr);

    auto news = Channel::initWithName("news");
    // showChannel() is given only a name, and an unlisted name opens nothing but the menu, so news
    // must be in the list first. It must also be offline, or no connect would be due.
    ASSERT_TRUE(hub()->getContactList()->add(news));
    ASSERT_FALSE(news->isOnline());
    hub()->showChannel("news");
    EXPECT_TRUE(waitFor([this] { return talkScreen() != nullptr && !deck->leftVisible(); }));
    EXPECT_EQ(talkScreen()->contact(), news);
    EXPECT_TRUE(waitFor([this] { return supernodeHeard("news"); })) << "the channel's connect went out";

    // With a talk screen on top the menu only closes over it.
    const auto shown = talkScreen();
    openMenu();
    hub()->showUser(bob());
    ui->advance(1);
    EXPECT_FALSE(deck->leftVisible());
    // bob was asked for, but the same news screen must stay. Comparing pointers also rules out a
    // new talk screen for the same channel.
    EXPECT_EQ(talkScreen(), shown);
}

TEST_F(LeftNavigationAlertsTest, TheContactsAlertOpensTheContactsListUnlessItIsOnTop) {
    tapped(kContactsAlert, nullptr, "");
    EXPECT_FALSE(deck->leftVisible()) << "the contacts screen is on top: only what was presented goes";

    // Puts another list on top, so that the alert has a screen to replace.
    deck->setRootViewController(SafeNavigationController::initWithRootViewController(
        std::make_shared<RecentsViewController>()));
    tapped(kContactsAlert, nullptr, "");
    EXPECT_TRUE(waitFor([this] {
        return std::dynamic_pointer_cast<ContactsViewController>(rootTop()) != nullptr && !deck->leftVisible();
    }));
}

TEST_F(LeftNavigationAlertsTest, AStrangersRequestOpensItsProfileByTheAlertsName) {
    // The request is stored as Dave and the alert says dave: the lookup ignores case, and the
    // profile keeps the stored spelling.
    hub()->saveNotification(ContactRequestNotificationEvent::initWithName("Dave", kit::Clock::now()));
    // A requester is no contact: the overlay names him and sends no contact.
    tapped(kRequestAlert, nullptr, "dave");
    const auto profile = presented<UserProfileViewController>();
    ASSERT_NE(profile, nullptr) << ui->tree();
    EXPECT_EQ(profile->contactRequest()->contactName(), "Dave");
    EXPECT_TRUE(profile->isModal);
    EXPECT_TRUE(profile->slideMenuButtonHidden);

    // Added as a contact: the profile goes and bob (here the new contact) is selected.
    menu->userProfileViewController(*profile, bob(), 5, "");
    ui->advance(1);
    EXPECT_EQ(deck->presentedViewController(), nullptr);
    EXPECT_EQ(hub()->activeContact(), bob());
}

TEST_F(LeftNavigationAlertsTest, AChannelInvitationOpensTheChannelsProfile) {
    // The alert brings just the channel's name, so the invitation has to be in the contact list
    // before the tap for the profile to get it.
    hub()->getContactList()->addIncomingChannelInvite(
        ChannelInvitation::initWithChannel("news", "bob", std::nullopt, std::nullopt, kit::Clock::now()));
    tapped(kInviteAlert, nullptr, "news");
    const auto profile = presented<ChannelProfileViewController>();
    ASSERT_NE(profile, nullptr) << ui->tree();
    EXPECT_EQ(profile->invitation()->channelName(), "news");
    EXPECT_EQ(profile->mode(), 1);
}

TEST_F(LeftNavigationAlertsTest, ALocationKnownOnlyToTheRecentsOpensFromTheirEntry) {
    Recents::addEntry(bob(), "location", true, "", "bob", "", false, 48.2085, 16.3721, 30, true);
    // The alert's id 4711 appears nowhere in the entry added above, so the entry is not found by
    // that id. The latitude checked below shows that it is the one opened.
    tapped(kLocationAlert, bob(), "4711");
    const auto screen = presented<LocationViewController>();
    ASSERT_NE(screen, nullptr) << ui->tree();
    EXPECT_TRUE(screen->fromVisualAlert());
    EXPECT_EQ(screen->contact(), bob());
    ASSERT_TRUE(screen->recentEntry().has_value());
    EXPECT_DOUBLE_EQ(screen->recentEntry()->latitude, 48.2085);
}

// Each case sends an alert whose target is not there. The cases share one screen and run without a
// reset, so a leftover from one would show in the next as well.
TEST_F(LeftNavigationAlertsTest, WhatCanNoLongerBeFoundOpensNothing) {
    struct Case {
        const char* name;
        int function;
        bool withBob;
        const char* data;
    } cases[] = {
        {"a request no longer waiting", kRequestAlert, false, "erin"},
        {"an invitation not held", kInviteAlert, false, "news"},
        {"a picture neither stored nor in the history", kPictureAlert, true, "9f1c2e7a"},
        {"a location not in the history nor the recents", kLocationAlert, true, "4711"},
        {"function 5", 5, true, ""},
    };
    // Compared by pointer, so a new root of the same kind would fail too.
    const auto root = deck->getRootController();
    for (const auto& c : cases) {
        tapped(c.function, c.withBob ? bob() : nullptr, c.data);
        EXPECT_EQ(deck->presentedViewController(), nullptr) << c.name;
        EXPECT_EQ(deck->getRootController(), root) << c.name;
        EXPECT_FALSE(deck->leftVisible()) << c.name;
    }
}

}  // namespace
}  // namespace tovik
