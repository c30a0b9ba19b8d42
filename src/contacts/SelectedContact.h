#pragma once

#include <memory>
#include <optional>
#include <string>

#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "foundation/LockedField.h"

namespace tovik {

// The push-to-talk target: the contact talked to and, within a channel, optionally
// a sub-channel or one channel user with that user's roles. Each field is read and
// written whole from any thread; a reader may see a selection half changed.
class SelectedContact {
public:
    std::shared_ptr<Contact> contact() const { return contact_.get(); }
    void setContact(std::shared_ptr<Contact> contact) { contact_.set(std::move(contact)); }
    std::shared_ptr<ChannelUser> channelUser() const { return channelUser_.get(); }
    void setChannelUser(std::shared_ptr<ChannelUser> user) { channelUser_.set(std::move(user)); }
    std::optional<std::string> subchannel() const { return subchannel_.get(); }
    void setSubchannel(std::optional<std::string> subchannel) { subchannel_.set(std::move(subchannel)); }
    int roles() const { return roles_; }
    void setRoles(int roles) { roles_ = roles; }

    bool valid() const { return contact() != nullptr; }
    // A sub-channel or a channel user is set.
    bool hasSubchannel() const;
    // The very same contact object, the same sub-channel and channel user name
    // ignoring case (none counting as empty), and the same roles.
    bool isSame(const std::shared_ptr<Contact>& contact, const std::optional<std::string>& subchannel,
                const std::optional<std::string>& channelUser, int roles) const;
    std::string description() const;

private:
    LockedField<std::shared_ptr<Contact>> contact_;
    LockedField<std::shared_ptr<ChannelUser>> channelUser_;
    LockedField<std::optional<std::string>> subchannel_;
    std::atomic<int> roles_{0};
};

}  // namespace tovik
