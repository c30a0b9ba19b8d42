#pragma once

#include "audio/AudioHelperEx.h"
#include "audio/InterruptableAudioEndpoint.h"
#include "audio/PlayerDelegate.h"
#include "foundation/QueueRunner.h"
#include "kit/audio/AudioOutputQueue.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

namespace tovik {

// Where the content stands in what an output queue has played, counting each tempo
// change from its moment. Written on the player's queue and read from any thread
// under its own lock, never through that queue: a fill may hold the queue for a
// while waiting for late data, and a screen asking for the position every tenth of
// a second must not wait with it.
class PlaybackPosition {
public:
    void attach(std::shared_ptr<kit::audio::AudioOutputQueue> queue, double sampleRate);
    void detach();
    // From now on the content runs at the tempo.
    void changeTempo(float tempo);
    float tempo() const;
    // Seconds into the content; 0 while the queue plays nothing.
    double seconds() const;

private:
    double playedSecondsLocked() const;
    double secondsLocked(double played) const { return changeTime_ + tempo_ * (played - changePlayedSeconds_); }

    mutable std::mutex mutex_;
    std::shared_ptr<kit::audio::AudioOutputQueue> queue_;
    double sampleRate_ = 0;
    float tempo_ = 1.0f;
    double changeTime_ = 0;
    double changePlayedSeconds_ = 0;
};

// Plays one stream of 16-bit PCM pulled from its delegate. Whenever the output queue
// hands a buffer back, the player fills it with what the delegate gives, waits twice
// for half a packet when data is late, then asks for concealment, changes the tempo
// through SoundTouch when asked, meters the level and ends when the delegate returns
// the stop cookie. All state lives on the player's serial queue ("Player"), where
// every delegate operation is called. level() and overloaded() read atomics, and
// currentTime() the playback position, on the caller's thread. Callable from any
// thread.
class Player : public InterruptableAudioEndpoint, public std::enable_shared_from_this<Player> {
public:
    static constexpr int kQueueBuffers = 3;
    static constexpr int kMaxWaitsPerFill = 2;

    // Made and registered with the audio session manager.
    static std::shared_ptr<Player> create();
    ~Player() override;

    // The one process-wide object that ends a stream, recognised by identity.
    static const PcmData& stopCookie();

    void setDelegate(std::weak_ptr<PlayerDelegate> delegate);

    void prepareWith(std::int32_t channels, std::int32_t sampleRate, std::int32_t bitsPerSample,
                     std::int32_t packetDuration);
    void play();
    void stop();
    void pause();
    void resume();
    // Clamped to 1.0..2.0.
    void setTempo(float tempo);
    float tempo();
    // Percent, 0..100.
    void setVolume(std::int32_t volume);
    std::int32_t volume();
    // The position in the content in seconds, counting faster playback.
    double currentTime();
    float level() const { return levelInternal_.load(); }
    bool overloaded() const;

    void onAudioInterruption() override;
    void onAudioInterruptionEnded() override;

    // State, read on the player's queue.
    bool prepared();
    bool stopped();
    std::int32_t queueBufferSize();
    std::int32_t totalBuffers() const { return totalBuffers_.load(); }

    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

private:
    Player();
    void onQueue(std::function<void(Player&)> block);
    std::shared_ptr<PlayerDelegate> delegateObject() const { return delegate_.lock(); }
    void prepareOnQueue(std::int32_t channels, std::int32_t sampleRate, std::int32_t bitsPerSample,
                        std::int32_t packetDuration);
    // The output queue's callbacks, on the player's queue.
    void fill(const std::shared_ptr<kit::audio::AudioQueueBuffer>& buffer);
    void queueStarted();
    void queueStopped();
    void enqueueSilence(const std::shared_ptr<kit::audio::AudioQueueBuffer>& buffer, std::int32_t filled);
    void playOnQueue();
    void stopOnQueue();
    void pauseOnQueue();
    void resumeOnQueue();
    void saveLevel();
    bool startAgainAfterActivation(const char* failure);
    bool needTempoProcessing() const;
    PcmData changeTempo(const PcmData& data);
    PcmData getSamplesFromSoundTouch(std::int32_t count);
    std::int32_t saveSoundTouchTailTo(std::uint8_t* destination, std::int32_t maxLength);
    // Blocks the player's queue for the given seconds on kit::Clock.
    void waitOnQueue(double seconds);
    std::string name() const;

    QueueRunner runner_{std::string("Player")};
    std::shared_ptr<AudioHelperEx::EndpointRef> selfRef_;
    std::weak_ptr<PlayerDelegate> delegate_;
    std::shared_ptr<kit::audio::AudioOutputQueue> queue_;
    std::array<std::shared_ptr<kit::audio::AudioQueueBuffer>, kQueueBuffers> buffers_;
    kit::audio::PcmFormat streamDescription_;
    std::int32_t volume_ = 100;
    std::vector<std::uint8_t> tailBuffer_;
    std::int32_t tailSize_ = 0;
    std::unique_ptr<soundtouch::SoundTouch> soundTouch_;
    PlaybackPosition position_;
    std::vector<float> floatSamples_;
    bool stopping_ = false;
    bool prepared_ = false;
    bool stopped_ = false;
    bool started_ = false;
    // Play was asked for, on the queue: the queue's own start is told later (started_).
    bool playAsked_ = false;
    // The end of the sound came while prepare primed the queue, before play.
    bool drainOnceStarted_ = false;
    bool interrupted_ = false;
    bool forceProcessing_ = false;
    std::int32_t samplesPerPacket_ = 0;
    std::int32_t bufferSize_ = 0;
    std::int32_t queueBufferSize_ = 0;
    std::int32_t nChannels_ = 0;
    std::atomic<std::int32_t> totalBuffers_{0};
    std::atomic<std::int32_t> overloadedBuffers_{0};
    double packetDuration_ = 0;
    std::atomic<float> levelInternal_{-100.0f};

    std::mutex waitMutex_;
    std::condition_variable waitCondition_;
};

}  // namespace tovik
