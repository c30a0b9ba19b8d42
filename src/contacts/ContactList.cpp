/*
 * Keeps the contacts ordered by name key and kind, with searchKeys_ holding the key of each place
 * in contacts_ and namedContacts_ answering lookups by name. A change to one of the three has to
 * reach the others under the contacts' lock. Names can change while a contact is in the list, so
 * keysCurrentAt_ records the Contact::keyChanges() count the entries were read at, and lookups
 * recheck or fall back to a search when it lags. A whole list is loaded through withNameKeys, an
 * order of its keys, then setContacts. Conversations sit in their own list, searched by name key
 * alone.
 */
#include "contacts/ContactList.h"

#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <utility>

#include "contacts/ContactModelHost.h"
#include "contacts/Group.h"
#include "contacts/GroupObjects.h"
#include "contacts/ProfileList.h"
#include "foundation/IcuText.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"

namespace tovik {

namespace {

// Takes the pointer over, so a lookup's answer costs no second count. A contact of
// exactly that class, the usual answer, needs no search through the class tree.
template <class Kind>
std::shared_ptr<Kind> as(std::shared_ptr<Contact> contact) {
    // The raw pointer is taken before the move. The null test comes first because typeid of a
    // dereferenced null pointer throws; a null or unrelated contact ends as null from the dynamic
    // cast.
    const Contact* object = contact.get();
    if (object && typeid(*object) == typeid(Kind)) return std::static_pointer_cast<Kind>(std::move(contact));
    return std::dynamic_pointer_cast<Kind>(std::move(contact));
}

}  // namespace

// ---- Versions -----------------------------------------------------------------------

void ContactList::setTimeStamp(double seconds) {
    double current = timestamp_;
    // The stamp only moves forward. A failed exchange reloads current, so the loop decides again:
    // with 110 offered while another thread stores 120, it ends and 120 stays.
    while (seconds > current && !timestamp_.compare_exchange_weak(current, seconds)) {
    }
}

std::string ContactList::getTimeStampString() const {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kLong));
    // ICU can fail to give a format, for instance without locale data; the plain number of seconds
    // stands in for it.
    if (!format) return std::to_string(getTimeStamp());
    icu::UnicodeString text;
    // ICU dates count milliseconds and the stamp counts seconds: 1.5 becomes 1500.
    format->format(getTimeStamp() * 1000.0, text);
    return icutext::toUtf8(text);
}

void ContactList::updateConversationsTimestamp(int32_t timestamp) {
    int32_t current = conversationsTimestamp_;
    // Moves forward only, by the same retry as setTimeStamp, so a late answer with an older stamp
    // changes nothing.
    while (timestamp > current && !conversationsTimestamp_.compare_exchange_weak(current, timestamp)) {
    }
}

// ---- Compare blocks -----------------------------------------------------------------

Contact::CompareBlock ContactList::getCbContactId() { return Contact::getCbIdSort(); }

Comparator<std::string> ContactList::getCbText() {
    return [](const std::string& a, const std::string& b) { return text::compareIgnoreCase(a, b); };
}

Contact::CompareBlock ContactList::getCbName() {
    return [](const std::shared_ptr<Contact>& a, const std::shared_ptr<Contact>& b) {
        // With either contact absent, presence alone decides; the key comparison below needs both.
        if (!a || !b) return missingLast(a != nullptr, b != nullptr);
        return a->compareNameKeys(*b);
    };
}

// ---- Lookups ------------------------------------------------------------------------

int ContactList::compareToName(const Contact& contact, std::string_view key, int contactType) {
    // The same order ContactKeys uses, which lets a place found in one be used in the other. The
    // kind counts only between equal keys: kind 0 against kind 1 gives -1.
    int order = contact.compareNameKey(key);
    if (order != 0) return order;
    return contact.cType() < contactType ? -1 : (contact.cType() > contactType ? 1 : 0);
}

