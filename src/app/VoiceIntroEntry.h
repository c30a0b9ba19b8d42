#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// A channel's voice intro: the channel, its voice message once downloaded, and
// whether it was played. Its users change the message and the flag from several
// threads, so both are read and written under the entry's lock.
class VoiceIntroEntry {
public:
    explicit VoiceIntroEntry(std::string channelName) : channelName_(std::move(channelName)) {}

    const std::string& channelName() const { return channelName_; }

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
