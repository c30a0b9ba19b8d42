/*
 * Implements two contacts that hold a list of users, one plain and one built on Channel, over
 * shared member operations. Look-ups and counts go through MemberList, a short-lived view that
 * takes the owner's object lock, and tests on the users run on a snapshot once that lock is
 * released. Adding a member takes the same lock. Clones copy the base state first and then append
 * the members, sharing the User objects with the source.
 */
#include "contacts/Group.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "contacts/ContactList.h"
#include "contacts/ContactModelHost.h"

namespace tovik {

namespace {

// The member operations that Group and GroupChannel share, on the contact's object
// lock.
struct MemberList {
    // Both are references, so a MemberList must not outlive the contact it was made for; here it
    // lives for one call.
    const Contact& owner;
    const Group::Members& members;

    // Copies the list under the lock, so callers can run User methods without holding it.
    std::vector<std::shared_ptr<User>> snapshot() const {
        std::lock_guard lock(owner.objectLock());
        return members.getArray();
    }
    bool contains(const std::shared_ptr<Contact>& contact) const {
        if (!contact) return false;
        auto users = snapshot();
        return std::any_of(users.begin(), users.end(), [&](const auto& user) { return user->equals(contact); });
    }
    std::shared_ptr<User> get(int index) const {
        std::lock_guard lock(owner.objectLock());
        // Vector::get is asked only for indexes of 0 and up; an index past the end is left to it.
        return index < 0 ? nullptr : members.get(index);
    }
    int count() const {
        std::lock_guard lock(owner.objectLock());
        return static_cast<int>(members.size());
    }
    template <class Predicate>
    int countIf(Predicate predicate) const {
        auto users = snapshot();
        return static_cast<int>(std::count_if(users.begin(), users.end(), predicate));
    }
};

// Users passed in must not be null: contains and the online counts dereference each member
// unchecked.
void addMember(const Contact& owner, Group::Members& members, const std::shared_ptr<User>& user) {
    std::lock_guard lock(owner.objectLock());
    members.add(user);
}

}  // namespace

// ---- Group --------------------------------------------------------------------------

Group::Group() : Contact(ContactTypeGroup) {}

std::shared_ptr<Group> Group::init() { return std::make_shared<Group>(); }

std::shared_ptr<Group> Group::initWithName(std::optional<std::string> name) {
    auto group = init();
    group->setName(std::move(name));
    return group;
}

void Group::addContact(const std::shared_ptr<User>& user) { addMember(*this, members_, user); }

bool Group::contains(const std::shared_ptr<Contact>& contact) const {
    return MemberList{*this, members_}.contains(contact);
}

std::vector<std::shared_ptr<User>> Group::getUsers() const { return MemberList{*this, members_}.snapshot(); }

int Group::getCount() const { return MemberList{*this, members_}.count(); }

std::shared_ptr<User> Group::getContact(int index) const { return MemberList{*this, members_}.get(index); }

bool Group::isOnline() const {
    auto users = getUsers();
    // Asks each user's isOnline, while getOnlineCount tests the status, so neither answer should
    // be derived from the other.
    return std::any_of(users.begin(), users.end(), [](const auto& user) { return user->isOnline(); });
}

int Group::getOnlineCount() const {
    return MemberList{*this, members_}.countIf([](const auto& user) { return user->status() != ContactStatusOffline; });
}

std::shared_ptr<Contact> Group::clone() const {
    auto copy = initWithName(name());
    copy->copyFrom(*this);
    copyGroup(copy);
    return copy;
}

void Group::copyGroup(const std::shared_ptr<Group>& target) const {
    if (!target) return;
    // Appends without clearing the target: copying two members twice leaves four. getUsers has
    // released this group's lock before the target's is taken, so the two are not held together
    // here.
    for (const auto& user : getUsers()) target->addContact(user);
}

// ---- GroupChannel -------------------------------------------------------------------

GroupChannel::GroupChannel() : Channel(ContactTypeGroupChannel) {
    // Set in the constructor, these options also hold for a channel made without initWithName.
    setOptionListenOnly(false);
    setOptionAllowAlerts(false);
    setOptionNoDisconnect(true);
}

std::shared_ptr<GroupChannel> GroupChannel::initWithName(std::optional<std::string> name) {
    return initWithName(std::move(name), false, true);
}

std::shared_ptr<GroupChannel> GroupChannel::initWithName(std::optional<std::string> name, bool mine, bool enabled) {
    auto channel = std::make_shared<GroupChannel>();
    channel->setName(std::move(name));
    channel->setIsMine(mine);
    channel->setIsEnabled(enabled);
    return channel;
}

void GroupChannel::addContact(const std::shared_ptr<User>& user) { addMember(*this, members_, user); }

bool GroupChannel::contains(const std::shared_ptr<Contact>& contact) const {
    return MemberList{*this, members_}.contains(contact);
}

std::vector<std::shared_ptr<User>> GroupChannel::getUsers() const { return MemberList{*this, members_}.snapshot(); }

std::shared_ptr<User> GroupChannel::getContact(int index) const { return MemberList{*this, members_}.get(index); }

// The 1 is the signed-in user, who has no index in getContact. Three members give 4 here, while
// the valid indexes are 0 to 2.
int GroupChannel::getCount() const { return MemberList{*this, members_}.count() + 1; }

int GroupChannel::onlineCount() const {
    // One available member, two on standby and one offline give 2, where Group::getOnlineCount
    // over the same members gives 3.
    return 1 + MemberList{*this, members_}.countIf([](const auto& user) {
               return user->status() != ContactStatusOffline && user->status() != ContactStatusStandby;
           });
}

std::vector<std::shared_ptr<ChannelUser>> GroupChannel::getChannelUsers() const {
    std::vector<std::shared_ptr<ChannelUser>> result;
    const auto host = ContactModelHost::current();
    auto contacts = host->contactList();
    // Without a contact list the members are skipped and the result holds just the signed-in user.
    if (contacts) {
        std::lock_guard lock(members_);
        for (const auto& member : members_.getArray()) {
            auto found = contacts->getContact(member->name().value_or(std::string()), member->cType());
            // The name is taken from the contact list's entry, not from the member. A member that
            // is not found is left out, so the result can be shorter than getCount says.
            if (found) result.push_back(ChannelUser::initWithName(found->name().value_or(std::string()), 0));
        }
    }
    auto me = ChannelUser::initWithName(host->username(), 0);
    // Runs after the members are gathered, so a signed-in user who is also a member is not listed
    // twice.
    if (std::none_of(result.begin(), result.end(), [&](const auto& user) { return user->isEqual(*me); }))
        result.push_back(me);
    return result;
}

std::shared_ptr<Contact> GroupChannel::clone() const {
    auto copy = initWithName(name(), isMine(), isEnabled());
    copy->copyFrom(*this);
    copyChannel(copy);
    copyGroup(copy);
    return copy;
}

void GroupChannel::copyGroup(const std::shared_ptr<GroupChannel>& target) const {
    if (!target) return;
    for (const auto& user : getUsers()) target->addContact(user);
}

}  // namespace tovik
