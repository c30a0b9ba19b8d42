// The batch update with its snapshot, the rollback of unconfirmed changes, pending
// deletes, and the pending-message counts over the contacts.
#include <map>
#include <utility>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/PendingCommand.h"
#include "foundation/DataContainer.h"
#include "foundation/Text.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

using ContactPointer = std::shared_ptr<Contact>;
using Key = std::pair<std::string, int>;

// Contacts by (folded name, type), for the matching of snapshot and reloaded list.
std::map<Key, ContactPointer> byNameAndType(const std::vector<ContactPointer>& contacts) {
    // Only the first contact of a key is kept, as emplace leaves an existing entry alone. Contacts
    // "News" and "NEWS" of the same type fold to one key, so the one earlier in the list answers
    // for both.
    std::map<Key, ContactPointer> index;
    for (const auto& contact : contacts)
        index.emplace(Key{text::foldCase(contact->name().value_or(std::string())), contact->cType()}, contact);
    return index;
}

bool isChannelKind(int type) { return type == ContactTypeChannel || type == ContactTypeGroupChannel; }

// The contact of the same name and type; a channel also matches a group channel of
// that name and the other way round.
ContactPointer match(const std::map<Key, ContactPointer>& index, const Contact& contact) {
    // The exact type is tried first, so the swapped kind counts only when no contact of the same
    // kind has that name. Users and groups stop after the first lookup.
    Key key{text::foldCase(contact.name().value_or(std::string())), contact.cType()};
    if (auto found = index.find(key); found != index.end()) return found->second;
    if (!isChannelKind(key.second)) return nullptr;
    key.second = key.second == ContactTypeChannel ? ContactTypeGroupChannel : ContactTypeChannel;
    auto found = index.find(key);
    return found == index.end() ? nullptr : found->second;
}

bool isDisabledChannel(const Contact& contact) {
    // Users and groups that are not Channel objects fail the cast and answer false, so callers can
    // pass a contact of any kind.
    const auto* channel = dynamic_cast<const Channel*>(&contact);
    return channel != nullptr && !channel->isEnabled();
}

void put(Queue<ContactPointer>* queue, const ContactPointer& contact) {
    if (queue != nullptr) queue->add(contact);
}

}  // namespace

void ContactList::beginUpdate() {
    std::lock_guard guard(contacts_);
    std::vector<ContactPointer> snapshot;
    for (const auto& contact : contacts_.getArray()) {
        int type = contact->cType();
        int status = contact->status();
        // An offline channel stays out of the snapshot. endUpdate then finds no earlier object for
        // it and queues it for connecting, although it was in the list before.
        bool connected = status == ContactStatusOnline || status == ContactStatusConnecting;
        if (type == ContactTypeUser || (isChannelKind(type) && connected)) snapshot.push_back(contact);
    }
    // The contacts list is kept in contact order, so the snapshot is too.
    connectedContacts_ = std::move(snapshot);
}

// Makes two passes over opposite sides: first the snapshot against the reloaded list, to find what
// to drop, then the reloaded list against the snapshot, to find what is new. Both match by folded
// name and type, because a reload may have put new objects in place of the old.
void ContactList::endUpdate(Queue<ContactPointer>* connect, Queue<ContactPointer>* disconnect) {
    std::lock_guard guard(contacts_);
    std::vector<ContactPointer> current = contacts_.getArray();
    if (connectedContacts_ && connect != nullptr && disconnect != nullptr) {
        auto reloaded = byNameAndType(current);
        for (const auto& old : *connectedContacts_) {
            ContactPointer now = match(reloaded, *old);
            // The snapshot's object is queued, not its reloaded counterpart, which may not exist
            // or is disabled.
            if (!now || isDisabledChannel(*now)) disconnect->add(old);
        }
    }
    std::map<Key, ContactPointer> snapshot;
    if (connectedContacts_) snapshot = byNameAndType(*connectedContacts_);
    for (const auto& contact : current) {
        if (contact->cType() == ContactTypeGroup || isDisabledChannel(*contact)) continue;
        // Without a preceding beginUpdate there is nothing to match, so each contact that passed
        // the check above is queued for connecting.
        ContactPointer old = connectedContacts_ ? match(snapshot, *contact) : nullptr;
        if (!old) {
            put(connect, contact);
            continue;
        }
        old->copyState(contact);
        old->copyStatus(contact);
        // Applies only when a group channel came back as a plain channel. The opposite change of
        // kind leaves the online count alone.
        if (contact->cType() == ContactTypeChannel && old->cType() == ContactTypeGroupChannel) {
            auto channel = std::dynamic_pointer_cast<Channel>(contact);
            auto groupChannel = std::dynamic_pointer_cast<Channel>(old);
            if (channel && groupChannel) channel->setOnlineCount(groupChannel->onlineCount());
        }
    }
    connectedContacts_.reset();
}

