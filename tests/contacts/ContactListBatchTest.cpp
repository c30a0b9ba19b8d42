/*
 * Exercises the changes a ContactList makes to many contacts at once: reloading between
 * beginUpdate and endUpdate, rolling back pending edits, and parking deletes. In a reload the old
 * objects are removed and new ones of the same names added, after which endUpdate fills one queue
 * with contacts to connect and another with contacts to disconnect. It also moves the presence of
 * an old object to its replacement. Matching goes by name without regard to case, so the tests
 * replace objects rather than reuse them.
 */
#include <gtest/gtest.h>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Group.h"
#include "contacts/PendingCommand.h"
#include "contacts/User.h"
#include "foundation/DataContainer.h"
#include "foundation/Queue.h"

namespace tovik {
namespace {

using Contacts = Queue<std::shared_ptr<Contact>>;

// Sorts the names so that expectations don't depend on the order of queueing. Every queued contact
// must be non-null and have a name, because both are dereferenced unchecked.
std::vector<std::string> names(const Contacts& queue) {
    std::vector<std::string> result;
    for (int64_t i = 0; i < queue.size(); ++i) result.push_back(*queue.getAtIndex(i)->name());
    std::sort(result.begin(), result.end());
    return result;
}

std::shared_ptr<Channel> channel(const std::string& name, int status, bool enabled = true) {
    auto result = Channel::initWithName(name);
    result->setStatus(status);
    result->setIsEnabled(enabled);
    return result;
}

TEST(ContactListBatchTest, EndUpdateQueuesTheDifferenceAndCarriesStateOver) {
    ContactList list;
    auto oldAnn = User::initWithName(std::string("ann"));
    oldAnn->setStatus(ContactStatusOnline);
    list.add(oldAnn);
    list.add(User::initWithName(std::string("gone")));
    list.add(channel("morph", ContactStatusOnline));    // becomes a group channel
    list.add(channel("closed", ContactStatusOnline));   // disabled after the reload
    list.add(channel("offline", ContactStatusOffline));  // not in the snapshot
    list.add(Group::initWithName("team"));
    // Has to come before the removals, since endUpdate weighs the reloaded list against the
    // contacts that were held at this point.
    list.beginUpdate();

    // The reload: new objects of the same names.
    for (const auto& contact : list.getContactsDirect()) list.remove(contact);
    // Spelled differently from the old "ann" on purpose: the two still match, so this object ends
    // up online and isn't queued for connecting.
    auto newAnn = User::initWithName(std::string("ANN"));
    list.add(newAnn);
    // The kind changes from channel to group channel under the same name, and the online status is
    // still handed over.
    auto morph = GroupChannel::initWithName(std::string("morph"));
    list.add(morph);
    list.add(channel("closed", ContactStatusOffline, false));
    list.add(channel("offline", ContactStatusOffline));
    list.add(User::initWithName(std::string("fresh")));
    list.add(Group::initWithName("team"));

    Contacts connect, disconnect;
    list.endUpdate(&connect, &disconnect);
    // "fresh" has no predecessor, and "offline" had one that wasn't online, so both need
    // connecting. The group "team" shows up in neither queue.
    EXPECT_EQ(names(connect), (std::vector<std::string>{"fresh", "offline"}));
    // "gone" wasn't added back, and "closed" was online before but came back disabled.
    EXPECT_EQ(names(disconnect), (std::vector<std::string>{"closed", "gone"}));
    EXPECT_EQ(newAnn->status(), ContactStatusOnline);
    EXPECT_EQ(morph->status(), ContactStatusOnline);

    // Idle again: everything enabled is queued, nothing disconnected.
    Contacts again;
    // No beginUpdate precedes this call, so there is nothing to compare with. "ANN" and "morph"
    // are therefore queued although they are already online, while the disabled "closed" stays
    // out. A null queue is accepted.
    list.endUpdate(&again, nullptr);
    EXPECT_EQ(names(again), (std::vector<std::string>{"ANN", "fresh", "morph", "offline"}));
}

TEST(ContactListBatchTest, WithoutADisconnectQueueStateStillCarriesOver) {
    ContactList list;
    auto old = User::initWithName(std::string("ann"));
    old->setStatus(ContactStatusAway);
    list.add(old);
    list.beginUpdate();
    list.remove(old);
    auto reloaded = User::initWithName(std::string("ann"));
    list.add(reloaded);
    Contacts disconnect;
    // The connect queue is the null one here. "ann" came back, so nothing is disconnected, and the
    // Away status reaches the new object all the same.
    list.endUpdate(nullptr, &disconnect);
    EXPECT_EQ(disconnect.size(), 0);
    EXPECT_EQ(reloaded->status(), ContactStatusAway);
}

// Three pending commands take three paths: an added contact is dropped from the list, a renamed
// one gets back the full name stored in its command, and one with an unrelated command is left as
// it is.
TEST(ContactListBatchTest, RollbackUndoesEditsAndRestoresPendingDeletes) {
    ContactList list;
    auto added = User::initWithName(std::string("added"));
    added->setPendingCommand(PendingCommand::initWithCommand("add_contact"));
    auto renamed = User::initWithName(std::string("renamed"), std::string("New Name"));
    renamed->setPendingCommand(PendingCommand::initWithCommandAndFullName("rename_contact", std::string("Old Name")));
    auto other = User::initWithName(std::string("other"));
    other->setPendingCommand(PendingCommand::initWithCommand("something_else"));
    for (const auto& user : {added, renamed, other}) list.add(user);
    auto deleted = User::initWithName(std::string("deleted"));
    EXPECT_TRUE(list.addPendingDelete(deleted));
    // A second contact whose name differs only in case counts as already parked, so it is refused.
    EXPECT_FALSE(list.addPendingDelete(User::initWithName(std::string("DELETED"))));
    EXPECT_TRUE(list.addPendingDelete(other));  // parked but still listed

    EXPECT_TRUE(list.rollBackPendingChanges());
    EXPECT_EQ(list.getUser("added"), nullptr);
    EXPECT_EQ(renamed->fullName(), "Old Name");
    // Rolling back restores the name but leaves the command attached to the contact.
    EXPECT_NE(renamed->pendingCommand(), nullptr);
    EXPECT_EQ(list.getUser("deleted"), deleted);
    EXPECT_EQ(list.getUserCount(), 3);  // renamed, other, deleted: other not duplicated
    EXPECT_EQ(list.removePendingDelete(deleted), nullptr);  // the list was emptied
    // With nothing to undo the result is false.
    EXPECT_FALSE(ContactList().rollBackPendingChanges());
}

TEST(ContactListBatchTest, PendingDeletesAndCounts) {
    ContactList list;
    auto ann = User::initWithName(std::string("ann"));
    list.addPendingDelete(ann);
    // Any contact of the same name can be used to look up a parked one; what comes back is the
    // parked object itself. Taking it out empties its place, so the next call returns null.
    EXPECT_EQ(list.removePendingDelete(User::initWithName(std::string("Ann"))), ann);
    EXPECT_EQ(list.removePendingDelete(ann), nullptr);

    list.add(ann);
    ann->setPendingMessagesCount(2);
    EXPECT_EQ(list.getPendingMessagesCount(), 2);
    EXPECT_FALSE(list.resetNewPendingMessages(User::initWithName(std::string("stranger"))));
    // Starts as false, so the true checked below can only come from the reset.
    DataContainer changed(false);
    list.pendingCounterNew().set(3);
    list.resetAllPendingMessages(&changed);
    EXPECT_TRUE(changed.boolValue());  // the new-pending counter went from 3 to 0
    EXPECT_EQ(list.pendingCounterNew().get(), 0);
}

}  // namespace
}  // namespace tovik
