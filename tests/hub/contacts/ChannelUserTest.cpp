/*
 * Exercises ChannelUser and its subclass ChannelUserCrosslink, which the factories choose when a
 * crosslink is given. Roles are a bit mask read through predicates that imply each other, while
 * the setters change single bits. Display names are put together from full name, sender, company
 * and crosslink id, or come from the client's contact list for a plain user. The comparators are
 * three-way functions that tests call directly or adapt for std::sort. The username and the
 * contact list belong to the shared client, so they outlive the test that sets them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Crosslink.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"

namespace tovik {
namespace {

// Expected labels go through the same lookup as the code under test, so the table checks which key
// is chosen and does not depend on the translated wording.
std::string L(const char* key) { return SystemHelper::localize(key); }

TEST(ChannelUserTest, RoleTestsAndLabels) {
    struct Case {
        int role;
        bool owner, admin, moderator, trusted, muted;
        std::string withTrust, withoutTrust;
    };
    for (const Case& c : {
             // Each rank includes those below it: owner counts as admin, moderator and trusted,
             // though just bit 0x1 is set. Muted (0x40) grants nothing and therefore labels as
             // untrusted. Without trust labels, trusted and untrusted users both give an empty
             // string, while staff labels stay.
             Case{0x1, true, true, true, true, false, L("label_admin"), L("label_admin")},
             Case{0x80, false, true, true, true, false, L("label_admin"), L("label_admin")},
             Case{0x2, false, false, true, true, false, L("label_moderator"), L("label_moderator")},
             Case{0x4, false, false, false, true, false, L("label_trusted_user"), ""},
             Case{0x40, false, false, false, false, true, L("label_untrusted_user"), ""},
             Case{0, false, false, false, false, false, L("label_untrusted_user"), ""},
         }) {
        auto user = ChannelUser::initWithName("ann", c.role);
        EXPECT_EQ(user->isOwner(), c.owner) << c.role;
        EXPECT_EQ(user->isAdmin(), c.admin) << c.role;
        EXPECT_EQ(user->isModerator(), c.moderator) << c.role;
        EXPECT_EQ(user->isTrusted(), c.trusted) << c.role;
        EXPECT_EQ(ChannelUser::isTrusted(c.role), c.trusted) << c.role;
        EXPECT_EQ(user->isUnTrusted(), !c.trusted) << c.role;
        EXPECT_EQ(user->isMutedOnChannel(), c.muted) << c.role;
        EXPECT_EQ(user->stringForRole(true), c.withTrust) << c.role;
        EXPECT_EQ(user->stringForRole(false), c.withoutTrust) << c.role;
    }
}

TEST(ChannelUserTest, RoleSettersTouchOnlyTheirBit) {
    // 0xC6 is admin 0x80, muted 0x40, trusted 0x4 and moderator 0x2. Removing 0x40 leaves 0x86,
    // removing 0x2 leaves 0x84, and clearing the last two gives 0. No setter drags an implied
    // lower rank along.
    auto user = ChannelUser::initWithName("ann", 0xC6);
    user->setMutedOnChannel(false);
    EXPECT_EQ(user->role(), 0x86);
    user->setModerator(false);
    EXPECT_EQ(user->role(), 0x84);
    user->setAdmin(false);
    user->setTrusted(false);
    EXPECT_EQ(user->role(), 0);
    user->setAdmin(true);
    user->setMutedOnChannel(true);
    EXPECT_EQ(user->role(), 0xC0);
}

TEST(ChannelUserTest, FactoriesMakeTheRightKind) {
    auto link = Crosslink::create("net1", std::string("Acme"), std::string("http://logo"));
    // A user needs a name: an empty or absent one yields null, even with a valid crosslink.
    EXPECT_EQ(ChannelUser::initWithName(std::string(""), std::nullopt, 0, 3, link, std::nullopt), nullptr);
    EXPECT_EQ(ChannelUser::initWithName(std::nullopt, std::nullopt, 0, 3, link, std::nullopt), nullptr);
    // Without a crosslink the plain class is made and the user count 3 and sender "x" are dropped,
    // because a plain user has no place for them.
    auto plain = ChannelUser::initWithName(std::string("ann"), std::nullopt, 2, 3, nullptr, std::string("x"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<ChannelUserCrosslink*>(plain.get()), nullptr);
    EXPECT_EQ(plain->getUsers(), 0);
    EXPECT_EQ(plain->getCrosslinkSenderName(), std::nullopt);
    auto linked = ChannelUser::initWithName(std::string("bob"), std::nullopt, 4, 3, link, std::string("Bo"));
    ASSERT_NE(dynamic_cast<ChannelUserCrosslink*>(linked.get()), nullptr);
    EXPECT_EQ(linked->getUsers(), 3);
    EXPECT_EQ(linked->getCrosslinkCompany(), "Acme");
    EXPECT_NE(linked->getCrosslink(), link);  // an own copy
    EXPECT_EQ(linked->getCrosslink()->getId(), "net1");

    // This overload rebuilds the crosslink from its separate parts. The id decides the kind: with
    // an empty id, as below, the user is plain even though a company is given.
    auto restored = ChannelUser::initWithName(std::string("cy"), std::nullopt, 0, 2, std::string("net2"),
                                              std::string("Beta"), std::string("http://b"), std::nullopt);
    ASSERT_NE(restored->getCrosslink(), nullptr);
    EXPECT_EQ(restored->getCrosslinkCompany(), "Beta");
    auto restoredPlain = ChannelUser::initWithName(std::string("cy"), std::nullopt, 0, 2, std::string(""),
                                                   std::string("Beta"), std::nullopt, std::nullopt);
    EXPECT_EQ(restoredPlain->getCrosslink(), nullptr);
}

TEST(ChannelUserTest, DisplayNames) {
    Tovik::getClient()->getContactList()->add(User::initWithName(std::string("pal"), std::string("Pal Friend")));
    // The contact list is searched without regard to case, and the contact's full name wins over
    // the one passed in. A plain user who isn't a contact shows the user name, so "Zed Full" is
    // not used.
    EXPECT_EQ(ChannelUser::initWithName("PAL", std::string("ignored"), 0)->getDisplayName(), "Pal Friend");
    EXPECT_EQ(ChannelUser::initWithName("zed", std::string("Zed Full"), 0)->getDisplayName(), "zed");
    EXPECT_EQ(ChannelUser::initWithName("zed")->getDisplayNameEx(), "zed");

    auto acme = Crosslink::create("acme-id", std::string("Acme"), std::nullopt);
    auto noCompany = Crosslink::create("raw-id", std::string(""), std::nullopt);
    struct Case {
        std::optional<std::string> fullName;
        std::optional<std::string> sender;
        std::shared_ptr<Crosslink> link;
        std::string display, displayEx;
    };
    for (const Case& c : {
             // The display name is the first non-empty of full name, sender, company and id. The
             // extended form appends @company when both full name and company are present, and
             // then prefers the sender in front: Ann with sender Bo gives Bo@Acme. With no full
             // name, Bo stands without a suffix.
             Case{std::string("Ann"), std::string(""), acme, "Ann", "Ann@Acme"},
             Case{std::string(""), std::string("Bo"), acme, "Bo", "Bo"},
             Case{std::string("Ann"), std::string("Bo"), acme, "Ann", "Bo@Acme"},
             Case{std::string(""), std::string(""), acme, "Acme", "Acme"},
             Case{std::string(""), std::nullopt, noCompany, "raw-id", "raw-id"},
             Case{std::string("Ann"), std::nullopt, noCompany, "Ann", "Ann"},
         }) {
        auto user = ChannelUser::initWithName(std::string("u1"), c.fullName, 0, 1, c.link, c.sender);
        EXPECT_EQ(user->getDisplayName(), c.display) << c.display;
        EXPECT_EQ(user->getDisplayNameEx(), c.displayEx) << c.displayEx;
    }
}

TEST(ChannelUserTest, EqualityCopiesAndReset) {
    auto bob = ChannelUser::initWithName("Bob", std::string("Bob Full"), 6);
    bob->setTalkCount(9);
    bob->setOffline(true);
    bob->setReadOnly(true);
    // Equality looks at the name without case and ignores the role, 6 against 0 here. The hashes
    // must agree for equal users, or hashed containers would miss them.
    EXPECT_TRUE(bob->isEqual(*ChannelUser::initWithName("bOB")));
    EXPECT_EQ(bob->hash(), ChannelUser::initWithName("bob")->hash());
    EXPECT_FALSE(bob->isEqual(*ChannelUser::initWithName("bobby")));

    // A plain copy carries name, role and offline state; full name, talk count and the read-only
    // flag return to their defaults. The linked copy further down does keep its full name, user
    // count and sender.
    auto copy = bob->copy();
    EXPECT_EQ(copy->name(), "Bob");
    EXPECT_EQ(copy->role(), 6);
    EXPECT_TRUE(copy->offline());
    EXPECT_EQ(copy->fullName(), "");
    EXPECT_EQ(copy->talkCount(), 0);
    EXPECT_FALSE(copy->readOnly());

    auto linked = ChannelUser::initWithName(std::string("cy"), std::string("Cy"), 1, 4,
                                            Crosslink::create("id", std::string("Co"), std::nullopt), std::string("S"));
    auto linkedCopy = linked->copy();
    ASSERT_NE(dynamic_cast<ChannelUserCrosslink*>(linkedCopy.get()), nullptr);
    EXPECT_EQ(linkedCopy->fullName(), "Cy");
    EXPECT_EQ(linkedCopy->getUsers(), 4);
    EXPECT_EQ(linkedCopy->getCrosslinkSenderName(), "S");
    // reset clears the name, crosslink and user count but leaves the sender name as it was.
    linked->reset();
    EXPECT_EQ(linked->name(), "");
    EXPECT_EQ(linked->getCrosslink(), nullptr);
    EXPECT_EQ(linked->getUsers(), 0);
    EXPECT_EQ(linked->getCrosslinkSenderName(), "S");
}

TEST(ChannelUserTest, IsMeIgnoresCase) {
    Tovik::getClient()->setUsername("Me");
    EXPECT_TRUE(ChannelUser::initWithName("mE")->isMe());
    EXPECT_FALSE(ChannelUser::initWithName("you")->isMe());
}

TEST(ChannelUserTest, NameOrderIsByteOrderOfLowerCasedNames) {
    auto order = Channel::getChannelUserCompareBlock();
    auto u = [](const char* name) { return ChannelUser::initWithName(name); };
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    for (const Case& c : {
             Case{"bob", "bobby", -1},
             Case{"Bob", "bob", 0},
             Case{"zoe", "\xc3\xa9mile", -1},          // é (0xC3 lead byte) after every ASCII letter
             Case{"\xc3\x89MILE", "\xc3\xa9mile", 0},  // É lower-cases to é
             Case{"\xc4\xb0stanbul", "i\xcc\x87stanbul", 0},  // İ lower-cases to i + combining dot
             Case{"\xce\xa3\xce\x9f\xce\xa3", "\xcf\x83\xce\xbf\xcf\x82", 0},  // ΣΟΣ -> σος (final sigma)
         }) {
        EXPECT_EQ(order(u(c.a), u(c.b)), c.expected) << c.a << " / " << c.b;
        // Swapping the arguments must flip the sign, a property that sorting relies on; for equal
        // names -0 is still 0.
        EXPECT_EQ(order(u(c.b), u(c.a)), -c.expected) << c.b << " / " << c.a;
    }
    EXPECT_EQ(order(nullptr, u("a")), 1) << "a missing user after every other";
    EXPECT_EQ(order(u("a"), nullptr), -1);
    EXPECT_EQ(order(nullptr, nullptr), 0);
}

TEST(ChannelUserTest, TalkCountOrder) {
    auto link = Crosslink::create("id", std::nullopt, std::nullopt);
    auto linkedB = ChannelUser::initWithName(std::string("b"), std::nullopt, 0, 1, link, std::nullopt);
    auto linkedA = ChannelUser::initWithName(std::string("A"), std::nullopt, 0, 1, link, std::nullopt);
    auto busy = ChannelUser::initWithName("zed");
    busy->setTalkCount(5);
    auto quietB = ChannelUser::initWithName("Bea");
    auto quietA = ChannelUser::initWithName("al");
    // Linked users come first, whatever their talk count, then users with a higher count, then
    // names without regard to case. So A and b precede zed with 5, and al precedes Bea, which
    // plain byte order would reverse.
    std::vector<std::shared_ptr<ChannelUser>> users{quietB, busy, linkedB, quietA, linkedA};
    auto order = ChannelUser::getCbTalkCount();
    // std::sort needs a yes-or-no ordering, so less() adapts the three-way result.
    std::sort(users.begin(), users.end(), order.less());
    std::vector<std::string> names;
    for (const auto& user : users) names.push_back(user->name());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "zed", "al", "Bea"}));
    EXPECT_EQ(order(nullptr, busy), 1) << "a missing user after every other";
    EXPECT_EQ(order(busy, nullptr), -1);
}

}  // namespace
}  // namespace tovik
