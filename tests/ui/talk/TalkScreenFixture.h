#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <cmath>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "support/SignedInHub.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik::test {

// A contact list screen at the root of a navigation stack, the hub signed in with
// bob (online) and the channel "news" (online) in its list, and the talk screens
// that the list screen opens.
class TalkScreenFixture : public ::testing::Test {
protected:
    explicit TalkScreenFixture(UiHarness::Setup setup = {}) : ui(setup) {}

    void SetUp() override {
        // Messages keep their start as seconds since 2001: the clock starts after it.
        kit::Clock::shiftWallTime(1.8e9);
        hub = Tovik::getClient();
        ASSERT_TRUE(markSignedIn(*hub));
        list = hub->getContactList();
        bob = User::initWithName("bob");
        bob->setStatus(ContactStatusOnline);
        news = Channel::initWithName("news");
        news->setStatus(ContactStatusOnline);
        news->setOwner("olga");
        ASSERT_TRUE(list->add(bob));
        ASSERT_TRUE(list->add(news));
        opener = std::make_shared<ContactsViewController>();
        stack = SafeNavigationController::initWithRootViewController(opener);
        ui.setRootViewController(stack);
        ui.pump();
    }

    // The talk screen the list screen pushed for the contact, once it shows.
    std::shared_ptr<TalkViewController> show(const std::shared_ptr<Contact>& contact) {
        opener->talkToContact(contact, false);
        ui.advance(kFastSeconds);
        return top();
    }
    // Moves the clock on to the next whole second.
    void toWholeSecond() {
        const double now = kit::Clock::now();
        ui.advance(std::ceil(now) - now);
    }
    std::shared_ptr<TalkViewController> top() const {
        return std::dynamic_pointer_cast<TalkViewController>(stack->topViewController());
    }

    UiHarness ui;
    std::shared_ptr<TovikClient> hub;
    std::shared_ptr<ContactList> list;
    std::shared_ptr<User> bob;
    std::shared_ptr<Channel> news;
    std::shared_ptr<ContactsViewController> opener;
    std::shared_ptr<SafeNavigationController> stack;
};

}  // namespace tovik::test