bool ContactList::rollBackPendingChanges() {
    std::lock_guard guard(contacts_);
    bool rolledBack = false;
    // The loop runs over a separate list, so remove() below can change the contacts meanwhile. The
    // contacts lock is recursive, which lets remove() and add() take it again here.
    auto pending = getPendingContacts()->getArray();
    if (!pending.empty()) TLOG_INFO("[CL] found {} pending contact changes", pending.size());
    for (const auto& contact : pending) {
        // Read before rollback() is called, so the branches below judge by the command as it stood
        // before that call.
        auto command = contact->pendingCommand();
        if (contact->rollback()) {
            // Reached only when rollback() answered false. A pending add is then undone by
            // removing the contact, a pending block by taking the name off the ignore list while
            // the contact stays.
            rolledBack = true;
        } else if (command && command->command == TovikProtocol::addContact()) {
            remove(contact);
            rolledBack = true;
        } else if (command && command->command == TovikProtocol::blockContact()) {
            removeIgnore(contact->name().value_or(std::string()));
            rolledBack = true;
        }
    }
    // Must follow the loop above: add() refuses a name and type already held, so a contact deleted
    // and then added again has to lose its pending add first. Restoring deletes does not affect
    // the result.
    for (const auto& contact : pendingDeleteList_.getArray()) add(contact);
    pendingDeleteList_.reset();
    return rolledBack;
}

bool ContactList::addPendingDelete(const ContactPointer& contact) {
    if (!contact) return false;
    std::lock_guard guard(contacts_);
    std::lock_guard deletes(pendingDeleteList_);
    // The search relies on the order that addSorted keeps, so both must use the same compare
    // block. A contact comparing equal to a held one is refused.
    if (pendingDeleteList_.sortedIndex(Contact::getCompareBlock(), contact) != kNotFound) return false;
    pendingDeleteList_.addSorted(contact, Contact::getCompareBlock());
    return true;
}

ContactPointer ContactList::removePendingDelete(const ContactPointer& contact) {
    if (!contact) return nullptr;
    std::lock_guard guard(contacts_);
    std::lock_guard deletes(pendingDeleteList_);
    int64_t index = pendingDeleteList_.sortedIndex(Contact::getCompareBlock(), contact);
    if (index == kNotFound) return nullptr;
    // The answer is the object stored in the list, which may differ from the argument that merely
    // compares equal to it.
    ContactPointer held = pendingDeleteList_.get(index);
    pendingDeleteList_.removeAtIndex(index);
    return held;
}

void ContactList::resetPendingDeletes() {
    std::lock_guard guard(contacts_);
    pendingDeleteList_.reset();
}

int64_t ContactList::getPendingMessagesCount() const {
    std::lock_guard guard(contacts_);
    int64_t count = 0;
    for (const auto& contact : contacts_.getArray()) count += contact->getPendingMessagesCount();
    return count;
}

bool ContactList::resetNewPendingMessages(const ContactPointer& contact) {
    std::lock_guard guard(contacts_);
    // The reset goes to the stored object, so a caller may pass another object for the same
    // contact. The answer is false when none is held.
    ContactPointer held = find(contact);
    return held && held->resetNewPendingMessagesCount();
}

bool ContactList::resetAllNewPendingMessages() {
    std::lock_guard guard(contacts_);
    bool any = false;
    // The call stands before "|| any" so that it runs for each contact. With the operands swapped,
    // the first true would short-circuit and leave the later counts untouched.
    for (const auto& contact : contacts_.getArray()) any = contact->resetNewPendingMessagesCount() || any;
    return any;
}

bool ContactList::resetAllPendingMessages(DataContainer* newPendingChanged) {
    std::lock_guard guard(contacts_);
    bool any = false;
    for (const auto& contact : contacts_.getArray()) any = contact->resetPendingMessagesCount(nullptr) || any;
    // The counter is zeroed even when no container is given. The container is only ever set to
    // true, so the caller must start it at false.
    if (pendingCounterNew_.set(0) && newPendingChanged != nullptr) newPendingChanged->setBoolValue(true);
    return any;
}

void ContactList::resetRetryHistoryItems() {
    std::lock_guard guard(contacts_);
    for (const auto& contact : contacts_.getArray()) contact->resetRetryHistoryItems();
}

void ContactList::resetRetryHistoryItems(int historyItemType) {
    std::lock_guard guard(contacts_);
    for (const auto& contact : contacts_.getArray()) contact->resetRetryHistoryItems(historyItemType);
}

void ContactList::resetPendingHistoryItems() {
    std::lock_guard guard(contacts_);
    for (const auto& contact : contacts_.getArray()) contact->resetPendingHistoryItems();
}

}  // namespace tovik
