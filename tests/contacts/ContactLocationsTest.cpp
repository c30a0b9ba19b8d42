/*
 * Checks how a Contact stores its network addresses and which one it picks for a given purpose.
 * The setter with a change flag sorts the addresses and reports whether they differ from those
 * held before, while the one-argument setter stores them in the order given. The address picks
 * then depend on the stored list, the presence status and the alternate location.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "contacts/Contact.h"
#include "foundation/DataContainer.h"
#include "foundation/NetworkAddress.h"

namespace tovik {
namespace {

// Each text holds a protocol, host and port, then a number that the address picks below depend on.
// With no texts the result is an empty queue, not null.
std::shared_ptr<Contact::AddressQueue> addresses(std::initializer_list<const char*> texts) {
    auto queue = std::make_shared<Contact::AddressQueue>();
    for (const char* text : texts) queue->add(std::make_shared<NetworkAddress>(text));
    return queue;
}

class ContactLocations : public ::testing::Test {
protected:
    std::shared_ptr<Contact> contact = Contact::initWithName("bob", ContactTypeUser);
};

TEST_F(ContactLocations, SettingSortsAndReportsChanges) {
    DataContainer changed(false);
    // The TCP address is passed second and must be found first afterwards.
    contact->setLocations(addresses({"UDP b.example:1 10", "TCP a.example:2 40"}), &changed);
    EXPECT_TRUE(changed.boolValue());
    EXPECT_TRUE(contact->locations()->getAtIndex(0)->tcp());

    // The flag still holds true from the call before, so this also shows that the setter writes
    // false and doesn't merely leave the flag alone. Host names match without regard to case.
    contact->setLocations(addresses({"TCP A.example:2 40", "UDP b.example:1 10"}), &changed);
    EXPECT_FALSE(changed.boolValue());  // same addresses, another order
    // Only the port differs, 2 against 3, and that is enough to count as a change.
    contact->setLocations(addresses({"TCP a.example:3 40", "UDP b.example:1 10"}), &changed);
    EXPECT_TRUE(changed.boolValue());
    contact->setLocations(addresses({"TCP a.example:3 40"}), &changed);
    EXPECT_TRUE(changed.boolValue());

    // The change flag is optional.
    contact->setLocations(addresses({}), nullptr);
    contact->setLocations(nullptr, &changed);
    EXPECT_FALSE(changed.boolValue());  // nil against empty
    EXPECT_EQ(contact->locations(), nullptr);
}

TEST_F(ContactLocations, PlainSetterKeepsTheOrder) {
    contact->setLocations(addresses({"UDP b.example:1 10", "TCP a.example:2 40"}));
    EXPECT_FALSE(contact->locations()->getAtIndex(0)->tcp());
}

TEST_F(ContactLocations, OfflineLocation) {
    auto alternate = std::make_shared<NetworkAddress>("UDP alt.example:9 30");
    EXPECT_EQ(contact->getOfflineLocation(), nullptr);
    contact->setAltLocation(alternate);

    // A sole address is used only while the contact is on standby. Going online, or having two
    // addresses, makes the alternate location the answer.
    contact->setLocations(addresses({"UDP one.example:1 40"}));
    contact->setStatus(ContactStatusStandby);
    EXPECT_EQ(contact->getOfflineLocation()->host(), "one.example");
    contact->setStatus(ContactStatusOnline);
    EXPECT_EQ(contact->getOfflineLocation(), alternate);
    contact->setStatus(ContactStatusStandby);
    contact->setLocations(addresses({"UDP one.example:1 40", "UDP two.example:1 40"}));
    EXPECT_EQ(contact->getOfflineLocation(), alternate);
}

TEST_F(ContactLocations, ConfirmedAndMostReliableAddress) {
    EXPECT_EQ(contact->getMostReliableAddress(), nullptr);
    // With 40 and 10 no address is confirmed, and the lower number wins. Adding one with 30 below
    // gives a confirmed address, which is then preferred even over the 10.
    contact->setLocations(addresses({"UDP a.example:1 40", "UDP b.example:1 10"}));
    EXPECT_EQ(contact->getConfirmedAddress(), nullptr);
    EXPECT_EQ(contact->getMostReliableAddress()->host(), "b.example");
    contact->setLocations(addresses({"UDP a.example:1 40", "UDP relay.example:1 30",
                                     "UDP c.example:1 10"}));
    EXPECT_EQ(contact->getConfirmedAddress()->host(), "relay.example");
    EXPECT_EQ(contact->getMostReliableAddress()->host(), "relay.example");
}

}  // namespace
}  // namespace tovik
