#pragma once

#include <cstdint>

namespace tovik {

// The alert sounds, each with a default sound of its own (the bundle's "<name>.wav").
enum AlertSoundType : std::int32_t {
    AlertSoundOutgoing = 0,
    AlertSoundPttUp = 1,
    AlertSoundIncoming = 2,
    AlertSoundOver = 3,
    AlertSoundError = 4,
    AlertSoundAlert = 5,
    AlertSoundConnectionLost = 6,
    AlertSoundConnectionFound = 7,
    AlertSoundKicked = 8,
    AlertSoundImageMessage = 9,
    AlertSoundPttUpOffline = 10,
    AlertSoundChannelAlert = 11,
    AlertSoundLocalNotification = 12,
    AlertSoundLocation = 13,
    AlertSoundNewConversation = 14,
};

inline constexpr std::int32_t kAlertSoundTypeCount = 15;

// The name of the type's default sound; nullptr outside 0..14.
inline const char* defaultSoundName(std::int32_t type) {
    static constexpr const char* kNames[kAlertSoundTypeCount] = {
        "outgoing", "pttup",         "incoming",      "over",          "error",
        "alert",    "connection_lost", "connection_found", "kicked",    "image_message",
        "pttup_offline", "channel_alert", "local_notification", "location", "new_conversation"};
    return type >= 0 && type < kAlertSoundTypeCount ? kNames[type] : nullptr;
}

}  // namespace tovik
