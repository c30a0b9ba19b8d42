#pragma once

#include "foundation/LockedField.h"
#include "history/HistoryItemAudio.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class ChannelUser;
class Contact;

// The common record of one voice message, outgoing or incoming: codec, header,
// packet duration, id, contact, channel addressing, creation time and the packets.
// Every field is read and replaced on its own from any thread (numbers are atomic,
// objects sit behind a per-field lock); compound steps lock the subclass.
class MessageContext {
public:
    using AudioData = AudioPacketQueue;

    virtual ~MessageContext() = default;

    // Every packet lasts packetDuration(): ms = packetDuration() x entries (empty
    // slots count).
    int32_t getDuration() const;
    int64_t getDataSize() const;
    bool hasData() const;

    int32_t channelUserRoles() const { return channelUserRoles_; }
    void setChannelUserRoles(int32_t roles) { channelUserRoles_ = roles; }
    int32_t codecId() const { return codecId_; }
    void setCodecId(int32_t codecId) { codecId_ = codecId; }
    int32_t messageId() const { return messageId_; }
    void setMessageId(int32_t messageId) { messageId_ = messageId; }
    // ms of audio in one packet.
    int32_t packetDuration() const { return packetDuration_; }
    void setPacketDuration(int32_t duration) { packetDuration_ = duration; }
    // Seconds since 1970 on the server-corrected clock.
    double time() const { return time_; }
    void setTime(double time) { time_ = time; }
    std::shared_ptr<Contact> contact() const { return contact_.get(); }
    void setContact(std::shared_ptr<Contact> contact) { contact_.set(std::move(contact)); }
    std::optional<std::vector<uint8_t>> codecHeader() const { return codecHeader_.get(); }
    void setCodecHeader(std::optional<std::vector<uint8_t>> header) { codecHeader_.set(std::move(header)); }
    std::shared_ptr<ChannelUser> channelUser() const { return channelUser_.get(); }
    void setChannelUser(std::shared_ptr<ChannelUser> user) { channelUser_.set(std::move(user)); }
    std::optional<std::string> codecName() const { return codecName_.get(); }
    void setCodecName(std::optional<std::string> name) { codecName_.set(std::move(name)); }
    std::optional<std::string> subChannel() const { return subChannel_.get(); }
    void setSubChannel(std::optional<std::string> subChannel) { subChannel_.set(std::move(subChannel)); }
    std::shared_ptr<AudioData> audioData() const { return audioData_.get(); }
    void setAudioData(std::shared_ptr<AudioData> data) { audioData_.set(std::move(data)); }

protected:
    // Every number 0, every object absent, time() the server-corrected now.
    MessageContext();

private:
    std::atomic<int32_t> channelUserRoles_{0};
    std::atomic<int32_t> codecId_{0};
    std::atomic<int32_t> messageId_{0};
    std::atomic<int32_t> packetDuration_{0};
    std::atomic<double> time_{0};
    LockedField<std::shared_ptr<Contact>> contact_;
    LockedField<std::optional<std::vector<uint8_t>>> codecHeader_;
    LockedField<std::shared_ptr<ChannelUser>> channelUser_;
    LockedField<std::optional<std::string>> codecName_;
    LockedField<std::optional<std::string>> subChannel_;
    LockedField<std::shared_ptr<AudioData>> audioData_;
};

}  // namespace tovik