std::shared_ptr<Contact> ContactList::contactNamed(std::string_view key, int contactType) const {
    // The index's own reader's lock, not the list's: see ContactNameIndex. A reload
    // publishes its entries before the mark that they are current.
    const bool entriesCurrent = keysCurrentAt_ == Contact::keyChanges();
    // With stale entries a hit may be a contact that has since been renamed, so its present key is
    // compared before it is returned.
    if (auto found = namedContacts_.find(key, contactType);
        found && (entriesCurrent || compareToName(*found, key, contactType) == 0))
        return found;
    // While the entries are current a miss is final, and the list's lock is never taken.
    if (entriesCurrent) return nullptr;
    // A contact renamed since it joined the list is found by its own key, as far as
    // the list's order still allows.
    std::lock_guard lock(contacts_);
    // This search reads the contacts' present keys rather than searchKeys_, which still hold the
    // names as they were on joining.
    auto found = contacts_.get(contacts_.lowerBoundOf(key, [contactType](const std::shared_ptr<Contact>& contact,
                                                                         std::string_view k) {
        return compareToName(*contact, k, contactType);
    }));
    // A lower bound is just the first place not ordered before the key, so the contact there may
    // have another name or kind.
    return found && compareToName(*found, key, contactType) == 0 ? found : nullptr;
}

void ContactList::insertContact(const std::shared_ptr<Contact>& contact) {
    // add already holds this lock when it calls here, so the lock has to allow the same thread in
    // again.
    std::lock_guard lock(contacts_);
    std::string key = contact->nameKey();
    int contactType = contact->cType();
    // One position serves both inserts and must be found before either, or contacts_ and
    // searchKeys_ would no longer match place by place.
    size_t position = searchKeys_.lowerBound(key, contactType);
    contacts_.insert(static_cast<int64_t>(position), contact);
    searchKeys_.insert(position, key, contactType);
    namedContacts_.inserted(key, contactType, contact);
}

std::shared_ptr<Contact> ContactList::getContact(const std::string& name, int contactType) const {
    if (name.empty()) return nullptr;
    // One key buffer per thread: a lookup allocates nothing once it has grown.
    thread_local std::string key;
    // The buffer is shared by every call on this thread, and contactNamed gets only a view of it.
    // Nothing reached from the searches below may call getContact again while the key is in use.
    text::assignCaseOrderKey(name, key);
    // A channel whose name marks it as a conversation is looked up among the conversations too.
    // There the kind is not compared, only the name key.
    if (contactType == ContactTypeConversation || (contactType == ContactTypeChannel && isConversationName(name))) {
        std::lock_guard lock(conversations_);
        auto found = conversations_.get(conversations_.lowerBoundOf(
            key, [](const std::shared_ptr<Contact>& conversation, const std::string& k) {
                return conversation->compareNameKey(k);
            }));
        return found && found->compareNameKey(key) == 0 ? found : nullptr;
    }
    return contactNamed(key, contactType);
}

std::shared_ptr<User> ContactList::getUser(const std::string& name) const {
    return as<User>(getContact(name, ContactTypeUser));
}

std::shared_ptr<Group> ContactList::getGroup(const std::string& name) const {
    return as<Group>(getContact(name, ContactTypeGroup));
}

std::shared_ptr<GroupChannel> ContactList::getGroupChannel(const std::string& name) const {
    return as<GroupChannel>(getContact(name, ContactTypeGroupChannel));
}

std::shared_ptr<Contact> ContactList::getConversation(const std::string& conversationId) const {
    return getContact(conversationId, ContactTypeConversation);
}

std::shared_ptr<Channel> ContactList::getChannel(const std::string& name) const {
    if (auto channel = as<Channel>(getContact(name, ContactTypeChannel))) return channel;
    // In mesh mode a group channel of this name wins over a conversation; the overload below asks
    // in the opposite order.
    if (Version::isMesh()) {
        if (auto groupChannel = getGroupChannel(name)) return groupChannel;
    }
    return as<Channel>(getConversation(name));
}

std::shared_ptr<Channel> ContactList::getChannel(const std::string& name, bool checkOtherLists) const {
    if (auto channel = as<Channel>(getContact(name, ContactTypeChannel))) return channel;
    // Without checkOtherLists only the lookup as a channel counts, though that one already covers
    // conversation names. Otherwise conversations come next, then group channels in mesh mode or
    // trending channels outside it.
    if (!checkOtherLists) return nullptr;
    if (auto conversation = as<Channel>(getConversation(name))) return conversation;
    if (!Version::isMesh()) return getTrendingChannel(name);
    return getGroupChannel(name);
}

std::shared_ptr<Contact> ContactList::find(const std::shared_ptr<Contact>& contact) const {
    if (!contact) return nullptr;
    // Returns the list's own contact of that name and kind, which may be a different object from
    // the one passed in. A contact without a name becomes an empty string and finds nothing.
    return getContact(contact->name().value_or(std::string()), contact->cType());
}

