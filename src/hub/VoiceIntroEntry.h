#pragma once

#include "foundation/Text.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// A channel's voice intro: the channel, its voice message once downloaded, and
// whether it was played. Its users change the message and the flag from several
// threads, so both are read and written under the entry's lock. Entries are the
// same when their channel names are equal ignoring case; two entries without a
// name are never the same.
class VoiceIntroEntry {
public:
    explicit VoiceIntroEntry(std::string channelName) : channelName_(std::move(channelName)) {}

    static std::shared_ptr<VoiceIntroEntry> initWithName(std::string channelName) {
        return std::make_shared<VoiceIntroEntry>(std::move(channelName));
    }

    const std::string& channelName() const { return channelName_; }
    bool isEqual(const VoiceIntroEntry& other) const {
        return !channelName_.empty() && text::equalsIgnoreCase(channelName_, other.channelName_);
    }
    // Agrees with isEqual.
    std::size_t hash() const { return std::hash<std::string>()(text::foldCase(channelName_)); }
    // The order of the accessor's list: by channel name ignoring case.
    static bool orderedBefore(const std::shared_ptr<VoiceIntroEntry>& a, const std::shared_ptr<VoiceIntroEntry>& b) {
        return text::compareIgnoreCase(a->channelName(), b->channelName()) < 0;
    }

    std::optional<std::vector<uint8_t>> voiceMessage() const {
        std::lock_guard lock(mutex_);
        return voiceMessage_;
    }
    void setVoiceMessage(std::optional<std::vector<uint8_t>> message) {
        std::lock_guard lock(mutex_);
        voiceMessage_ = std::move(message);
    }
    bool played() const {
        std::lock_guard lock(mutex_);
        return played_;
    }
    void setPlayed(bool played) {
        std::lock_guard lock(mutex_);
        played_ = played;
    }

private:
    const std::string channelName_;
    mutable std::mutex mutex_;
    std::optional<std::vector<uint8_t>> voiceMessage_;
    bool played_ = false;
};

}  // namespace tovik
