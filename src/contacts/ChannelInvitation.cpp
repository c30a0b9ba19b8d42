/*
 * Builds channel invitations and decides when two of them count as the same one. initWithChannel
 * turns absent names into empty text, and isEqual relies on that emptiness to choose which name it
 * compares. hash folds the channel name just as isEqual does, so equal invitations hash alike.
 */
#include "contacts/ChannelInvitation.h"

#include <utility>

#include "foundation/Text.h"
#include "foundation/Utils.h"

namespace tovik {

ChannelInvitation::ChannelInvitation(std::string channelName, std::string invitedBy,
                                     std::optional<std::string> passwordHash,
                                     std::string userInvited, double timeStamp)
    : invitedBy_(std::move(invitedBy)),
      channelName_(std::move(channelName)),
      passwordHash_(std::move(passwordHash)),
      userInvited_(std::move(userInvited)),
      timeStamp_(timeStamp) {}

std::shared_ptr<ChannelInvitation> ChannelInvitation::initWithChannel(
    std::string channelName, std::optional<std::string> invitedBy,
    std::optional<std::string> passwordHash, std::optional<std::string> userInvited,
    double timeStamp) {
    return std::make_shared<ChannelInvitation>(
        std::move(channelName), std::move(invitedBy).value_or(std::string()),
        std::move(passwordHash), std::move(userInvited).value_or(std::string()), timeStamp);
}

bool ChannelInvitation::isEqual(const ChannelInvitation& other) const {
    if (&other == this) return true;
    if (Utils::toUpperCase(channelName()) != Utils::toUpperCase(other.channelName())) return false;
    std::string invited = userInvited();
    // Only the invited users are compared here, not the inviters: "Ops" from ann equals "OPS" from
    // bob when neither names an invited user.
    if (invited.empty()) return text::equalsIgnoreCase(invited, other.userInvited());
    std::string inviter = invitedBy();
    if (inviter.empty()) return text::equalsIgnoreCase(inviter, other.invitedBy());
    return false;
}

std::size_t ChannelInvitation::hash() const {
    return std::hash<std::string>()(Utils::toUpperCase(channelName()));
}

}  // namespace tovik