std::shared_ptr<Contact> ContactList::findById(const std::string& contactId) const {
    if (contactId.empty()) return nullptr;
    // The lists are ordered by name, not by id, so this walks them in full. Contact ids match
    // ignoring case, conversation ids only exactly.
    for (const auto& contact : contacts_.getArray()) {
        if (text::equalsIgnoreCase(contact->getId(), contactId)) return contact;
    }
    for (const auto& conversation : conversations_.getArray()) {
        if (conversation->getId() == contactId) return conversation;
    }
    return nullptr;
}

bool ContactList::hasContact(const std::shared_ptr<Contact>& contact) const {
    // Tests for the same name key and kind, not for the same object.
    return contact && contactNamed(contact->nameKey(), contact->cType()) != nullptr;
}

std::shared_ptr<Crosslink> ContactList::getCrosslink(const std::string& identifier) const {
    // Held across both calls so that the index still means the same crosslink when it is read.
    std::lock_guard lock(arrayCrosslinks_);
    // The probe carries just an identifier, which is enough because the compare block orders by
    // id. The search relies on addCrosslink inserting with that same block.
    int64_t index = arrayCrosslinks_.sortedIndex(Crosslink::getIdCompareBlock(),
                                                 Crosslink::create(identifier, std::nullopt, std::nullopt));
    return index == kNotFound ? nullptr : arrayCrosslinks_.get(index);
}

void ContactList::addCrosslink(const std::shared_ptr<Crosslink>& crosslink) {
    arrayCrosslinks_.addSorted(crosslink, Crosslink::getIdCompareBlock());
}

bool ContactList::isConversationName(const std::optional<std::string>& name) {
    return name && text::startsWith(*name, "c##");
}

bool ContactList::isEchoName(const std::optional<std::string>& name) {
    return name && (text::equalsIgnoreCase(*name, "echo") || text::equalsIgnoreCase(*name, "voices"));
}

// ---- Changes ------------------------------------------------------------------------

bool ContactList::add(const std::shared_ptr<Contact>& contact) {
    if (!contact) return false;
    // Held from the check to the insert, so two threads adding the same name cannot both find it
    // absent.
    std::lock_guard lock(contacts_);
    if (hasContact(contact)) return false;
    auto name = contact->name();
    if (contact->cType() == ContactTypeChannel && isConversationName(name)) {
        TLOG_ERROR("[CL] WTF trying to add a conversation to our list");
        return false;
    }
    insertContact(contact);
    // A user who joins the list stops being ignored, and a channel leaves the trending and blocked
    // ones. This runs with the contacts' lock held, so any lock these calls take comes after it;
    // taking them in the reverse order elsewhere could deadlock.
    if (contact->cType() == ContactTypeUser) {
        removeIgnore(name.value_or(std::string()));
    } else if (contact->cType() == ContactTypeChannel) {
        removeTrendingChannel(as<Channel>(contact));
        removeBlockedChannel(name.value_or(std::string()));
    }
    return true;
}

bool ContactList::remove(const std::shared_ptr<Contact>& contact) {
    // The result is true on every path, also for null or for a contact the list does not hold.
    if (!contact) return true;
    std::string name = contact->name().value_or(std::string());
    if (contact->cType() == ContactTypeUser) {
        removeIncomingContactInviteByUsername(name);
        removeOutgoingChannelInvite(name);
    }
    const auto host = ContactModelHost::current();
    // The user's own profile is kept even when a contact of that name is removed; the names are
    // compared ignoring case.
    if (!text::equalsIgnoreCase(name, host->username())) {
        if (const auto profiles = host->profileList()) profiles->removeProfile(contact->profile());
    }
    if (contact->cType() == ContactTypeConversation)
        conversations_.remove(contact);
    else
        removeContact(contact);
    return true;
}

