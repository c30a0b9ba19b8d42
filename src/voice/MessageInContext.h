#pragma once

#include "audio/DecoderListener.h"
#include "contacts/LockedField.h"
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

    // Fields.
    bool earlyAlert() const { return earlyAlert_; }
    void setEarlyAlert(bool value) { earlyAlert_ = value; }
    bool muted() const { return muted_; }
    void setMuted(bool value) { muted_ = value; }
    bool isTunneled() const { return isTunneled_; }
    bool readyToPlay() const { return readyToPlay_; }
    bool decoderError() const { return decoderError_; }
    bool supportsOffline() const { return supportsOffline_; }
    int32_t disconnected() const { return disconnected_; }
    int32_t firstTunnelPacketValue() const { return firstTunnelPacketValue_; }
    int32_t idleTimeout() const { return idleTimeout_; }
    int32_t jitterSize() const { return jitterSize_; }
    void setJitterSize(int32_t size) { jitterSize_ = size; }
    int32_t lostPackets() const { return lostPackets_; }
    int32_t playbackErrorCount() const { return playbackErrorCount_; }
    int32_t playPosition() const { return playPosition_; }
    int32_t recordDataAmount() const { return recordDataAmount_; }
    int32_t resumePosition() const { return resumePosition_; }
    void setResumePosition(int32_t position) { resumePosition_ = position; }
    int32_t size() const { return size_; }
    double playStartTime() const { return playStartTime_; }
    double lastDataTime() const { return lastDataTime_; }
    void setLastDataTime(double time) { lastDataTime_ = time; }
    double lastPlayTime() const { return lastPlayTime_; }
    void setLastPlayTime(double time) { lastPlayTime_ = time; }
    std::shared_ptr<JitterStats> jitter() const { return jitter_.get(); }
    std::shared_ptr<Decoder> decoder() const { return decoder_.get(); }
    std::shared_ptr<History> history() const { return history_.get(); }

    MessageInContext(const MessageInContext&) = delete;
    MessageInContext& operator=(const MessageInContext&) = delete;

private:
    MessageInContext(const std::shared_ptr<TovikClient>& client, int32_t messageId);

    std::shared_ptr<TovikClient> hub() const { return client_.lock(); }
    std::shared_ptr<MessageManager> engine() const;
    // The payload deciphered as a whole; nothing when it cannot be.
    std::optional<std::vector<uint8_t>> decipherWhole(const std::vector<uint8_t>& data) const;
    void updateHistoryStatus();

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
