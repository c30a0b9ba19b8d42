#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/Channel.h"
#include "contacts/User.h"
#include "hub/RecentEntry.h"
#include "hub/Recents.h"
#include "hub/ServiceAlertEntry.h"
#include "hub/events/NotificationEvents.h"
#include "support/ThreeWayOrder.h"

namespace tovik {
namespace {

std::shared_ptr<NotificationEvent> contactRequest(const std::string& name, double time) {
    return ContactRequestNotificationEvent::initWithName(name, time);
}

RecentEntry recentRow(double date, std::shared_ptr<Contact> contact) {
    RecentEntry entry;
    entry.date = date;
    entry.contact = std::move(contact);
    return entry;
}

// A strict "before" as the three-way answer it stands for.
template <class T>
Comparator<T> threeWayOf(bool (*before)(const T&, const T&)) {
    return [before](const T& a, const T& b) { return before(a, b) ? -1 : (before(b, a) ? 1 : 0); };
}

// Every order of the hub's lists, over elements with ties, without what they are
// ordered by, and missing ones: the contact requests answered "after" both ways for
// two requests of one time and for anything that was no request.
TEST(CompareBlocks, EveryHubOrderIsAStrictWeakOrder) {
    test::expectStrictWeakOrders({
        test::order(
            "ContactRequestNotificationEvent::getCompareBlock", ContactRequestNotificationEvent::getCompareBlock(),
            {contactRequest("bob", 20), contactRequest("ann", 20), contactRequest("Ann", 20), contactRequest("cy", 10),
             contactRequest("dan", 0), contactRequest("Dan", -1), contactRequest("", 30),
             NotificationEvent::initWithType(7), NotificationEvent::initWithType(7), nullptr, nullptr}),
        test::order(
            "Recents::getReCompare", Recents::getReCompare(),
            {recentRow(5, User::initWithName(std::string("ann"))), recentRow(5, User::initWithName(std::string("ANN"))),
             recentRow(5, Channel::initWithName(std::string("ann"))),
             recentRow(5, User::initWithName(std::string("bob"))), recentRow(5, User::initWithName(std::nullopt)),
             recentRow(9, User::initWithName(std::string("cy"))), recentRow(5, nullptr), recentRow(5, nullptr),
             recentRow(0, nullptr)}),
        test::order("ServiceAlertEntry::getCompareBlock", threeWayOf(&ServiceAlertEntry::getCompareBlock),
                    {ServiceAlertEntry::initWithId("a1", 5), ServiceAlertEntry::initWithId("A1", 6),
                     ServiceAlertEntry::initWithId("b2", 5), ServiceAlertEntry::initWithId("", 0)}),
        test::order("ServiceAlertEntry::getCompareBlockTimeStamp",
                    threeWayOf(&ServiceAlertEntry::getCompareBlockTimeStamp),
                    {ServiceAlertEntry::initWithId("a1", 5), ServiceAlertEntry::initWithId("b2", 5),
                     ServiceAlertEntry::initWithId("c3", 6), ServiceAlertEntry::initWithId("", 0)}),
    });
}

}  // namespace
}  // namespace tovik