void ContactList::removeContact(const std::shared_ptr<Contact>& contact) {
    std::lock_guard lock(contacts_);
    auto held = contacts_.getArray();
    bool removed = false;
    // Walks a copy from the end: removing place 5 shifts only later places, so the indexes still
    // to come fit both the copy and the list. The walk goes on after a match, since several
    // contacts may compare equal.
    for (size_t index = held.size(); index-- > 0;) {
        if (!ElementTraits<std::shared_ptr<Contact>>::equal(held[index], contact)) continue;
        // Copied because keyAt returns a view into storage that erase changes. It is the key the
        // contact was filed under, which the name index needs even if the contact was renamed
        // since.
        const std::string key(searchKeys_.keyAt(index));
        const int contactType = searchKeys_.kindAt(index);
        contacts_.removeAtIndex(static_cast<int64_t>(index));
        searchKeys_.erase(index);
        // After the erase the follower has moved to this index. With keys a, b, b, removing place
        // 1 leaves the second b there, and it is handed to the name index so that b can still be
        // found.
        const bool nextSameName = index < searchKeys_.size() && searchKeys_.compareAt(index, key, contactType) == 0;
        namedContacts_.erased(key, contactType, held[index].get(),
                              nextSameName ? contacts_.get(static_cast<int64_t>(index)) : nullptr);
        removed = true;
    }
    if (!removed) TLOG_VERBOSE("Vector cant find object to remove: {}", contact->description());
}

bool ContactList::addConversation(const std::shared_ptr<Contact>& conversation, int32_t conversationsTimestamp) {
    conversations_.addSorted(conversation, Contact::getCompareBlock());
    updateConversationsTimestamp(conversationsTimestamp);
    return true;
}

void ContactList::resetUsersStatuses() {
    for (const auto& contact : contacts_.getArray()) {
        // Users and whatever derives from Channel go offline; contacts of other classes keep their
        // status.
        if (contact->cType() == ContactTypeUser || as<Channel>(contact)) contact->setStatus(ContactStatusOffline);
    }
    for (const auto& conversation : conversations_.getArray()) conversation->setStatus(ContactStatusOffline);
}

void ContactList::reset() {
    // Empties the invitations and side lists only. The contacts, the conversations and both time
    // stamps stay.
    incomingChannelInvites_.reset();
    outgoingChannelInvites_.reset();
    incomingContactInvites_.reset();
    outgoingContactInvites_.reset();
    trendingChannels_.reset();
    pendingDeleteList_.reset();
    meshConnectedChannels_.reset();
    meshDisconnectedChannels_.reset();
    arrayCrosslinks_.reset();
}

ContactList::NamedContacts ContactList::withNameKeys(std::vector<std::shared_ptr<Contact>> contacts) {
    // The count is read before the first name. A rename during the loop then leaves it behind
    // Contact::keyChanges(), and the list is treated as stale instead of wrongly current.
    NamedContacts named{{}, {}, Contact::keyChanges()};
    named.contacts.reserve(contacts.size());
    named.keys.reserve(contacts.size());
    // Made one after the other, the contacts still lie apart: each is fetched ahead.
    constexpr size_t kAhead = 8;
    for (size_t index = 0; index < contacts.size(); ++index) {
        if (index + kAhead < contacts.size() && contacts[index + kAhead]) contacts[index + kAhead]->prefetchName();
        auto& contact = contacts[index];
        // Missing contacts are dropped from keys and contacts alike, so the two stay matched place
        // by place.
        if (!contact) continue;
        // The key has to be read first, as the move on the next line empties the pointer.
        named.keys.append(contact->nameKey(), contact->cType());
        named.contacts.push_back(std::move(contact));
    }
    return named;
}

void ContactList::setContacts(NamedContacts contacts, const std::vector<uint32_t>& order) {
    std::lock_guard lock(contacts_);
    std::vector<std::shared_ptr<Contact>> held;
    held.reserve(order.size());
    // Order {2, 0, 1} puts the contact from place 2 first. A place may appear only once, because
    // its pointer is moved out; places left out are dropped.
    for (uint32_t place : order) held.push_back(std::move(contacts.contacts[place]));
    searchKeys_ = contacts.keys.reordered(order);
    // Built aside: a lookup meanwhile finds the whole old list, as it would have
    // waited for the whole new one under the list's lock.
    ContactNameIndex named;
    named.reserve(held.size());
    // The index's copy of each pointer counts a reference in the contact's control
    // block, which make_shared puts just before the contact, anywhere on the heap:
    // the counts a few contacts on are fetched ahead.
    constexpr size_t kAhead = 8;
    for (size_t place = 0; place < held.size(); ++place) {
        if (place + kAhead < held.size())
            __builtin_prefetch(reinterpret_cast<const char*>(held[place + kAhead].get()) - sizeof(long));
        named.append(searchKeys_.keyAt(place), searchKeys_.kindAt(place), held[place]);
    }
    namedContacts_.replace(std::move(named));
    contacts_.setVector(std::move(held));
    // Marked last, once the new entries are in place, and with the count from when the keys were
    // read: a rename since then keeps the mark behind, so lookups go on checking names.
    keysCurrentAt_ = contacts.keyChanges;
}

