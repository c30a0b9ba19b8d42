#pragma once

#include <string>
#include <vector>

namespace tovik {

// The channel profile's fixed option lists and how their indexes map to the
// profile's stored values. Safe from any thread.
class ChannelProfileOptions {
public:
    static constexpr int kDefaultAdminInterruptIndex = 2;  // 20 s
    static constexpr int kDefaultUserInterruptIndex = 6;   // 60 s

    // The title keys of each list, index by index.
    static const std::vector<std::string>& channelTypeKeys();
    static const std::vector<std::string>& yesNoKeys();
    static const std::vector<std::string>& phoneVerificationKeys();
    static const std::vector<std::string>& imageSelectionKeys();
    static const std::vector<std::string>& channelAlertKeys();
    static const std::vector<std::string>& channelAlertDetailKeys();
    static const std::vector<std::string>& reportTitleKeys();
    static const std::vector<std::string>& reportTypes();
    static const std::vector<std::string>& inviteActionKeys();
    static const std::vector<std::string>& inviteActionImages();
    // The interrupt times in seconds and their title keys.
    static const std::vector<int>& interruptTimes();
    static const std::vector<std::string>& interruptTimeKeys();
    // The 31 language codes a channel may name.
    static const std::vector<std::string>& languageCodes();
    // The display name of a language code in the current locale, or the code itself.
    static std::string languageName(const std::string& code);

    // The index of the first time not below the seconds; the default when every
    // time is below (or there is none).
    static int interruptTimeToIndex(int seconds, int defaultIndex);
    // The time at the index; the default when the index is out of range.
    static int indexToInterruptTime(int index, int defaultSeconds);
    // "speak" 1, "always" 2 (any case), anything else 0; and back, "never" for others.
    static int phoneVerificationSelectionFromText(const std::string& text);
    static std::string phoneVerificationSelectionToText(int selection);
    // "open" 1, "premod" 2, "admin" 3 (any case), anything else 0; and back, "" for others.
    static int imageSelectionFromText(const std::string& text);
    static std::string imageSelectionToText(int selection);
    // The participation type text of a channel type index: "open", "broadcast",
    // "protected", "protected+".
    static std::string participationTypeOf(bool readOnly, bool isProtected, bool protectedPlus);
};

}  // namespace tovik
