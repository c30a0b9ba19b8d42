#include <array>

#include "foundation/SystemHelper.h"
#include "foundation/Text.h"

namespace tovik {

namespace {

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

// The statuses are the values of the contacts' ContactStatus.
std::string SystemHelper::statusTextFromState(int status) {
    switch (status) {
        case 0: return "Offline";
        case 2: return "Busy";
        case 3: return "Away";
        case 4: return "Headphones";
        case 6: return "Standby";
        default: return "Available";  // 1 online, 5 connecting and anything else
    }
}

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
