#include "app/ToastText.h"

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"

namespace tovik {

namespace {

using Placeholder = std::pair<const char*, std::optional<std::string>>;

// The key's text with each known placeholder replaced, in order.
std::string fill(const char* key, std::initializer_list<Placeholder> placeholders) {
    std::string text = SystemHelper::localize(key);
    for (const auto& [placeholder, value] : placeholders)
        if (value) text = text::replace(text, placeholder, *value);
    return text;
}

std::shared_ptr<Channel> channelOf(const ToastEvent& event) {
    return Tovik::getClient()->getContactList()->getChannel(event.subject());
}

// The display name of the subject's channel, or nothing when it is not listed.
std::optional<std::string> channelName(const ToastEvent& event) {
    if (auto channel = channelOf(event)) return channel->displayName();
    return std::nullopt;
}

// Types 9, 12, 17 and 18: nothing without a user, the "_by" text with a moderator.
std::optional<std::string> moderation(const ToastEvent& event, const char* key, const char* keyBy) {
    const std::string user = event.strObject();
    const std::string moderator = event.strObject2();
    if (user.empty()) return std::nullopt;
    if (moderator.empty()) return fill(key, {{"%user%", user}});
    return fill(keyBy, {{"%user%", user}, {"%moderator%", moderator}});
}

std::optional<std::string> muting(const ToastEvent& event, const char* key, const char* keyBy) {
    auto text = moderation(event, key, keyBy);
    if (text && !event.subject().empty()) *text += " (" + event.subject() + ")";
    return text;
}

// Types 21 to 26: the "you" text when the user concerned is the signed-in one.
std::optional<std::string> roleChange(const ToastEvent& event, const char* name, const char* actorName,
                                      const char* key, const char* keyYou, const char* actor) {
    const std::string user = event.strObject();
    const std::string by = event.strObject2();
    if (user.empty() || by.empty()) {
        TLOG_ERROR("[QD] handleToast {} mising user {} or {} {}", name, user, actorName, by);
        return std::nullopt;
    }
    const auto account = AccountManager::getActiveAccount();
    if (account && text::equalsIgnoreCase(user, account->username()))
        return fill(keyYou, {{"%channel%", event.subject()}, {actor, by}});
    return fill(key, {{"%channel%", event.subject()}, {actor, by}, {"%user%", user}});
}

}  // namespace

std::optional<std::string> ToastText::textFor(const ToastEvent& event) {
    switch (event.toastType()) {
        case ToastEvent::TT_CHANNEL_BUSY: return fill("toast_channel_busy", {{"%channel%", channelName(event)}});
        case ToastEvent::TT_CHANNEL_FULL: return fill("toast_channel_full", {{"%channel%", channelName(event)}});
        case ToastEvent::TT_BLOCKED_IN_CHANNEL: {
            std::string text =
                fill("toast_channel_blocked", {{"%channel%", channelName(event).value_or(event.subject())}});
            if (!event.strObject().empty())
                text += " " + fill("channel_user_unblock_duration", {{"%releasetime%", event.strObject()}});
            return text;
        }
        case ToastEvent::TT_KICKED_FROM_CHANNEL:
            if (event.strObject2().empty()) return fill("kicked_from_channel", {{"%channelname%", event.subject()}});
            return fill("toast_user_kicked_from_channel_by", {{"%channel%", event.subject()},
                                                               {"%moderator%", event.strObject2()},
                                                               {"%user%", event.strObject()}});
        case ToastEvent::TT_CHANNEL_SPEEDING: return SystemHelper::localize("toast_channel_speeding");
        case ToastEvent::TT_CHANNEL_READONLY:
            return fill("toast_channel_readonly", {{"%channel%", channelName(event)}});
        case ToastEvent::TT_PTT_PROMPT:
            if (TovikConfig::get()->getTalktime() >= kPttPromptTalkTimeSeconds) return std::nullopt;
            return SystemHelper::localize("text_ptt_prompt");
        case ToastEvent::TT_USER_BLOCKED:
            return moderation(event, "user_blocked_from_channel", "user_blocked_from_channel_by");
        case ToastEvent::TT_USER_UNBLOCKED:
            return moderation(event, "user_unblocked_from_channel", "user_unblocked_from_channel_by");
        case ToastEvent::TT_TEXT:
        case ToastEvent::TT_TEXT_15:
        case ToastEvent::TT_TEXT_16:
        case ToastEvent::TT_TEXT_30: return event.strObject();
        case ToastEvent::TT_NO_RECIPIENTS: {
            auto channel = channelOf(event);
            const bool premoderated = channel && text::equalsIgnoreCase(channel->imageMessageType(), "premod");
            return SystemHelper::localize(premoderated ? "moderators_empty" : "channel_no_users");
        }
        case ToastEvent::TT_USER_MUTED: return muting(event, "user_muted_on_channel", "user_muted_on_channel_by");
        case ToastEvent::TT_USER_UNMUTED: return muting(event, "user_unmuted_on_channel", "user_unmuted_on_channel_by");
        case ToastEvent::TT_MUTED_IN_CHANNEL:
            if (event.strObject().empty()) return SystemHelper::localize("channel_muted");
            return fill("channel_muted_with_relasetime", {{"%releasetime%", event.strObject()}});
        case ToastEvent::TT_DIRECT_COMMUNICATION_PROHIBITED:
            return SystemHelper::localize("toast_direct_communication_prohibited");
        case ToastEvent::TT_ADD_TRUSTED:
            return roleChange(event, "TT_ADD_TRUSTED", "moderator", "toast_user_trusted_on_channel_by",
                              "toast_trusted_you_on_channel_by", "%moderator%");
        case ToastEvent::TT_REMOVE_TRUSTED:
            return roleChange(event, "TT_REMOVE_TRUSTED", "moderator", "toast_user_untrusted_on_channel_by",
                              "toast_untrusted_you_on_channel_by", "%moderator%");
        case ToastEvent::TT_ADD_MODERATOR:
            return roleChange(event, "TT_ADD_MODERATOR", "moderator", "toast_add_moderator_on_channel_by",
                              "toast_add_moderator_you_on_channel_by", "%owner%");
        case ToastEvent::TT_REMOVE_MODERATOR:
            return roleChange(event, "TT_REMOVE_MODERATOR", "moderator", "toast_remove_moderator_on_channel_by",
                              "toast_remove_moderator_you_on_channel_by", "%owner%");
        case ToastEvent::TT_ADD_ADMIN:
            return roleChange(event, "TT_ADD_ADMIN", "owner", "toast_add_admin_on_channel_by",
                              "toast_you_were_promoted_admin_on_channel_by", "%owner%");
        case ToastEvent::TT_REMOVE_ADMIN:
            return roleChange(event, "TT_REMOVE_ADMIN", "owner", "toast_remove_admin_on_channel_by",
                              "toast_you_were_demoted_admin_on_channel_by", "%owner%");
        case ToastEvent::TT_PHOTOS_PERMISSION: return SystemHelper::localize("photos_permission");
        case ToastEvent::TT_ALERT_SENT: return SystemHelper::localize("toast_alert_sent");
        case ToastEvent::TT_CHANNEL_ALERT_DELIVERED: {
            const int recipients = event.integerValue();
            const char* key = recipients < 1    ? "toast_channel_alert_no_users"
                              : recipients == 1 ? "toast_channel_alert_success"
                                                : "toast_channel_alert_success_multiple";
            return fill(key, {{"%number_of_recipients%", std::to_string(recipients)},
                              {"%channel_name%", channelName(event)}});
        }
        default: return std::nullopt;  // 7, 10, the microphone (an alert) and unknown types
    }
}

}  // namespace tovik
