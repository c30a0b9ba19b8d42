// The contact requests the hub keeps for the user: the list itself, how requests are
// stored and announced, and the screens' queries.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/NotificationsManager.h"
#include "hub/events/NoticeEvents.h"
#include "hub/events/NotificationEvents.h"
#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tovik {
namespace {

using Notification = NotificationsManager::Notification;

// Stands in for a stored request as well as for a new one. Removal and duplicate checks compare
// requesters by name, so a fresh object with the right name is enough to match an entry. Time 0
// means undated and sorts last.
Notification request(const std::string& name, double time = 0) {
    return ContactRequestNotificationEvent::initWithName(name, time);
}

// Keeps the order of the list, so one comparison checks both which entries are there and how they
// are sorted. For a contact request, toString() gives the requester's name in the spelling it was
// stored with.
std::vector<std::string> names(const std::vector<Notification>& list) {
    std::vector<std::string> result;
    for (const auto& entry : list) result.push_back(entry->toString());
    return result;
}

// Adds times 10, 30, 0 and 20 out of order; the list must then read 30, 20, 10, 0.
TEST(NotificationsManager, RequestsAreKeptOncePerRequesterNewestFirst) {
    NotificationsManager manager;
    const auto& compare = ContactRequestNotificationEvent::getCompareBlock();
    for (const auto& [name, time] : std::vector<std::pair<std::string, double>>{
             {"ten", 10}, {"thirty", 30}, {"undated", 0}, {"twenty", 20}}) {
        EXPECT_TRUE(manager.add(request(name, time), compare)) << name;
    }
    // The name decides, whatever its case, and the time does not: the newer time 40 neither
    // replaces the stored entry nor moves it, so "twenty" stays second with its time of 20.
    EXPECT_FALSE(manager.add(request("TWENTY", 40), compare));
    // Leaving out the compare block does not switch off the duplicate check.
    EXPECT_FALSE(manager.add(request("Ten")));
    EXPECT_FALSE(manager.add(nullptr));
    EXPECT_EQ(names(manager.list()), (std::vector<std::string>{"thirty", "twenty", "ten", "undated"}));

    const auto plain = NotificationEvent::initWithType(7);
    EXPECT_TRUE(manager.add(plain));
    EXPECT_FALSE(manager.add(plain));
    EXPECT_TRUE(manager.add(NotificationEvent::initWithType(7))) << "a plain notification is equal only to itself";
    // Four requests and two plain notifications. The refused duplicates and the null added
    // nothing.
    EXPECT_EQ(manager.count(), 6);
    EXPECT_EQ(manager.countWithType(NotificationEvent::NOTIFICATION_CONTACT_REQUEST), 4);
    EXPECT_EQ(manager.countWithType(7), 2);
}

TEST(NotificationsManager, RemovingAndReading) {
    NotificationsManager manager;
    manager.setList({request("ann"), request("bob"), request("carol")});
    // The result is true even though nobody matched and the count stays 3, so it does not tell
    // whether an entry was removed.
    EXPECT_TRUE(manager.remove(request("nobody")));
    EXPECT_EQ(manager.count(), 3);
    EXPECT_TRUE(manager.remove(request("BOB")));
    EXPECT_EQ(names(manager.list()), (std::vector<std::string>{"ann", "carol"}));
    EXPECT_EQ(manager.get(1)->toString(), "carol");
    // With bob gone, two entries are left, at indexes 0 and 1. Index 2 is just past the end, and
    // like a negative index it gives null instead of failing.
    EXPECT_EQ(manager.get(2), nullptr);
    EXPECT_EQ(manager.get(-1), nullptr);
    manager.removeObjectsInArray({request("Ann")});
    EXPECT_EQ(names(manager.list()), std::vector<std::string>{"carol"});
    manager.reset();
    EXPECT_EQ(manager.count(), 0);
}

// Holds on to the events themselves, not just their types, so a test can cast them to their class
// afterwards and look at what they carry.
class Recording : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { events.push_back(event); }
    std::vector<int> types() const {
        std::vector<int> result;
        for (const auto& event : events) result.push_back(event->type());
        return result;
    }
    std::vector<std::shared_ptr<const Event>> events;
};

class HubNotifications : public ::testing::Test {
protected:
    void SetUp() override {
        // With a manual clock the waits in these tests are exact and take no real time. It is set
        // before the hub exists, so no time the hub takes comes from the real clock.
        kit::Clock::useManualTime(1'700'000'000);
        // The configuration is reached through a static getter and one test turns this setting
        // off, so it is put back before each test.
        TovikConfig::get()->setAllowIncomingContacts(true);
        hub = std::make_shared<TovikClient>("device-1");
        hub->addListener(listener);
        // The command thread clears the session flags as it sets itself up.
        hub->start();
        // An empty block is enough: performAndWait returns once the command thread has got round
        // to it, which is after its own setup. A signed-in flag set earlier could be cleared
        // again.
        ASSERT_TRUE(hub->getClientRunloop()->performAndWait([] {}));
    }
    // Signed in long enough ago, with the last announcement long past.
    void signedInAWhile() {
        hub->setSignedIn(true);
        hub->setSignInTime(kit::Clock::nowSinceReferenceDate());
        advance(30);
    }
    // Moves the clock, lets the command thread run its due timers, then delivers.
    void advance(double seconds) {
        // The order matters. Timers fall due only once the clock has moved, the command thread
        // then runs them, and only after that does the main loop have their events to deliver.
        kit::Clock::advance(seconds);
        ASSERT_TRUE(hub->getClientRunloop()->performAndWait([] {}));
        kit::RunLoop::main()->runUntilIdle();
    }
    void deliver() { advance(0); }

    std::shared_ptr<TovikClient> hub;
    std::shared_ptr<Recording> listener = std::make_shared<Recording>();
};

// The request itself comes first and the status bar text second. The later lines rely on that
// order when they pick events by index.
TEST_F(HubNotifications, ANewRequestIsAnnouncedAtOnceWithItsStatusBarText) {
    signedInAWhile();
    hub->saveNotification(request("bob", 5));
    deliver();
    ASSERT_EQ(listener->types(), (std::vector<int>{EVENT_NOTIFICATION, EVENT_INFO}));
    EXPECT_EQ(listener->events[0]->toString(), "bob");
    const auto* info = dynamic_cast<const InfoEvent*>(listener->events[1].get());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->infoType(), InfoEvent::INFO_CONTACT_REQUEST);
    // any_cast needs the exact type, so the hub has to store a std::string here; a const char*
    // would make the cast throw.
    EXPECT_EQ(std::any_cast<std::string>(info->object()), "bob");
    EXPECT_EQ(hub->getContactRequestNotificationCount(), 1);
    EXPECT_EQ(hub->lastContactNotificationUpdateTime(), kit::Clock::nowSinceReferenceDate());
}

