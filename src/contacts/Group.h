#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "contacts/Channel.h"
#include "contacts/Contact.h"

namespace tovik {

// A group of users. Least form: its members and their counts.
class Group : public Contact {
public:
    Group() : Contact(ContactTypeGroup) {}

    void setMembers(std::vector<std::shared_ptr<Contact>> members);
    int64_t getOnlineCount() const;
    int64_t getCount() const;
    // YES when any member is online.
    bool isOnline() const override { return getOnlineCount() > 0; }

private:
    mutable std::mutex membersLock_;
    std::vector<std::shared_ptr<Contact>> members_;
};

// A channel made of a group: members plus the user.
class GroupChannel : public Channel {
public:
    GroupChannel() : Channel(ContactTypeGroupChannel) {}
    void setMemberCount(int64_t count) { memberCount_ = count; }
    // Members plus one.
    int64_t getCount() const { return memberCount_ + 1; }

private:
    std::atomic<int64_t> memberCount_{0};
};

}  // namespace tovik
