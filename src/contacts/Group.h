#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/User.h"
#include "foundation/Vector.h"

namespace tovik {

// A named set of users of the contact list, talked to as one party (consumer
// edition). Members keep the order they were added in; duplicates are not refused.
// The member operations and the counts take the contact's object lock (the lock
// copyState takes on its target), so a count never sees a half-made copy.
class Group : public Contact {
public:
    using Members = Vector<std::shared_ptr<User>>;

    Group();
    static std::shared_ptr<Group> init();
    static std::shared_ptr<Group> initWithName(std::optional<std::string> name);

    void addContact(const std::shared_ptr<User>& user);
    // Some member equals the contact (same contact id).
    bool contains(const std::shared_ptr<Contact>& contact) const;
    // A snapshot of the members.
    std::vector<std::shared_ptr<User>> getUsers() const;
    int getCount() const;
    // The member at that index, nullptr outside 0..count-1.
    std::shared_ptr<User> getContact(int index) const;
    // YES when at least one member is online.
    bool isOnline() const override;
    // Members whose status is not offline (connecting and standby count).
    int getOnlineCount() const;

    std::shared_ptr<Contact> clone() const override;
    // Appends each member to the target.
    void copyGroup(const std::shared_ptr<Group>& target) const;

private:
    Members members_;
};

// A group as a channel (enterprise edition): the channel machinery with a member
// list. Its counts include the signed-in user. Locking as for Group.
class GroupChannel : public Channel {
public:
    GroupChannel();
    static std::shared_ptr<GroupChannel> initWithName(std::optional<std::string> name);
    // Kind 3, an empty member list, listen-only and alerts off, no-disconnect on.
    static std::shared_ptr<GroupChannel> initWithName(std::optional<std::string> name, bool mine, bool enabled);

    void addContact(const std::shared_ptr<User>& user);
    bool contains(const std::shared_ptr<Contact>& contact) const;
    std::vector<std::shared_ptr<User>> getUsers() const;
    std::shared_ptr<User> getContact(int index) const;
    // Members plus the signed-in user.
    int getCount() const;
    // The signed-in user plus the members neither offline nor on standby.
    int onlineCount() const override;
    // The members found in the account's contact list, then the signed-in user unless
    // already listed, as channel users with role 0.
    std::vector<std::shared_ptr<ChannelUser>> getChannelUsers() const;
    bool isMine() const override { return false; }
    void enable(bool enabled) { setIsEnabled(enabled); }

    std::shared_ptr<Contact> clone() const override;
    void copyGroup(const std::shared_ptr<GroupChannel>& target) const;

private:
    Group::Members members_;
};

}  // namespace tovik