TEST_F(HubNotifications, WithIncomingContactsDisallowedOnlyTheRequestIsAnnounced) {
    TovikConfig::get()->setAllowIncomingContacts(false);
    signedInAWhile();
    hub->saveNotification(request("bob", 5));
    deliver();
    EXPECT_EQ(listener->types(), std::vector<int>{EVENT_NOTIFICATION});
}

TEST_F(HubNotifications, SoonAfterSignInRequestsAreStoredAndAnnouncedOnceLater) {
    hub->setSignedIn(true);
    hub->setSignInTime(kit::Clock::nowSinceReferenceDate());
    advance(10);
    // All three arrive 10 seconds after sign-in, which is still too soon to announce them one by
    // one. They are stored at once and share a single announcement 5 seconds later.
    for (const char* name : {"bob", "carol", "dave"}) hub->saveNotification(request(name, 5));
    deliver();
    EXPECT_TRUE(listener->events.empty());
    EXPECT_EQ(hub->getContactRequestNotificationCount(), 3);
    // At 4.9 seconds nothing may have been sent yet; the next 0.1 reaches the 5 seconds, and the
    // announcement must come at that very moment.
    advance(4.9);
    EXPECT_TRUE(listener->events.empty());
    advance(0.1);
    ASSERT_EQ(listener->types(), std::vector<int>{EVENT_NOTIFICATION});
    const auto* summary = dynamic_cast<const ContactRequestNotificationEvent*>(listener->events[0].get());
    ASSERT_NE(summary, nullptr);
    // The announcement stands for the whole burst and so names no requester. It also comes without
    // the status bar event that a single request gets.
    EXPECT_EQ(summary->contactName(), "");
    advance(10);
    EXPECT_EQ(listener->events.size(), 1u) << "one deferred announcement for the burst";
}

TEST_F(HubNotifications, ARepeatedRequesterIsNeitherStoredNorAnnouncedButUsesTheSlot) {
    signedInAWhile();
    hub->saveNotification(request("bob", 5));
    advance(6);
    // Comes 6 seconds after the first request, so it could be announced right away if it were new.
    // The two events seen below are still those of the first request, yet the update time moves on
    // to this moment.
    hub->saveNotification(request("BOB", 9));
    deliver();
    EXPECT_EQ(listener->types(), (std::vector<int>{EVENT_NOTIFICATION, EVENT_INFO}));
    EXPECT_EQ(hub->getContactRequestNotificationCount(), 1);
    EXPECT_EQ(hub->lastContactNotificationUpdateTime(), kit::Clock::nowSinceReferenceDate());
}

TEST_F(HubNotifications, SignedOutNothingIsStoredAndAPendingAnnouncementIsDropped) {
    // Signing in is enough for a request to be stored, though the signed-in flag is never set in
    // this test.
    hub->setSigningIn(true);
    hub->saveNotification(request("bob", 5));
    EXPECT_EQ(hub->getContactRequestNotificationCount(), 1) << "kept while signing in, announced later";
    hub->setSigningIn(false);
    hub->saveNotification(request("carol", 5));
    EXPECT_EQ(hub->getContactRequestNotificationCount(), 1);
    // Well past the 5 seconds a deferred announcement waits. Bob's request is still stored, but
    // its announcement finds the hub neither signed in nor signing in and is dropped.
    advance(10);
    EXPECT_TRUE(listener->events.empty());
}

TEST_F(HubNotifications, TheScreensListLeavesOutAndDropsRequestsOfContacts) {
    signedInAWhile();
    for (const char* name : {"bob", "carol", "dave"}) hub->saveNotification(request(name));
    // The contact is "Carol" and the request came from "carol": contacts are matched without
    // regard to case too.
    hub->getContactList()->add(User::initWithName("Carol"));
    // This query has to come before the count below. The count of 2 shows that carol's request was
    // removed from the store and not merely left out of the result. Bob and dave have equal times
    // and keep the order they were added in.
    EXPECT_EQ(names(hub->getNotifications()), (std::vector<std::string>{"bob", "dave"}));
    EXPECT_EQ(hub->getContactRequestNotificationCount(), 2);

    EXPECT_FALSE(hub->forgetNotification(nullptr));
    EXPECT_TRUE(hub->forgetNotification(request("BOB")));
    EXPECT_EQ(names(hub->getNotifications()), std::vector<std::string>{"dave"});
}

}  // namespace
}  // namespace tovik
