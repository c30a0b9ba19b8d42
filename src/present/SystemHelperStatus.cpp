#include <fmt/format.h>

#include <array>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Group.h"
#include "contacts/ProfileList.h"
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

struct Sound {
    const char* titleKey;  // nullptr: no title
    const char* name;      // nullptr: no name
};

constexpr std::array<Sound, 15> kSounds{{
    {"alert_cts", "ptt"},
    {"alert_pttup", "ptt_up"},
    {"alert_incoming", "incoming"},
    {"alert_incoming_over", "incoming_over"},
    {"alert_error", "error"},
    {"incoming_alert_message", "call_alert"},
    {"connection_lost_message", nullptr},
    {"connection_restored_message", nullptr},
    {"alert_kicked", nullptr},
    {"title_image_messaging", nullptr},
    {"alert_pttup_offline", "ptt_up_offline"},
    {"channel_alert", "channel_alert"},
    {"alert_new_conversation", nullptr},
    {nullptr, nullptr},
    {"alert_new_conversation", nullptr},
}};

}  // namespace

std::string SystemHelper::statusTextFromState(int status) {
    switch (status) {
        case ContactStatusOffline: return "Offline";
        case ContactStatusBusy: return "Busy";
        case ContactStatusAway: return "Away";
        case ContactStatusHeadphones: return "Headphones";
        case ContactStatusStandby: return "Standby";
        default: return "Available";
    }
}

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

std::string SystemHelper::getDisplayUserName(const std::string& username, bool ignoreProfile) {
    const auto& client = Tovik::getClient();
    // One's own profile is always considered.
    if (text::equalsIgnoreCase(username, client->username())) ignoreProfile = false;
    if (auto user = client->getContactList()->getUser(username); user && user->authorized())
        return ignoreProfile ? username : user->displayName();
    auto profile = Tovik::getProfileList()->getUserProfile(username);
    if (!ignoreProfile && profile) {
        std::optional<std::string> fullName = profile->userFullName();
        if (fullName && !fullName->empty()) return *fullName;
    }
    return username;
}

std::string SystemHelper::getDisplayUserName(const std::string& username) { return getDisplayUserName(username, false); }

std::optional<std::string> SystemHelper::titleForSoundType(int soundType) {
    if (soundType < 0 || soundType >= static_cast<int>(kSounds.size()) || kSounds[soundType].titleKey == nullptr)
        return std::nullopt;
    return localize(kSounds[soundType].titleKey);
}

int SystemHelper::soundStringToType(const std::string& name) {
    for (size_t type = 0; type < kSounds.size(); ++type) {
        if (kSounds[type].name != nullptr && text::equalsIgnoreCase(kSounds[type].name, name)) return static_cast<int>(type);
    }
    return 0;
}

}  // namespace tovik
