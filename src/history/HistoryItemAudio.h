#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/AudioPacketQueue.h"
#include "history/HistoryDataStorage.h"
#include "history/HistoryItem.h"

namespace tovik {

// The history entry of a voice message: its codec, duration and packet duration,
// where its audio lies in the voice ring file, and the channel details and votes of
// a channel message. The kinds that carry a message's packets before they are
// stored write them into the ring with saveData().
class HistoryItemAudio : public HistoryItem {
public:
    HistoryItemAudio();

    HistoryRow serializeDb() const override;
    bool restoreDb(const HistoryRow* row) override;

    // Writes the packets into the ring, once: a live entry, one without packets and
    // one already stored write nothing and answer YES. After a write the entry points
    // at its audio and answers YES; NO only when the ring could not take the
    // message, and the entry then keeps no audio. The packets are dropped after the write.
    bool saveData(HistoryDataStorage& storage);
    // The bytes saveData() would write now; 0 when it would write nothing.
    int32_t plannedDataSize() const;
    // Whether the stored audio overlaps [position, position + size) in unwrapped
    // positions; an entry without stored bytes answers whether its start lies within.
    bool isThereAnyDataAt(int64_t position, int64_t size) const;
    // The entry no longer has stored audio.
    virtual void resetAudioData();
    HistoryDataRange getStoredDataRange() const;

    // The message as it ended: codec name, codec header, packets and packet duration.
    virtual void setData(std::optional<std::string> codec, std::optional<std::vector<uint8_t>> header,
                         std::shared_ptr<AudioPacketQueue> data, int32_t packetDuration);
    void setDataInfo(int32_t dataSize, int32_t storagePosition, int32_t duration);
    void setSubChannel(const std::optional<std::string>& subChannel, const std::optional<std::string>& channelUser);

    // The packets and codec header held until the audio is stored; kinds without
    // them answer none and ignore what they are given.
    virtual std::shared_ptr<AudioPacketQueue> getData() const { return nullptr; }
    virtual void setData(std::shared_ptr<AudioPacketQueue>) {}
    virtual std::optional<std::vector<uint8_t>> getHeader() const { return std::nullopt; }
    virtual void setHeader(std::optional<std::vector<uint8_t>>) {}

    bool canRate() const override;
    bool isAudio() const override { return true; }
    int32_t getAudioDataSize() const { return dataSize_; }
    int32_t getAudioDataPosition() const { return storagePosition_; }

    std::optional<std::string> codec() const { return codec_.get(); }
    void setCodec(std::optional<std::string> codec) { codec_.set(std::move(codec)); }
    std::optional<std::string> subChannel() const { return subChannel_.get(); }
    void setSubChannel(std::optional<std::string> subChannel) { subChannel_.set(std::move(subChannel)); }
    std::shared_ptr<ChannelUser> channelUser() const { return channelUser_.get(); }
    // The name of the one channel user the message was addressed to, else "".
    std::string channelUserName() const;
    void setChannelUser(std::shared_ptr<ChannelUser> user) { channelUser_.set(std::move(user)); }
    std::optional<std::string> vid() const override { return vid_.get(); }
    void setVid(std::optional<std::string> vid) { vid_.set(std::move(vid)); }
    int32_t voteState() const { return voteState_; }
    void setVoteState(int32_t state) { voteState_ = state; }
    int32_t voteLikes() const { return voteLikes_; }
    void setVoteLikes(int32_t likes) { voteLikes_ = likes; }
    int32_t voteUnlikes() const { return voteUnlikes_; }
    void setVoteUnlikes(int32_t unlikes) { voteUnlikes_ = unlikes; }
    int32_t lastVoteUpdate() const { return lastVoteUpdate_; }
    void setLastVoteUpdate(int32_t time) { lastVoteUpdate_ = time; }
    int32_t duration() const { return duration_; }
    void setDuration(int32_t duration) { duration_ = duration; }
    int32_t packetDuration() const { return packetDuration_; }
    void setPacketDuration(int32_t duration) { packetDuration_ = duration; }

protected:
    // After saveData() wrote new audio, which the entry now points at.
    virtual void onAudioStored() {}
    // The title's right side for a sub-channel: moderators for "admin", else untrusted users.
    std::string subChannelLabel() const;
    bool inAdminSubChannel() const;

private:
    LockedField<std::optional<std::string>> codec_;
    LockedField<std::optional<std::string>> subChannel_;
    LockedField<std::shared_ptr<ChannelUser>> channelUser_;
    LockedField<std::optional<std::string>> vid_;
    std::atomic<int32_t> voteState_{0};
    std::atomic<int32_t> voteLikes_{0};
    std::atomic<int32_t> voteUnlikes_{0};
    std::atomic<int32_t> lastVoteUpdate_{0};
    std::atomic<int32_t> duration_{0};
    std::atomic<int32_t> packetDuration_{0};
    std::atomic<int32_t> dataSize_{0};
    std::atomic<int32_t> storagePosition_{0};
};

}  // namespace tovik