void ContactList::sortContacts() {
    std::lock_guard lock(contacts_);
    uint64_t keyChanges = Contact::keyChanges();
    // The entries are in order: with no name changed since they were read, so are
    // the contacts.
    if (keysCurrentAt_ == keyChanges) return;
    auto held = contacts_.getArray();
    // The count covers renames of all contacts, including ones outside this list, so a new count
    // need not mean a wrong order. If each contact still matches its entry, moving the mark is
    // enough.
    bool current = held.size() == searchKeys_.size();
    for (size_t index = 0; current && index < held.size(); ++index)
        current = compareToName(*held[index], searchKeys_.keyAt(index), searchKeys_.kindAt(index)) == 0;
    if (current) {
        keysCurrentAt_ = keyChanges;
        return;
    }
    auto contacts = withNameKeys(std::move(held));
    // Computed as its own step, because the move in the next call may empty contacts before
    // another argument reads its keys.
    auto order = contacts.keys.sortedOrder();
    setContacts(std::move(contacts), order);
}

// ---- Typed lists, counts and copies -------------------------------------------------

std::shared_ptr<ContactList::Contacts> ContactList::contactsWhere(
    const std::function<bool(const Contact&)>& accept) const {
    // The new list keeps the order and shares the contact objects, so a change to one shows in
    // both.
    auto result = std::make_shared<Contacts>();
    for (const auto& contact : contacts_.getArray()) {
        if (accept(*contact)) result->add(contact);
    }
    return result;
}

std::shared_ptr<ContactList::Contacts> ContactList::getUsers() const {
    return contactsWhere([](const Contact& contact) { return contact.cType() == ContactTypeUser; });
}

std::shared_ptr<ContactList::Contacts> ContactList::getChannels() const {
    // Everything but users counts as a channel here, groups included.
    return contactsWhere([](const Contact& contact) { return contact.cType() != ContactTypeUser; });
}

// Builds the whole filtered list just to count it, so the cost grows with the number of contacts.
int64_t ContactList::getUserCount() const { return getUsers()->size(); }

int64_t ContactList::getChannelCount() const { return getChannels()->size(); }

std::shared_ptr<Queue<std::shared_ptr<Contact>>> ContactList::getContactsQueue() const {
    auto queue = std::make_shared<Queue<std::shared_ptr<Contact>>>();
    queue->setQueue(contacts_.getArray());
    return queue;
}

std::shared_ptr<ContactList::Contacts> ContactList::getContactsCopy() const {
    auto result = std::make_shared<Contacts>();
    // Clones, unlike the filtered lists, so changes to the result's contacts are made on separate
    // objects.
    for (const auto& contact : contacts_.getArray()) result->add(contact->clone());
    return result;
}

std::vector<std::shared_ptr<Contact>> groupObjectsOf(const std::vector<std::shared_ptr<Contact>>& contacts) {
    const bool mesh = Version::isMesh();
    std::vector<std::shared_ptr<Contact>> groups;
    for (const auto& contact : contacts) {
        const Contact& object = *contact;
        // Plain users are skipped by an exact type comparison, which spares them the slower
        // dynamic cast. Entries must not be null, since each is dereferenced above.
        if (typeid(object) == typeid(User)) continue;
        bool wanted = mesh ? dynamic_cast<const GroupChannel*>(&object) != nullptr
                           : dynamic_cast<const Group*>(&object) != nullptr;
        if (wanted) groups.push_back(contact);
    }
    return groups;
}

std::vector<std::shared_ptr<Contact>> ContactList::getGroupObjects() const { return groupObjectsOf(contacts_.getArray()); }

std::shared_ptr<ContactList::Contacts> ContactList::getPendingContacts() const {
    return contactsWhere([](const Contact& contact) { return contact.pendingCommand() != nullptr; });
}

int64_t ContactList::getPendingMessagesCountWithType(int contactType) const {
    int64_t count = 0;
    // Only contacts_ is summed; messages pending in conversations_ are not part of the count.
    for (const auto& contact : contacts_.getArray()) {
        if (contact->cType() == contactType) count += contact->getPendingMessagesCount();
    }
    return count;
}

}  // namespace tovik
