#pragma once

#include "history/HistoryItemAudio.h"

namespace tovik {

// A received voice message: from a user directly, or through a channel (`from` is
// then the channel and the author who spoke).
class HistoryItemAudioIn : public HistoryItemAudio {
public:
    using HistoryItemAudio::setData;

    HistoryItemAudioIn();

    HistoryRow serializeDb() const override;
    // NO for a row with neither stored bytes nor a duration: nothing to play.
    bool restoreDb(const HistoryRow* row) override;

    std::optional<std::string> from() const { return from_.get(); }
    void setFrom(std::optional<std::string> from) { from_.set(std::move(from)); }
    void setContact(const std::shared_ptr<Contact>& contact, std::shared_ptr<ChannelUser> author);
    void setContact(const std::shared_ptr<Contact>& contact, std::shared_ptr<ChannelUser> author,
                    const std::optional<std::string>& subChannel, const std::optional<std::string>& channelUser);
    // As the base, and the duration grows by the packet duration for every slot.
    void setData(std::optional<std::string> codec, std::optional<std::vector<uint8_t>> header,
                 std::shared_ptr<AudioPacketQueue> data, int32_t packetDuration) override;

    bool matchContact(const std::shared_ptr<Contact>& contact) const override;
    std::shared_ptr<Contact> getContact() const override;
    bool canRetry() const override;
    bool willRetry() const override { return canRetry() && getStatus() == DeliveryStatus::None; }
    bool isOld() const override;
    std::string generateTitle() const override;
    std::string generateTimeString() const override;
    std::string stateImage() const override;
    bool isIncoming() const override { return true; }
    bool getDontPlay() const { return false; }

private:
    LockedField<std::optional<std::string>> from_;
};

// A received message while it arrives: holds its packets and codec header until
// the store writes them.
class HistoryItemAudioInNew : public HistoryItemAudioIn {
public:
    using HistoryItemAudio::setData;

    HistoryItemAudioInNew(std::optional<std::string> historyId, std::optional<std::string> serverId);
    ~HistoryItemAudioInNew() override;

    std::shared_ptr<AudioPacketQueue> getData() const override { return audioDataEx_.get(); }
    void setData(std::shared_ptr<AudioPacketQueue> data) override { audioDataEx_.set(std::move(data)); }
    std::optional<std::vector<uint8_t>> getHeader() const override { return headerEx_.get(); }
    void setHeader(std::optional<std::vector<uint8_t>> header) override { headerEx_.set(std::move(header)); }

private:
    LockedField<std::shared_ptr<AudioPacketQueue>> audioDataEx_;
    LockedField<std::optional<std::vector<uint8_t>>> headerEx_;
};

// A message that the server delivers again under the server id of a stored one:
// its new audio replaces the stored entry's.
class HistoryItemAudioInExisting : public HistoryItemAudioIn {
public:
    using HistoryItemAudio::setData;

    explicit HistoryItemAudioInExisting(std::shared_ptr<HistoryItemAudioIn> stored);

    std::shared_ptr<HistoryItemAudioIn> getInner() const { return inner_; }
    std::optional<double> getTimestamp() const override { return inner_->getTimestamp(); }
    std::optional<std::string> getServerId() const override { return inner_->getServerId(); }
    bool canRetry() const override { return inner_->canRetry(); }
    bool isEqual(const std::shared_ptr<const HistoryItem>& other) const override;

    std::shared_ptr<AudioPacketQueue> getData() const override { return audioDataEx_.get(); }
    void setData(std::shared_ptr<AudioPacketQueue> data) override { audioDataEx_.set(std::move(data)); }
    std::optional<std::vector<uint8_t>> getHeader() const override { return headerEx_.get(); }
    void setHeader(std::optional<std::vector<uint8_t>> header) override { headerEx_.set(std::move(header)); }
    // As a received message, then stored afresh under the new codec.
    void setData(std::optional<std::string> codec, std::optional<std::vector<uint8_t>> header,
                 std::shared_ptr<AudioPacketQueue> data, int32_t packetDuration) override;
    // Points the stored entry at the new audio; until it is written, and when the ring
    // cannot take it, the stored entry keeps its old audio.
    void onAudioStored() override;
    void resetAudioData() override;

private:
    const std::shared_ptr<HistoryItemAudioIn> inner_;
    LockedField<std::shared_ptr<AudioPacketQueue>> audioDataEx_;
    LockedField<std::optional<std::vector<uint8_t>>> headerEx_;
};

}  // namespace tovik
