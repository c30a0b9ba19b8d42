/*
 * Supplies the fixed choices of the channel profile screen and converts between a choice's
 * position, its stored text and its value in seconds. Each list is a function-local static, built
 * on the first call and then handed out by const reference, so callers share one copy that stays
 * valid while the program runs. Position carries the meaning: paired lists line up index by index,
 * and the text conversions hard-code the same order, so reordering a list means changing its
 * partner and the conversions too. The interrupt conversions read the times list itself instead of
 * repeating it.
 */
#include "ui/profile/ChannelProfileOptions.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "foundation/Text.h"

namespace tovik {

const std::vector<std::string>& ChannelProfileOptions::channelTypeKeys() {
    // The index is the type number that createUpdateChannel sends: 1 stands for eReadOnly, 2 for
    // eProtected and 3 for eProtectedPlus.
    static const std::vector<std::string> keys = {"channel_anyone_can_talk", "channel_listen_only", "channel_protected",
                                                  "channel_protected_plus"};
    return keys;
}

const std::vector<std::string>& ChannelProfileOptions::yesNoKeys() {
    static const std::vector<std::string> keys = {"button_no", "button_yes"};
    return keys;
}

const std::vector<std::string>& ChannelProfileOptions::phoneVerificationKeys() {
    static const std::vector<std::string> keys = {"require_verified_phone_never", "require_verified_phone_to_speak",
                                                  "require_verified_phone_always"};
    return keys;
}

const std::vector<std::string>& ChannelProfileOptions::imageSelectionKeys() {
    static const std::vector<std::string> keys = {"image_selection_none", "image_selection_open",
                                                  "image_selection_premod", "image_selection_admin"};
    return keys;
}

const std::vector<std::string>& ChannelProfileOptions::channelAlertKeys() {
    static const std::vector<std::string> keys = {"ch_alerts_none", "ch_alerts_channel_connected",
                                                  "ch_alerts_tovik_connected", "ch_alerts_always"};
    return keys;
}

const std::vector<std::string>& ChannelProfileOptions::channelAlertDetailKeys() {
    static const std::vector<std::string> keys = {"ch_alerts_none_detail", "ch_alerts_channel_connected_detail",
                                                  "ch_alerts_tovik_connected_detail", "ch_alerts_always_detail"};
    return keys;
}

const std::vector<std::string>& ChannelProfileOptions::reportTitleKeys() {
    static const std::vector<std::string> keys = {"report_insult", "report_profile", "report_spam"};
    return keys;
}

const std::vector<std::string>& ChannelProfileOptions::reportTypes() {
    // Same order as reportTitleKeys: index 2 is report_spam there and spam here.
    static const std::vector<std::string> types = {"insult", "profile", "spam"};
    return types;
}

const std::vector<std::string>& ChannelProfileOptions::inviteActionKeys() {
    // respondToInviteRequest takes index 1 as a refusal and other values as acceptance, so decline
    // must stay second.
    static const std::vector<std::string> keys = {"accept", "decline"};
    return keys;
}

const std::vector<std::string>& ChannelProfileOptions::inviteActionImages() {
    static const std::vector<std::string> images = {"accept.png", "decline.png"};
    return images;
}

const std::vector<int>& ChannelProfileOptions::interruptTimes() {
    // Must stay in ascending order, since interruptTimeToIndex stops at the first match. The steps
    // are 10 seconds up to 60, then one minute up to 600.
    static const std::vector<int> seconds = {0, 10, 20, 30, 40, 50, 60, 120, 180, 240, 300, 360, 420, 480, 540, 600};
    return seconds;
}

const std::vector<std::string>& ChannelProfileOptions::interruptTimeKeys() {
    // Sixteen keys for the sixteen interruptTimes; a time added there needs its key at the same
    // position here.
    static const std::vector<std::string> keys = {
        "0_seconds", "10_seconds", "20_seconds", "30_seconds", "40_seconds", "50_seconds", "1_minute",  "2_minutes",
        "3_minutes", "4_minutes",  "5_minutes",  "6_minutes",  "7_minutes",  "8_minutes",  "9_minutes", "10_minutes"};
    return keys;
}

const std::vector<std::string>& ChannelProfileOptions::languageCodes() {
    static const std::vector<std::string> codes = {"en", "ru", "fr", "de", "ja", "nl", "it", "es", "pt", "da", "fi",
                                                   "no", "sv", "ko", "zh", "pl", "tr", "uk", "ar", "hr", "cs", "el",
                                                   "he", "ro", "sk", "th", "id", "ms", "ca", "hu", "vi"};
    return codes;
}

std::string ChannelProfileOptions::languageName(const std::string& code) {
    icu::UnicodeString name;
    icu::Locale(code.c_str()).getDisplayName(name);
    std::string text;
    // toUTF8String appends, so text has to start empty.
    name.toUTF8String(text);
    return text.empty() ? code : text;
}

int ChannelProfileOptions::interruptTimeToIndex(int seconds, int defaultIndex) {
    const auto& times = interruptTimes();
    // Rounds up to the next listed time: 45 gives index 5 (50 s) and 70 gives index 7 (120 s).
    // Zero or a negative value gives index 0, while 601 runs off the end and gets the default.
    for (size_t index = 0; index < times.size(); ++index)
        if (times[index] >= seconds) return static_cast<int>(index);
    return defaultIndex;
}

int ChannelProfileOptions::indexToInterruptTime(int index, int defaultSeconds) {
    const auto& times = interruptTimes();
    // The sign is tested before the cast to size_t, which would turn -1 into a huge number. Index
    // 15 gives 600; 16 gives the default.
    return index >= 0 && static_cast<size_t>(index) < times.size() ? times[static_cast<size_t>(index)] : defaultSeconds;
}

int ChannelProfileOptions::phoneVerificationSelectionFromText(const std::string& text) {
    if (text::equalsIgnoreCase(text, "speak")) return 1;
    if (text::equalsIgnoreCase(text, "always")) return 2;
    return 0;
}

std::string ChannelProfileOptions::phoneVerificationSelectionToText(int selection) {
    if (selection == 2) return "always";
    if (selection == 1) return "speak";
    return "never";
}

int ChannelProfileOptions::imageSelectionFromText(const std::string& text) {
    if (text::equalsIgnoreCase(text, "open")) return 1;
    if (text::equalsIgnoreCase(text, "premod")) return 2;
    if (text::equalsIgnoreCase(text, "admin")) return 3;
    return 0;
}

std::string ChannelProfileOptions::imageSelectionToText(int selection) {
    switch (selection) {
        case 1: return "open";
        case 2: return "premod";
        case 3: return "admin";
        default: return "";
    }
}

std::string ChannelProfileOptions::participationTypeOf(bool readOnly, bool isProtected, bool protectedPlus) {
    // The first flag set wins, so a read-only channel is "broadcast" whatever the other two say.
    if (readOnly) return "broadcast";
    if (isProtected) return "protected";
    if (protectedPlus) return "protected+";
    return "open";
}

}  // namespace tovik
