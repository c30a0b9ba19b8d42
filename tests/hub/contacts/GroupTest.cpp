/*
 * Checks the containers that hold contacts: plain groups, group channels that count the signed-in
 * user as a member, and the record of the current selection. Groups and group channels share the
 * calls for adding and looking up contacts but count online members differently. The list of
 * channel users is built by matching a group channel's members against the client's contact list,
 * so that test fills the client before it asks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "contacts/ContactList.h"
#include "contacts/Group.h"
#include "contacts/SelectedContact.h"
#include "contacts/User.h"
#include "hub/Tovik.h"

namespace tovik {
namespace {

// The default status is offline, so a user made without one doesn't raise an online count.
std::shared_ptr<User> user(const char* name, int status = ContactStatusOffline) {
    return User::initWithName(std::string(name), std::nullopt, status);
}

TEST(GroupTest, MembersCountsAndLookups) {
    auto group = Group::initWithName(std::string("team"));
    EXPECT_EQ(group->cType(), ContactTypeGroup);
    EXPECT_FALSE(group->isOnline());
    auto ann = user("ann", ContactStatusStandby);
    group->addContact(ann);
    group->addContact(ann);  // duplicates are not refused
    EXPECT_EQ(group->getCount(), 2);
    EXPECT_TRUE(group->isOnline());  // standby counts as online
    EXPECT_EQ(group->getOnlineCount(), 2);
    // Membership goes by name without regard to case, so a separate user object matches. A null
    // contact is simply not contained.
    EXPECT_TRUE(group->contains(user("ANN")));
    EXPECT_FALSE(group->contains(user("bob")));
    EXPECT_FALSE(group->contains(nullptr));
    EXPECT_EQ(group->getContact(0), ann);
    // An index outside 0 to getCount() - 1 gives null. With two entries, both -1 and 2 are out of
    // range.
    EXPECT_EQ(group->getContact(-1), nullptr);
    EXPECT_EQ(group->getContact(2), nullptr);
    EXPECT_EQ(Group::init()->name(), std::nullopt);

    // A connecting contact counts as online too. The clone therefore reports 3: "ann" twice and
    // "cy" once.
    group->addContact(user("cy", ContactStatusConnecting));
    auto clone = std::dynamic_pointer_cast<Group>(group->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->name(), "team");
    EXPECT_EQ(clone->getUsers(), group->getUsers());
    EXPECT_EQ(clone->getOnlineCount(), 3);
}

TEST(GroupTest, GroupChannelDefaultsAndCounts) {
    auto channel = GroupChannel::initWithName(std::string("crew"), true, false);
    EXPECT_EQ(channel->cType(), ContactTypeGroupChannel);
    EXPECT_EQ(channel->meshRoles(), 0x1);
    EXPECT_FALSE(channel->isMine());
    EXPECT_FALSE(channel->isEnabled());
    // A group channel without contacts has a count of 1 and one user online, which is the
    // signed-in user.
    EXPECT_EQ(channel->getCount(), 1);
    EXPECT_EQ(channel->onlineCount(), 1);
    // Standby is not online here, unlike in a plain group. The busy user added next is, so the
    // online count becomes 1 + 1 while the total is 1 + 2.
    channel->addContact(user("standby", ContactStatusStandby));
    EXPECT_EQ(channel->onlineCount(), 1);  // only the signed-in user
    channel->addContact(user("busy", ContactStatusBusy));
    EXPECT_EQ(channel->onlineCount(), 2);
    EXPECT_EQ(channel->getCount(), 3);
    // The signed-in user is counted but has no index. The two added contacts sit at 0 and 1, so 2
    // is out of range although getCount() is 3.
    EXPECT_EQ(channel->getContact(2), nullptr);
    channel->enable(true);
    EXPECT_TRUE(channel->isEnabled());
    channel->setOnlineCount(40);  // the group's own counter wins
    EXPECT_EQ(channel->onlineCount(), 2);
    EXPECT_NE(channel->toString().find("Name:crew:GroupChannel"), std::string::npos);

    auto clone = std::dynamic_pointer_cast<GroupChannel>(channel->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getCount(), 3);
    EXPECT_TRUE(clone->isEnabled());
    EXPECT_EQ(clone->onlineUsers(), channel->onlineUsers());
}

// Members are replaced by the matching entries of the contact list, so "ANN" comes back as "ann"
// and "stranger" is dropped. The signed-in user is appended under the client's spelling, "Me", if
// no member matched. Once "ME" is a member it resolves to the contact "me" and nothing is
// appended.
TEST(GroupTest, ChannelUsersOfAGroupChannel) {
    auto client = Tovik::getClient();
    client->setUsername("Me");
    client->getContactList()->add(user("ann"));
    client->getContactList()->add(user("me"));
    auto channel = GroupChannel::initWithName(std::string("crew"));
    channel->addContact(user("ANN"));
    channel->addContact(user("stranger"));
    std::vector<std::string> names;
    for (const auto& member : channel->getChannelUsers()) names.push_back(member->name());
    EXPECT_EQ(names, (std::vector<std::string>{"ann", "Me"}));
    channel->addContact(user("ME"));
    names.clear();
    for (const auto& member : channel->getChannelUsers()) names.push_back(member->name());
    EXPECT_EQ(names, (std::vector<std::string>{"ann", "me"}));  // the signed-in user once
}

TEST(SelectedContactTest, SelectionIdentity) {
    SelectedContact selection;
    EXPECT_FALSE(selection.valid());
    EXPECT_FALSE(selection.hasSubchannel());
    auto room = Channel::initWithName(std::string("room"));
    selection.setContact(room);
    EXPECT_TRUE(selection.valid());
    selection.setChannelUser(ChannelUser::initWithName("Bob"));
    // A channel user alone is enough for this to be true; no subchannel name has been set.
    EXPECT_TRUE(selection.hasSubchannel());
    selection.setRoles(2);

    struct Case {
        std::shared_ptr<Contact> contact;
        std::optional<std::string> subchannel;
        std::optional<std::string> user;
        int roles;
        bool same;
    };
    // The contact has to be the same object: another channel called "room" is a different
    // selection. User names match without regard to case, an empty subchannel equals none, and the
    // roles must be equal.
    for (const Case& c : {
             Case{room, std::nullopt, std::string("bob"), 2, true},
             Case{room, std::string(""), std::string("BOB"), 2, true},
             Case{room, std::nullopt, std::string("bob"), 3, false},
             Case{Channel::initWithName(std::string("room")), std::nullopt, std::string("bob"), 2, false},
             Case{room, std::string("sub"), std::string("bob"), 2, false},
             Case{room, std::nullopt, std::nullopt, 2, false},
         }) {
        EXPECT_EQ(selection.isSame(c.contact, c.subchannel, c.user, c.roles), c.same)
            << c.subchannel.value_or("-") << " " << c.user.value_or("-") << " " << c.roles;
    }
    SelectedContact plain;
    plain.setContact(room);
    // Empty strings match an unset subchannel and an unset user, and the roles of a fresh
    // selection are 0.
    EXPECT_TRUE(plain.isSame(room, std::string(""), std::string(""), 0));
    plain.setSubchannel(std::string("north"));
    plain.setChannelUser(ChannelUser::initWithName("Bob"));
    EXPECT_EQ(plain.description(), room->toString() + " [north] -> Bob");
}

}  // namespace
}  // namespace tovik
