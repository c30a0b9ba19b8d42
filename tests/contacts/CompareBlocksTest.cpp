/*
 * Feeds the three-way comparison functions of the contact model to test::expectStrictWeakOrders,
 * each wrapped in a test::order that carries its label and the elements to compare. The helper
 * functions build lists that several orders share, while lists used once are written inline. The
 * elements are picked so that some tie under one criterion and differ under another. Lists of
 * pointers also hold null, and the shared lists are built afresh on each call, so no order sees
 * objects that another one was given.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/BlockedChannelEntry.h"
#include "contacts/BlockedUserEntry.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactData.h"
#include "contacts/ContactInvitation.h"
#include "contacts/ContactList.h"
#include "contacts/ConversationUser.h"
#include "contacts/Crosslink.h"
#include "contacts/MutedUserEntry.h"
#include "contacts/Profile.h"
#include "contacts/ProfileRequest.h"
#include "contacts/User.h"
#include "support/ThreeWayOrder.h"

namespace tovik {
namespace {

// Sets both the name and the presence, since the same contacts are run through orders by name, by
// status and by id.
std::shared_ptr<User> user(const std::string& name, int status) {
    auto made = User::initWithName(name);
    made->setStatus(status);
    return made;
}

// "ann" and "Ann" differ in case and in status, so they tie when names are compared without case
// but can be told apart by presence. The channel "ann" repeats the name under another kind. Null
// appears twice so that two distinct missing elements meet, a pair that has to come out as equal.
std::vector<std::shared_ptr<Contact>> contacts() {
    return {user("ann", ContactStatusOnline), user("Ann", ContactStatusOffline), user("bob", ContactStatusOnline),
            Channel::initWithName("ann"),     Channel::initWithName("news"),     nullptr,
            nullptr};
}

// "Bob" and "bob" give a tie by name when case is ignored, with neighbours on both sides that must
// stay consistent with the two of them.
std::vector<std::shared_ptr<ChannelUser>> channelUsers() {
    std::vector<std::shared_ptr<ChannelUser>> users = {ChannelUser::initWithName("ann"), ChannelUser::initWithName("Bob"),
                                                       ChannelUser::initWithName("bob"), ChannelUser::initWithName("cy"),
                                                       nullptr, nullptr};
    // Indexes 0 and 3 are "ann" and "cy", so the equal counts belong to different names. The two
    // spellings of bob keep the count they were created with. The null entries start at index 4
    // and must not be touched here.
    users[0]->setTalkCount(3);
    users[3]->setTalkCount(3);
    return users;
}

// Something can be missing at two levels here: an entry that exists but wraps no user, and an
// entry that is itself null. A comparison has to handle both and place them consistently against
// each other.
std::vector<ConversationUser::Pointer> conversationUsers() {
    std::vector<ConversationUser::Pointer> users = {
        ConversationUser::initWithUser(user("ann", ContactStatusOnline)),
        ConversationUser::initWithUser(user("bob", ContactStatusOffline)),
        ConversationUser::initWithUser(user("cy", ContactStatusStandby)),
        ConversationUser::initWithUser(user("Ann", ContactStatusOnline)),
        ConversationUser::initWithUser(nullptr),
        ConversationUser::initWithUser(nullptr),
        nullptr};
    return users;
}

// Each order gets a tie that the other one splits: "news" and "NEWS" match apart from case but
// carry 2 and 0, while "news" and "ann" share the 2 under different names. The empty name adds an
// entry that has nothing to sort by.
std::vector<std::shared_ptr<BlockedChannelEntry>> blockedChannels() {
    return {BlockedChannelEntry::initWithName("news", 2), BlockedChannelEntry::initWithName("NEWS", 0),
            BlockedChannelEntry::initWithName("ann", 2), BlockedChannelEntry::initWithName("", 1), nullptr, nullptr};
}

// The entries of a channel's blocked or muted list, of one kind.
template <class Entry>
std::vector<std::shared_ptr<Entry>> moderationEntries() {
    // Works for any entry type with a matching three-argument initWithUser. The type can't be
    // deduced, as there is no parameter, so callers name it explicitly. "ann" and "ANN" differ in
    // their other two arguments, which shows whether those disturb a tie on the name.
    return {Entry::initWithUser("ann", "owner", 5), Entry::initWithUser("ANN", "mod", 9),
            Entry::initWithUser("bob", "owner", 5), Entry::initWithUser("", "owner", 5), nullptr, nullptr};
}

// Every order that sorts or searches a list of the model, over elements with ties,
// missing elements and elements without what they are ordered by: a missing one that
// answered "after" both ways, or "the same" as everything, made the order inconsistent.
TEST(CompareBlocks, EveryModelOrderIsAStrictWeakOrder) {
    // A new comparison function of the model belongs in this list, with its qualified name as the
    // label. The final entry compares plain strings, which can't be null, so two empty strings
    // stand where the other lists have two nulls, and "Ärger" with "ärger" adds a case pair
    // outside ASCII.
    test::expectStrictWeakOrders({
        test::order("Contact::getCompareBlock", Contact::getCompareBlock(), contacts()),
        test::order("Contact::getCbNameSort", Contact::getCbNameSort(), contacts()),
        test::order("Contact::getCbStatusSort", Contact::getCbStatusSort(), contacts()),
        test::order("Contact::getCbIdSort", Contact::getCbIdSort(), contacts()),
        test::order("ContactList::getCbName", ContactList::getCbName(), contacts()),
        test::order("ChannelUser::getCbName", ChannelUser::getCbName(), channelUsers()),
        test::order("ChannelUser::getCbTalkCount", ChannelUser::getCbTalkCount(), channelUsers()),
        test::order("ConversationUser::getCompareBlock", ConversationUser::getCompareBlock(), conversationUsers()),
        test::order("Profile::getCompareBlock", Profile::getCompareBlock(),
                    {Profile::initWithContactName("ann", ContactTypeUser),
                     Profile::initWithContactName("Ann", ContactTypeChannel),
                     Profile::initWithContactName("bob", ContactTypeUser), nullptr, nullptr}),
        test::order("ProfileRequest::getCompareBlock", ProfileRequest::getCompareBlock(),
                    {ProfileRequest::initWithName("ann", ContactTypeUser),
                     ProfileRequest::initWithName("ANN", ContactTypeChannel),
                     ProfileRequest::initWithName("bob", ContactTypeUser), nullptr, nullptr}),
        test::order(
            "ContactInvitation::getCompareBlockTime", ContactInvitation::getCompareBlockTime(),
            {ContactInvitation::initWithCode("a", 20), ContactInvitation::initWithCode("b", 20),
             ContactInvitation::initWithCode("c", 10), ContactInvitation::initWithCode("d", 0), nullptr, nullptr}),
        test::order("BlockedChannelEntry::getCbName", BlockedChannelEntry::getCbName(), blockedChannels()),
        test::order("BlockedChannelEntry::getCbPosition", BlockedChannelEntry::getCbPosition(), blockedChannels()),
        test::order("BlockedUserEntry::getCompareBlock", BlockedUserEntry::getCompareBlock(),
                    moderationEntries<BlockedUserEntry>()),
        test::order("MutedUserEntry::getCompareBlock", MutedUserEntry::getCompareBlock(),
                    moderationEntries<MutedUserEntry>()),
        test::order(
            "ContactData::getCompareBlock", ContactData::getCompareBlock(),
            {ContactData::initWithName("ann", ContactTypeUser), ContactData::initWithName("ANN", ContactTypeChannel),
             ContactData::initWithName("Ann", ContactTypeUser), ContactData::initWithName("", ContactTypeUser), nullptr,
             nullptr}),
        test::order("Crosslink::getIdCompareBlock", Crosslink::getIdCompareBlock(),
                    {Crosslink::create("fb", "Acme", std::nullopt), Crosslink::create("FB", std::nullopt, "logo"),
                     Crosslink::create("gh", std::nullopt, std::nullopt),
                     Crosslink::create("", std::nullopt, std::nullopt), nullptr, nullptr}),
        test::order("ContactList::getCbText", ContactList::getCbText(),
                    {"news", "NEWS", "Ärger", "ärger", "zoo", "", ""}),
    });
}

}  // namespace
}  // namespace tovik
