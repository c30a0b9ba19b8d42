#pragma once

#include "audio/DecoderListener.h"
#include "foundation/LockedField.h"
#include "voice/MessageContext.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class AesKey;
class ChannelUser;
class Decoder;
class DecipherImpl;
class History;
class HistoryItemAudioIn;
class JitterStats;
class MessageManager;
class TovikClient;
class User;

// Why the engine keeps an incoming message from starting by itself (bits).
enum AutoStartBlockReason : int32_t {
    AutoStartBlockSolo = 1,
    AutoStartBlockBusy = 2,
    AutoStartBlockModerating = 4,
    AutoStartBlockUntrusted = 8,
    AutoStartBlockHistoryPlayback = 16,
    AutoStartBlockMuted = 32,
    AutoStartBlockCanceled = 0x8000,
};

// One incoming voice message from its accepted "message" until the engine lets go
// of it: one slot per packet id (deciphered payloads; empty for packets not yet
// received or unusable), the per-sender jitter statistics that decide when it is
// ready, its history entry, and its playback as its decoder's listener.
//
// Threads: made, configured and fed on the engine queue; the decoder's callbacks
// come on the player's queue; restarts after a playback error on the client queue.
// One recursive lock covers the compound steps; every call into the engine is a
// hand-off to its queue, made after the lock is released.
class MessageInContext : public MessageContext,
                         public DecoderListener,
                         public std::enable_shared_from_this<MessageInContext> {
public:
    // The slot list never holds more entries than this.
    static constexpr int64_t kMaxSlots = 0xffff;
    static constexpr int32_t kIdleTimeoutBeforeData = 15;
    static constexpr int32_t kIdleTimeoutWithData = 10;
    static constexpr double kPlaybackTimeout = 30.0;
    static constexpr int32_t kMaxPlaybackErrors = 3;

    static std::shared_ptr<MessageInContext> initWithClient(const std::shared_ptr<TovikClient>& client,
                                                            int32_t messageId);
    ~MessageInContext() override;

    // --- Set-up (engine queue) ---
    // Always YES. The offline flag has no effect.
    bool configure(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& author,
                   int32_t duration, double time, int32_t codecId, const std::optional<std::vector<uint8_t>>& header,
                   const std::shared_ptr<AesKey>& key, bool offline, const std::optional<std::string>& subChannel,
                   const std::shared_ptr<ChannelUser>& channelUser, int32_t roles,
                   const std::optional<std::string>& serverId);
    // Builds or drops the decipher; payloads already stored are deciphered with it.
    void setKey(const std::shared_ptr<AesKey>& key);
    void setFirstTunnelPacket(int32_t packetId);

    // --- Receiving (engine queue) ---
    void onData(int64_t packetId, const std::optional<std::vector<uint8_t>>& data);
    void onReadyToPlay();
    void setDisconnected(bool disconnected, int32_t size);
    // Completes the message once: the last-chance start, the jitter update, the save.
    void setComplete();
    // Completes an idle message; YES when it did.
    bool checkReceiveTimedOut();

    // --- Auto-start bits ---
    void disableAutoStart(int32_t bits);
    // Moves the resume point near the live end first when any of the bits was set.
    void enableAutoStart(int32_t bits);
    bool isAutoStartDisabled(int32_t bits) const { return (disableAutoStartFlags_ & bits) != 0; }
    bool autoStart() const { return disableAutoStartFlags_ == 0; }
    int32_t disableAutoStartFlags() const { return disableAutoStartFlags_; }

    // --- History ---
    void saveToHistory();
    std::shared_ptr<HistoryItemAudioIn> getHistoryItem() const { return historyItemAudioIn_.get(); }
    void setVoteId(const std::optional<std::string>& vid);
    std::optional<std::string> getVoteId() const;

    // --- Playback (engine queue unless noted) ---
    void play();
    void restart();
    void pause();
    void stop(bool keepPosition);
    void stop();
    void close();
    void forward();
    void decoderStart();
    void clearDecoder();
    void setGain(int32_t gain);
    void setVolume(int32_t volume);
    double getLevel() const;
    bool isPlaybackTimedOut() const;

    // DecoderListener (player queue).
    PacketData onDecoderData(const std::shared_ptr<void>& context) override;
    void onDecoderDataConcealed(const std::shared_ptr<void>& context) override;
    void onDecoderReady(const std::shared_ptr<void>& context) override;
    void onDecoderStart(const std::shared_ptr<void>& context) override;
    void onDecoderStop(const std::shared_ptr<void>& context) override;
    void onDecoderError(const std::shared_ptr<void>& context) override;
    void onPlayerPlaybackError(const std::shared_ptr<void>& context) override;

    // --- Queries ---
    bool isUntrustedUser() const;
    bool isOld() const { return old_; }
    bool isComplete() const { return complete_; }
    bool isActive() const { return active_; }
    bool isPaused() const { return paused_; }
    std::shared_ptr<Contact> getContact() const { return contact(); }
    std::shared_ptr<ChannelUser> getAuthor() const { return author_.get(); }
    std::string getAuthorName() const;
    std::string getSpeakerUsername() const;
    std::shared_ptr<User> getAuthorContact() const;
    bool getDataLost() const;
    int32_t getAvgBitrate() const { return recordBitrate_; }
    int32_t getPacketLossRate() const;
    int64_t slotCount() const;
    std::string description() const;

    // Fields. The ones the data source reads under the lock (active, paused, the
    // positions, complete, the decoder and the replacement packet) are set under it,
    // so that a setter never lands in the middle of a compound playback step.
    // isTunneled, readyToPlay and disableAutoStartFlags change only through the
    // operations above.
    bool earlyAlert() const { return earlyAlert_; }
    void setEarlyAlert(bool value) { earlyAlert_ = value; }
    bool muted() const { return muted_; }
    void setMuted(bool value) { muted_ = value; }
    void setActive(bool value) { locked([&] { active_ = value; }); }
    bool isTunneled() const { return isTunneled_; }
    bool readyToPlay() const { return readyToPlay_; }
    // Only the flag; setComplete() is the operation that completes the message.
    void setComplete(bool value) { locked([&] { complete_ = value; }); }
    bool decoderError() const { return decoderError_; }
    void setDecoderError(bool value) { decoderError_ = value; }
    void setOld(bool value) { old_ = value; }
    void setPaused(bool value) { locked([&] { paused_ = value; }); }
    bool supportsOffline() const { return supportsOffline_; }
    void setSupportsOffline(bool value) { supportsOffline_ = value; }
    int32_t disconnected() const { return disconnected_; }
    // Only the flag; setDisconnected(bool, int32_t) records an announced end.
    void setDisconnected(int32_t value) { disconnected_ = value; }
    int32_t firstTunnelPacketValue() const { return firstTunnelPacketValue_; }
    void setFirstTunnelPacketValue(int32_t value) { firstTunnelPacketValue_ = value; }
    int32_t idleTimeout() const { return idleTimeout_; }
    void setIdleTimeout(int32_t seconds) { idleTimeout_ = seconds; }
    int32_t jitterSize() const { return jitterSize_; }
    void setJitterSize(int32_t size) { jitterSize_ = size; }
    int32_t lostPackets() const { return lostPackets_; }
    void setLostPackets(int32_t count) { lostPackets_ = count; }
    int32_t playbackErrorCount() const { return playbackErrorCount_; }
    void setPlaybackErrorCount(int32_t count) { playbackErrorCount_ = count; }
    int32_t playPosition() const { return playPosition_; }
    void setPlayPosition(int32_t position) { locked([&] { playPosition_ = position; }); }
    int32_t recordBitrate() const { return recordBitrate_; }
    void setRecordBitrate(int32_t bytesPerSecond) { recordBitrate_ = bytesPerSecond; }
    int32_t recordDataAmount() const { return recordDataAmount_; }
    void setRecordDataAmount(int32_t bytes) { recordDataAmount_ = bytes; }
    int32_t resumePosition() const { return resumePosition_; }
    void setResumePosition(int32_t position) { locked([&] { resumePosition_ = position; }); }
    int32_t size() const { return size_; }
    void setSize(int32_t packets) { size_ = packets; }
    double playStartTime() const { return playStartTime_; }
    void setPlayStartTime(double time) { playStartTime_ = time; }
    double lastDataTime() const { return lastDataTime_; }
    void setLastDataTime(double time) { lastDataTime_ = time; }
    double lastPlayTime() const { return lastPlayTime_; }
    void setLastPlayTime(double time) { lastPlayTime_ = time; }
    void setAuthor(std::shared_ptr<ChannelUser> author) { author_.set(std::move(author)); }
    std::shared_ptr<DecipherImpl> decipher() const { return decipher_.get(); }
    void setDecipher(std::shared_ptr<DecipherImpl> decipher) { decipher_.set(std::move(decipher)); }
    std::shared_ptr<Decoder> decoder() const { return decoder_.get(); }
    void setDecoder(std::shared_ptr<Decoder> decoder) { locked([&] { decoder_.set(std::move(decoder)); }); }
    std::shared_ptr<History> history() const { return history_.get(); }
    void setHistory(std::shared_ptr<History> history) { history_.set(std::move(history)); }
    void setHistoryItem(std::shared_ptr<HistoryItemAudioIn> item) { historyItemAudioIn_.set(std::move(item)); }
    std::shared_ptr<JitterStats> jitter() const { return jitter_.get(); }
    void setJitter(std::shared_ptr<JitterStats> jitter) { jitter_.set(std::move(jitter)); }
    // What the decoder gets for a lost slot.
    PacketData missingPacket() const { return missingPacket_.get(); }
    void setMissingPacket(PacketData packet) { locked([&] { missingPacket_.set(std::move(packet)); }); }

    MessageInContext(const MessageInContext&) = delete;
    MessageInContext& operator=(const MessageInContext&) = delete;

private:
    MessageInContext(const std::shared_ptr<TovikClient>& client, int32_t messageId);

    std::shared_ptr<TovikClient> hub() const { return client_.lock(); }
    std::shared_ptr<MessageManager> engine() const;
    // The payload deciphered as a whole; nothing when it cannot be.
    std::optional<std::vector<uint8_t>> decipherWhole(const std::vector<uint8_t>& data) const;
    void updateHistoryStatus();
    template <typename Step>
    void locked(Step step) {
        std::lock_guard guard(lock_);
        step();
    }

    mutable std::recursive_mutex lock_;
    const std::weak_ptr<TovikClient> client_;

    std::atomic<bool> earlyAlert_{false};
    std::atomic<bool> muted_{false};
    std::atomic<bool> active_{false};
    std::atomic<bool> isTunneled_{false};
    std::atomic<bool> readyToPlay_{false};
    std::atomic<bool> complete_{false};
    std::atomic<bool> decoderError_{false};
    std::atomic<bool> old_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> supportsOffline_{false};
    std::atomic<int32_t> disableAutoStartFlags_{0};
    std::atomic<int32_t> disconnected_{0};
    std::atomic<int32_t> firstTunnelPacketValue_{0};
    std::atomic<int32_t> idleTimeout_{kIdleTimeoutBeforeData};
    std::atomic<int32_t> jitterSize_{0};
    std::atomic<int32_t> lostPackets_{0};
    std::atomic<int32_t> playbackErrorCount_{0};
    std::atomic<int32_t> playPosition_{0};
    std::atomic<int32_t> recordBitrate_{0};
    std::atomic<int32_t> recordDataAmount_{0};
    std::atomic<int32_t> resumePosition_{-1};
    std::atomic<int32_t> size_{0};
    std::atomic<double> playStartTime_{0};
    std::atomic<double> lastDataTime_{0};
    std::atomic<double> lastPlayTime_{0};
    LockedField<std::shared_ptr<ChannelUser>> author_;
    LockedField<std::shared_ptr<DecipherImpl>> decipher_;
    LockedField<std::shared_ptr<Decoder>> decoder_;
    LockedField<std::shared_ptr<History>> history_;
    LockedField<std::shared_ptr<HistoryItemAudioIn>> historyItemAudioIn_;
    LockedField<std::shared_ptr<JitterStats>> jitter_;
    LockedField<PacketData> missingPacket_;
};

}  // namespace tovik
