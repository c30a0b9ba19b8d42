#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "foundation/LockedField.h"

namespace tovik {

// An invitation of a user into a channel: an incoming one names who invited the
// user, an outgoing one the user the owner invited. Each field is read and written
// whole from any thread; the lists that hold invitations lock themselves.
class ChannelInvitation {
public:
    ChannelInvitation(std::string channelName, std::string invitedBy,
                      std::optional<std::string> passwordHash, std::string userInvited,
                      double timeStamp);

    // A missing inviter or invited user becomes the empty text; the password hash
    // is kept as given.
    static std::shared_ptr<ChannelInvitation> initWithChannel(
        std::string channelName, std::optional<std::string> invitedBy,
        std::optional<std::string> passwordHash, std::optional<std::string> userInvited,
        double timeStamp);

    // Who sent an incoming invitation; empty for an outgoing one the server reported.
    std::string invitedBy() const { return invitedBy_.get(); }
    void setInvitedBy(std::string name) { invitedBy_.set(std::move(name)); }
    std::string channelName() const { return channelName_.get(); }
    void setChannelName(std::string name) { channelName_.set(std::move(name)); }
    // The channel's password hash; empty when the channel has none.
    std::optional<std::string> passwordHash() const { return passwordHash_.get(); }
    void setPasswordHash(std::optional<std::string> hash) { passwordHash_.set(std::move(hash)); }
    // The user an outgoing invitation invites; empty for an incoming one.
    std::string userInvited() const { return userInvited_.get(); }
    void setUserInvited(std::string name) { userInvited_.set(std::move(name)); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Seconds since 1970.
    double timeStamp() const { return timeStamp_; }
    void setTimeStamp(double seconds) { timeStamp_ = seconds; }

    // The same object; otherwise the same channel (upper-cased names) and then: for
    // an incoming invitation the same (empty) invited user, for an outgoing one the
    // server reported the same (empty) inviter; an invitation with both names set
    // equals no other.
    bool isEqual(const ChannelInvitation& other) const;
    bool operator==(const ChannelInvitation& other) const { return isEqual(other); }
    // Agrees with isEqual: the hash of the upper-cased channel name.
    std::size_t hash() const;

private:
    LockedField<std::string> invitedBy_;
    LockedField<std::string> channelName_;
    LockedField<std::optional<std::string>> passwordHash_;
    LockedField<std::string> userInvited_;
    std::atomic<int> tag_{0};
    std::atomic<double> timeStamp_;
};

}  // namespace tovik
