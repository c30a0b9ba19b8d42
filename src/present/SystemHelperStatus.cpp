#include <fmt/format.h>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Group.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"

namespace tovik {

namespace {

std::string L(const char* key) { return SystemHelper::localize(key); }

constexpr int kRadioGateway = ContactPlatformRadioGateway;

std::string statusKeyText(const Contact& contact) {
    std::optional<std::string> key = contact.getStatusName();
    return key ? SystemHelper::localize(*key) : "";
}

std::string listenOnlySuffix(const Channel* channel) {
    return channel != nullptr && channel->getOptionListenOnly() ? fmt::format(" - {}", L("channel_listen_only")) : "";
}

std::string disconnectedText(const Contact& contact) {
    return L(contact.status() == ContactStatusConnecting ? "status_channel_connecting" : "status_channel_disconnected");
}

std::string userLine(const Contact& contact) {
    const auto* user = dynamic_cast<const User*>(&contact);
    std::string taken = user != nullptr && user->authorized() ? user->customStatusText().value_or("") : "";
    if (contact.isEcho()) taken = L("label_echo_help");
    if (user != nullptr && !user->authorized()) return taken.empty() ? L("status_awaiting_authorization") : taken;
    return taken.empty() ? statusKeyText(contact) : taken;
}

std::string groupLine(const Contact& contact) {
    if (!contact.isOnline()) return disconnectedText(contact);
    if (const auto* group = dynamic_cast<const Group*>(&contact))
        return fmt::format("{}/{}", group->getOnlineCount(), group->getCount());
    if (const auto* groupChannel = dynamic_cast<const GroupChannel*>(&contact))
        return fmt::format("{}/{}", groupChannel->onlineCount(), groupChannel->getCount()) + listenOnlySuffix(groupChannel);
    return fmt::format("{}/{}", 0, 0);
}

std::string channelLine(const Contact& contact) {
    const auto* channel = dynamic_cast<const Channel*>(&contact);
    if (contact.isOnline()) return fmt::format("{}", channel ? channel->onlineCount() : 0) + listenOnlySuffix(channel);
    if (channel != nullptr && channel->isPasswordInvalid()) return L("status_invalid_password");
    if (channel != nullptr && channel->phoneVerificationRequirement() == 2) return L("status_verified_phone_required");
    return disconnectedText(contact);
}

std::string conversationLine(const Contact& contact) {
    if (!contact.isOnline()) return disconnectedText(contact);
    const auto* channel = dynamic_cast<const Channel*>(&contact);
    return fmt::format("{}/{}", channel ? channel->onlineCount() : 0, channel ? channel->totalCount() : 0);
}

std::string presenceIcon(int status, int platform) {
    switch (status) {
        case ContactStatusOnline: return (platform & kRadioGateway) != 0 ? "gw.png" : "online.png";
        case ContactStatusOffline: return "offline.png";
        case ContactStatusStandby: return "standby.png";
        case ContactStatusBusy: return "busy.png";
        case ContactStatusHeadphones: return "headphones.png";
        case ContactStatusAway: return "away.png";
        default: return "online.png";
    }
}

struct RoleRow {
    const char* image;
    const char* textKey;
};

// The first role the user holds in the channel, owner first.
std::optional<RoleRow> roleOf(const std::string& username, const Contact& contact) {
    const auto* channel = dynamic_cast<const Channel*>(&contact);
    if (channel == nullptr) return std::nullopt;
    std::optional<std::string> owner = channel->owner();
    if (owner && !owner->empty() && text::equalsIgnoreCase(*owner, username)) return RoleRow{"owner.png", "channel_admin"};
    if (channel->isUserAdmin(username)) return RoleRow{"admin.png", "label_admin"};
    if (channel->isUserModerator(username)) return RoleRow{"moderator.png", "label_moderator"};
    if (channel->isUserTrusted(username)) return RoleRow{"trusted.png", "label_trusted_user"};
    return RoleRow{"untrusted.png", "label_untrusted_user"};
}


}  // namespace

std::string SystemHelper::statusTextForContact(const Contact& contact) {
    switch (contact.cType()) {
        case ContactTypeUser: return userLine(contact);
        case ContactTypeGroup:
        case ContactTypeGroupChannel: return groupLine(contact);
        case ContactTypeChannel: return channelLine(contact);
        case ContactTypeConversation: return conversationLine(contact);
        default: return "";
    }
}

std::string SystemHelper::iconForContact(const Contact* contact) {
    if (contact == nullptr) return "unknown.png";
    std::string icon = presenceIcon(contact->status(), contact->platform());
    const auto* user = dynamic_cast<const User*>(contact);
    int type = contact->cType();
    bool online = contact->isOnline();
    if (type == ContactTypeUser && user != nullptr && !user->authorized()) icon = "unknown.png";
    if (type == ContactTypeGroup || type == ContactTypeGroupChannel) return online ? "group.png" : "group_off.png";
    const auto* channel = dynamic_cast<const Channel*>(contact);
    if (channel != nullptr && type == ContactTypeConversation)
        return online ? "group_conversation_on.png" : "group_conversation_off.png";
    if (channel != nullptr && type == ContactTypeChannel) {
        if (channel->isPasswordProtected()) return online ? "password_channel_on.png" : "password_channel_off.png";
        return online ? "channel_on.png" : "channel_off.png";
    }
    return icon;
}

std::string SystemHelper::iconOnTalkScreenForContact(const Contact& contact) {
    std::string icon = iconForContact(&contact);
    return icon.empty() ? "online.png" : "ts_" + icon;
}

std::string SystemHelper::statusIconForMe() {
    switch (Tovik::getClient()->getOnlineStatus()) {
        case 0: return "offline.png";
        case 2: return "busy.png";
        case 3: return "away.png";
        case 4: return "headphones.png";
        case 6: return "standby.png";
        default: return "online.png";
    }
}

std::string SystemHelper::userImageForRole(const std::string& username, const Contact& contact) {
    std::optional<RoleRow> role = roleOf(username, contact);
    return role ? role->image : "";
}

std::string SystemHelper::userImageOnTalkScreenForRole(const std::string& username, const Contact& contact) {
    std::string image = userImageForRole(username, contact);
    return image.empty() ? "" : "ts_" + image;
}

std::string SystemHelper::stringForRole(const std::string& username, const Contact& contact) {
    std::optional<RoleRow> role = roleOf(username, contact);
    return role ? localize(role->textKey) : "";
}

}  // namespace tovik
