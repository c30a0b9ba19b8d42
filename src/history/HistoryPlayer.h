#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/DecoderListener.h"
#include "history/HistoryEvents.h"

namespace tovik {

class Decoder;
class HistoryItemAudio;
class TovikClient;

// What the history screen hears from its player, each with the entry concerned;
// every callback is optional. Made on the thread that caused it.
class HistoryPlayerDelegate {
public:
    virtual ~HistoryPlayerDelegate() = default;
    // The open entry changed; nothing after a close.
    virtual void onChanged(const std::shared_ptr<HistoryItemAudio>&) {}
    virtual void onReady(const std::shared_ptr<HistoryItemAudio>&) {}
    virtual void onStarted(const std::shared_ptr<HistoryItemAudio>&) {}
    virtual void onPaused(const std::shared_ptr<HistoryItemAudio>&) {}
    virtual void onStopped(const std::shared_ptr<HistoryItemAudio>&) {}
    virtual void onError(const std::shared_ptr<HistoryItemAudio>&) {}
};

// Plays stored voice messages back, one at a time, at 1, 1.25 or 1.5 times speed:
// opens an entry, has the history read its packets back (on the history thread),
// and feeds them to a decoder of the entry's codec as the decoder's player pulls
// (on the player's queue). The history screen drives it from its own queue.
//
// One recursive lock guards the state. Decoder calls and delegate callbacks are
// made after it is released, so nothing waits for the audio queue while holding
// it: a pull on that queue waits for the lock.
class HistoryPlayer : public DecoderListener,
                      public HistoryAudioEventsDelegate,
                      public std::enable_shared_from_this<HistoryPlayer> {
public:
    // A new decoder for a codec, or nullptr for one that names no codec.
    using DecoderSource = std::function<std::shared_ptr<Decoder>(std::int32_t codecId)>;

    // A message plays with the gain the hub keeps for whoever spoke in it. Without a
    // decoder source the hub's codec factory makes the decoders.
    explicit HistoryPlayer(std::shared_ptr<TovikClient> client, DecoderSource decoders = {});
    ~HistoryPlayer() override;
    HistoryPlayer(const HistoryPlayer&) = delete;
    HistoryPlayer& operator=(const HistoryPlayer&) = delete;

    void setDelegate(std::weak_ptr<HistoryPlayerDelegate> delegate);

    // Opens the entry, or resumes it when it is the paused one.
    void open(const std::shared_ptr<HistoryItemAudio>& message);
    void play();
    void pause();
    // Playback ends; the entry stays open with its packets, and play starts it over.
    void stop();
    void close();

    // Seconds into the message.
    double getPosition();
    bool isPlaying() const;
    bool isPaused() const;
    bool isOpened() const;
    bool opening() const;
    // Per mille: 1000, 1250 or 1500; applies to a running decoder at once.
    void setSpeed(std::int32_t speed);
    std::int32_t speed() const;
    static float speedToTempo(std::int32_t speed);

    // Whether any player plays a stored message now (the audio session asks).
    static bool isPlayingAudio() { return playingAudio_.load(); }
    static void setPlayingAudio(bool playing) { playingAudio_.store(playing); }

    // DecoderListener, on the player's queue.
    PacketData onDecoderData(const std::shared_ptr<void>& context) override;
    void onDecoderReady(const std::shared_ptr<void>& context) override;
    void onDecoderStart(const std::shared_ptr<void>& context) override;
    void onDecoderStop(const std::shared_ptr<void>& context) override;
    void onDecoderError(const std::shared_ptr<void>& context) override;
    void onPlayerPlaybackError(const std::shared_ptr<void>& context) override;

    // HistoryAudioEventsDelegate, on the history thread.
    bool onHistoryItemAudioCheck(const std::shared_ptr<HistoryAudioEvents>& events,
                                 const std::shared_ptr<HistoryItemAudio>& message) override;
    void onHistoryItemAudioReady(const std::shared_ptr<HistoryAudioEvents>& events,
                                 const std::shared_ptr<HistoryItemAudio>& message,
                                 std::optional<std::vector<uint8_t>> header, int32_t packetDuration,
                                 std::shared_ptr<AudioPacketQueue> data) override;

private:
    // What is done once the lock is released, in order.
    using Steps = std::vector<std::function<void()>>;
    using Report = void (HistoryPlayerDelegate::*)(const std::shared_ptr<HistoryItemAudio>&);

    void playLocked(Steps& after);
    void stopLocked(Steps& after);
    void closeLocked(Steps& after);
    void prepareLocked(Steps& after);
    void report(Steps& after, Report callback, std::shared_ptr<HistoryItemAudio> message);
    void failed(const char* line);
    bool isOpen(const std::shared_ptr<void>& context) const;
    static void run(Steps& after);

    const std::shared_ptr<TovikClient> client_;
    const DecoderSource decoders_;
    mutable std::recursive_mutex lock_;
    std::weak_ptr<HistoryPlayerDelegate> delegate_;
    std::shared_ptr<HistoryItemAudio> message_;
    std::shared_ptr<Decoder> decoder_;
    std::vector<PacketData> packets_;  // as read back; nullptr for a slot that holds nothing
    bool hasData_ = false;
    std::vector<uint8_t> header_;
    PacketData missingPacket_;
    size_t cursor_ = 0;
    int32_t packetDuration_ = 0;
    std::string sourceUsername_;
    double position_ = 0;
    int32_t speed_ = 1000;
    bool opening_ = false;
    bool readyToPlay_ = false;
    bool playing_ = false;
    bool waitingData_ = false;
    bool paused_ = false;
    std::atomic<bool> stopping_{false};

    static inline std::atomic<bool> playingAudio_{false};
};

}  // namespace tovik
