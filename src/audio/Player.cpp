/*
 * Pulls 16-bit PCM from a delegate into the buffers of an output queue and reports start, end and
 * failure back to the delegate. Public calls mostly post a block to the player's serial queue, and
 * the output queue's callbacks run there too, so the plain fields need no lock. Prepare builds the
 * output queue and primes its buffers, play starts it, and each buffer played comes back to be
 * filled again until the stop cookie or a stop lets the queue drain. The content position has its
 * own mutex, and the level and buffer counts are atomics, so these can be read without waiting for
 * a fill.
 */
#include "audio/Player.h"

#include "hub/AudioHost.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/format.h>

namespace tovik {

using kit::audio::AudioOutputQueue;
using kit::audio::AudioQueueBuffer;
using kit::audio::AudioStatus;
using kit::audio::kAudioOk;

namespace {

constexpr float kMinTempo = 1.0f;
constexpr float kMaxTempo = 2.0f;
// A filled buffer counts as overloaded when its loudest channel's average power is above this.
constexpr float kOverloadLevelDb = -1.0f;
// Bounds for half a packet when the output buffer is sized: 20 ms packets give 20 ms rather than
// 10, and 200 ms packets give 60 rather than 100.
constexpr std::int32_t kMinQueueBufferMs = 20;
constexpr std::int32_t kMaxQueueBufferMs = 60;

// Null once the endpoint holder or the player behind it is gone, so a late output callback finds
// no player instead of touching a destroyed one.
std::shared_ptr<Player> resolve(const std::weak_ptr<AudioHelperEx::EndpointRef>& context) {
    const auto holder = context.lock();
    return holder ? std::dynamic_pointer_cast<Player>(holder->obj()) : nullptr;
}

}  // namespace

// Compared by pointer in fill, so real PCM that happens to hold the bytes 1, 2, 3, 4 does not end
// the stream. A copy of the vector would not be recognised.
const PcmData& Player::stopCookie() {
    static const PcmData cookie = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3, 4});
    return cookie;
}

// The shared_ptr must own the player before any other call: onQueue goes through weak_from_this,
// which would give an empty pointer on an object without an owner, and every queued block would be
// dropped.
std::shared_ptr<Player> Player::create() {
    std::shared_ptr<Player> player(new Player());
    player->selfRef_ = AudioHelperEx::instance().registerAudioEndpoint(player);
    return player;
}

Player::Player() : soundTouch_(std::make_unique<soundtouch::SoundTouch>()) {}

// The teardown runs as a block on the player's queue, so it cannot overlap a fill or a control
// block. Blocks still waiting behind it find their weak pointer expired and do nothing.
Player::~Player() {
    runner_.runSync([this] {
        if (started_ && !stopped_) {
            TLOG_ERROR("[PLYR] -dealloc while playing");
            // The listener goes first, so that disposing of the queue does not report a second end
            // after the one sent here.
            if (queue_) queue_->removeRunningListener();
            if (auto delegate = delegateObject()) delegate->onPlaybackEnd();
            stopped_ = true;
        }
        // The position holds its own reference to the output queue and has to drop it as well.
        position_.detach();
        auto queue = std::move(queue_);
        queue_.reset();
        if (queue) queue->dispose();
    });
}

std::string Player::name() const { return fmt::format("Player<{}>", static_cast<const void*>(this)); }

// Synchronous: once this returns, later blocks see the new delegate. It is held weakly, so the
// owner must keep it alive; a fill that finds it gone stops playback.
void Player::setDelegate(std::weak_ptr<PlayerDelegate> delegate) {
    runner_.runSync([&] { delegate_ = std::move(delegate); });
}

// Queued work does not keep the player alive, but a block that has begun holds a strong reference
// until it returns.
void Player::onQueue(std::function<void(Player&)> block) {
    runner_.runAsync([weak = weak_from_this(), block = std::move(block)] {
        if (auto self = weak.lock()) block(*self);
    });
}

bool Player::prepared() {
    bool value = false;
    runner_.runSync([&] { value = prepared_; });
    return value;
}

bool Player::stopped() {
    bool value = false;
    runner_.runSync([&] { value = stopped_; });
    return value;
}

std::int32_t Player::queueBufferSize() {
    std::int32_t value = 0;
    runner_.runSync([&] { value = queueBufferSize_; });
    return value;
}

bool Player::overloaded() const {
    // More than 30% of over ten counted buffers, in whole numbers: with 11 buffers, 4 overloaded
    // give 400 > 330 and true, while 3 give 300 and false. Ten buffers or fewer are too few to
    // judge.
    const std::int32_t total = totalBuffers_.load();
    return total > 10 && overloadedBuffers_.load() * 100 > total * 30;
}

// --- Prepare ---

void Player::prepareWith(std::int32_t channels, std::int32_t sampleRate, std::int32_t bitsPerSample,
                         std::int32_t packetDuration) {
    if (AudioHost::isSmartAudioSession()) AudioHelperEx::instance().activateAudio(true);
    onQueue([=](Player& self) { self.prepareOnQueue(channels, sampleRate, bitsPerSample, packetDuration); });
}

// Works once per player: prepared_ is never cleared after success. A failure leaves it false, so
// play, stop and fill do nothing and prepare may be tried again.
void Player::prepareOnQueue(std::int32_t channels, std::int32_t sampleRate, std::int32_t bitsPerSample,
                            std::int32_t packetDuration) {
    TLOG_INFO("[PLYR] {} preparePlayer: {} Hz, {} bps, {} ms channels: {}", name(), sampleRate, bitsPerSample,
              packetDuration, channels);
    if (prepared_) {
        TLOG_ERROR("[PLYR] {} Already prepared", name());
        return;
    }
    const auto delegate = delegateObject();
    packetDuration_ = packetDuration / 1000.0;
    streamDescription_ = kit::audio::PcmFormat{static_cast<double>(sampleRate), channels, bitsPerSample};
    if (streamDescription_.isValid()) {
        soundTouch_->setChannels(static_cast<unsigned>(channels));
        soundTouch_->setSampleRate(static_cast<unsigned>(sampleRate));
        soundTouch_->setTempo(position_.tempo());
    }
    nChannels_ = channels;

    // Weak, because the output queue keeps these callbacks and the player keeps the queue; a
    // strong reference would make a cycle and neither would be freed.
    std::weak_ptr<AudioHelperEx::EndpointRef> context = selfRef_;
    // The callbacks need the queue that is only made below, so they share this slot, filled in
    // right after make. It is weak so that the queue does not own itself through its own callback.
    auto queueSlot = std::make_shared<std::weak_ptr<AudioOutputQueue>>();
    AudioStatus status = kAudioOk;
    // The queue's callbacks run on the player's own queue (below): a buffer played is
    // refilled there at once, without a hand-off through the run loop's thread.
    queue_ = AudioOutputQueue::make(
        streamDescription_,
        [context, queueSlot](const std::shared_ptr<AudioQueueBuffer>& buffer) {
            const auto queue = queueSlot->lock();
            // A buffer handed back by a queue that no longer runs is not refilled.
            if (!queue || !queue->isRunning()) return;
            if (auto player = resolve(context))
                player->fill(buffer);
            else
                TLOG_ERROR("[PLYR] AQBufferCallback player is alreeady released");
        },
        AudioHost::playerRecorderRunloop(), status);
    if (!queue_) {
        TLOG_ERROR("[PLYR] {} Failed to prepare playback", name());
        if (delegate) delegate->onPlayerPlaybackError();
        return;
    }
    *queueSlot = queue_;
    queue_->setCallbackQueue(runner_.queue());
    // A volume chosen before the queue existed applies to it too (a mute set early stays mute).
    queue_->setVolume(static_cast<float>(volume_) / 100.0f);
    // saveLevel reads these meters, and the overload count depends on them.
    queue_->setMeteringEnabled(true);
    const AudioStatus listening = queue_->addRunningListener([context, queueSlot](bool running) {
        auto player = resolve(context);
        if (!player) return;
        if (running) {
            player->queueStarted();
        } else {
            if (auto queue = queueSlot->lock()) queue->removeRunningListener();
            player->queueStopped();
        }
    });
    if (listening != kAudioOk) TLOG_ERROR("[PLYR] Failed to set IsRunning property listener");

    const std::int32_t frameBytes = streamDescription_.bytesPerFrame();
    // At 48000 Hz with 2 bytes per frame and 20 ms packets: 960 samples per packet, a 3840-byte
    // tail buffer and, with the 20 ms minimum below, queue buffers of 1920 bytes.
    samplesPerPacket_ = static_cast<std::int32_t>(sampleRate * packetDuration_);
    bufferSize_ = samplesPerPacket_ * frameBytes * 2;
    tailBuffer_.assign(static_cast<std::size_t>(bufferSize_), 0);
    tailSize_ = 0;
    floatSamples_.assign(static_cast<std::size_t>(samplesPerPacket_), 0.0f);
    totalBuffers_ = 0;
    overloadedBuffers_ = 0;
    const std::int32_t halfPacketMs = std::clamp(packetDuration / 2, kMinQueueBufferMs, kMaxQueueBufferMs);
    queueBufferSize_ = sampleRate * frameBytes * halfPacketMs / 1000;
    TLOG_INFO("[PLYR] packet buffer size: {}, queue buffersize: {}, decode buffer: {}", bufferSize_, queueBufferSize_,
              queueBufferSize_ / frameBytes);
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
        const AudioStatus allocated = queue_->allocateBuffer(static_cast<std::uint32_t>(queueBufferSize_), buffers_[i]);
        if (allocated != kAudioOk) {
            TLOG_ERROR("[PLYR] Failed to allocate buffer# {}, error: {}", i, allocated);
            // A queue with only some of its buffers is given up whole.
            queue_->dispose();
            queue_.reset();
            if (delegate) delegate->onPlayerPlaybackError();
            return;
        }
    }
    stopping_ = false;
    prepared_ = true;
    // Attached only after every allocation succeeded, so a failed prepare leaves the position
    // without a disposed queue.
    position_.attach(queue_, streamDescription_.sampleRate);
    // The first fills come after the blocks queued behind this one (a play() asked for
    // together with the prepare starts the queue before they run).
    for (const auto& buffer : buffers_) onQueue([buffer](Player& self) { self.fill(buffer); });
    if (delegate) delegate->onPlaybackReady();
}

// --- Filling ---

void Player::waitOnQueue(double seconds) {
    std::unique_lock lock(waitMutex_);
    // The predicate is never true, so a wakeup does not cut the wait short; only the time passing
    // ends it.
    kit::Clock::waitFor(waitCondition_, lock, seconds, [] { return false; });
}

// Sends the buffer at full length and leaves totalBuffers_ alone. Until the first real sound that
// count stays 0, which is how fill knows not to wait for data yet. filled must not exceed
// queueBufferSize_.
void Player::enqueueSilence(const std::shared_ptr<AudioQueueBuffer>& buffer, std::int32_t filled) {
    // What the fill already placed stays ahead of the silence.
    std::fill(buffer->audioData.begin() + filled, buffer->audioData.begin() + queueBufferSize_, 0);
    buffer->byteSize = static_cast<std::uint32_t>(queueBufferSize_);
    queue_->enqueueBuffer(buffer);
}

// Fills one buffer in order: leftover bytes from the previous fill, then delegate data until the
// buffer is full, the stream ends or nothing is available. A path that returns without an enqueue
// takes the buffer out of circulation.
void Player::fill(const std::shared_ptr<AudioQueueBuffer>& buffer) {
    if (!prepared_ || !queue_) return;
    const auto delegate = delegateObject();
    if (!delegate) {
        stopOnQueue();
        return;
    }
    std::uint8_t* out = buffer->audioData.data();
    std::int32_t w = 0;
    // With 3000 bytes left over and a 1920-byte buffer, 1920 are copied, 1080 move to the front
    // and the loop below is skipped. The ranges may overlap, hence memmove.
    if (tailSize_ > 0) {
        w = std::min(tailSize_, queueBufferSize_);
        std::memcpy(out, tailBuffer_.data(), static_cast<std::size_t>(w));
        std::memmove(tailBuffer_.data(), tailBuffer_.data() + w, static_cast<std::size_t>(tailSize_ - w));
        tailSize_ -= w;
    }
    int retries = 0;
    bool stopAfter = false;
    while (w < queueBufferSize_) {
        PcmData data = delegate->onGetData();
        if (!data || data->empty()) {
            if (stopping_) return;
            // No real sound has been queued yet, so silence goes out at once instead of holding up
            // the player's queue.
            if (totalBuffers_.load() == 0) {
                enqueueSilence(buffer, w);
                return;
            }
            // The retry count covers the whole fill, not each gap. With 60 ms packets a fill waits
            // at most twice 30 ms; a later gap in the same fill goes straight to concealment.
            if (retries < kMaxWaitsPerFill) {
                waitOnQueue(packetDuration_ / 2);
                ++retries;
                continue;
            }
            data = delegate->onGetPLCData();
            if (!data || data->empty()) {
                enqueueSilence(buffer, w);
                return;
            }
        }
        // Tested before the tempo step, since the cookie's bytes are a marker and not samples.
        if (data == stopCookie()) {
            if (stopping_) return;
            if (needTempoProcessing()) w += saveSoundTouchTailTo(out + w, queueBufferSize_ - w);
            stopAfter = true;
            break;
        }
        if (needTempoProcessing()) {
            PcmData changed = changeTempo(data);
            // SoundTouch takes in some input before it gives any output, so an empty result means
            // feeding it more.
            if (!changed) continue;
            // Never cleared: once samples have passed through SoundTouch, later data follows them
            // even at tempo 1.0, so that what it still holds is not skipped.
            forceProcessing_ = true;
            data = std::move(changed);
        }
        const auto length = static_cast<std::int32_t>(data->size());
        const std::int32_t n = std::min(length, queueBufferSize_ - w);
        // The tail is empty here, because the loop is entered only when the old tail fitted with
        // room to spare, and writing a new one fills the buffer and ends the loop. With 420 bytes
        // free and 960 of data, 420 are copied and 540 kept.
        if (length > n) {
            // Data of any length: the tail grows to hold what does not fit.
            tailSize_ = length - n;
            if (tailBuffer_.size() < static_cast<std::size_t>(tailSize_)) tailBuffer_.resize(static_cast<std::size_t>(tailSize_));
            std::memcpy(tailBuffer_.data(), data->data() + n, static_cast<std::size_t>(tailSize_));
        }
        std::memcpy(out + w, data->data(), static_cast<std::size_t>(n));
        w += n;
    }
    // Nothing is enqueued or counted when the cookie comes first and no bytes were placed.
    if (w > 0) {
        buffer->byteSize = static_cast<std::uint32_t>(w);
        queue_->enqueueBuffer(buffer);
        saveLevel();
        if (levelInternal_.load() > kOverloadLevelDb) ++overloadedBuffers_;
        // Counted last: whoever sees the count sees this buffer's level and overload.
        ++totalBuffers_;
    }
    // After the enqueue, so that the last buffer still plays before the queue drains.
    // A sound that ended within the buffers primed before play drains once play has
    // started the queue: a queue that never ran has nothing to drain.
    if (stopAfter) {
        if (playAsked_) stopOnQueue();
        else drainOnceStarted_ = true;
    }
}

// Keeps the loudest channel's average power. If the meters cannot be read, the previous level
// stays.
void Player::saveLevel() {
    if (!queue_ || stopped_) return;
    std::vector<kit::audio::LevelMeter> levels;
    if (queue_->currentLevels(levels) != kAudioOk) return;
    float level = -100.0f;
    for (const auto& channel : levels) level = std::max(level, channel.averagePower);
    levelInternal_ = level;
}

// --- Tempo ---

bool Player::needTempoProcessing() const {
    const float tempo = position_.tempo();
    // Within about one percent of normal speed the bytes go out untouched, unless SoundTouch is
    // already in use.
    return forceProcessing_ || tempo > 1.01f || tempo < 0.99f;
}

PcmData Player::changeTempo(const PcmData& data) {
    const auto count = static_cast<std::int32_t>(data->size() / 2);
    // The work buffer holds one packet of samples; longer data is returned unchanged.
    if (count > samplesPerPacket_) {
        TLOG_ERROR("[PLYR] {} changeTempo error: Insufficient float buffer: {} < {} (should never happen)", name(),
                   samplesPerPacket_, count);
        return data;
    }
    const auto* samples = reinterpret_cast<const int16_t*>(data->data());
    // Converted without scaling, so values keep the 16-bit range and the way back only rounds and
    // clamps.
    for (std::int32_t i = 0; i < count; ++i) floatSamples_[static_cast<std::size_t>(i)] = samples[i];
    soundTouch_->putSamples(floatSamples_.data(), static_cast<unsigned>(count));
    return getSamplesFromSoundTouch(count);
}

// Takes out about as much as the input shrinks to: 960 samples at tempo 1.5 ask for 640. Anything
// more stays in SoundTouch for the next call. Null means nothing was ready.
PcmData Player::getSamplesFromSoundTouch(std::int32_t count) {
    // Never more than the work buffer holds, whatever room the caller has.
    const std::int32_t wanted = std::min({count, static_cast<std::int32_t>(count / position_.tempo()),
                                          static_cast<std::int32_t>(floatSamples_.size())});
    if (wanted <= 0) return nullptr;
    const unsigned got = soundTouch_->receiveSamples(floatSamples_.data(), static_cast<unsigned>(wanted));
    if (got == 0) return nullptr;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(got) * 2);
    auto* out = reinterpret_cast<int16_t*>(bytes->data());
    // Processing can overshoot the 16-bit range; without the clamp a loud peak such as 32900 would
    // wrap to a negative sample.
    for (unsigned i = 0; i < got; ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::lround(floatSamples_[i]), -32768L, 32767L));
    return bytes;
}

// Flushing pushes out the samples SoundTouch still holds at the end of the stream. Asking for
// maxLength / 2 samples keeps the copy within the room left in the buffer.
std::int32_t Player::saveSoundTouchTailTo(std::uint8_t* destination, std::int32_t maxLength) {
    if (stopped_ || stopping_) return 0;
    soundTouch_->flush();
    const PcmData tail = getSamplesFromSoundTouch(maxLength / 2);
    if (!tail) return 0;
    std::memcpy(destination, tail->data(), tail->size());
    return static_cast<std::int32_t>(tail->size());
}

void Player::setTempo(float tempo) {
    const float clamped = std::clamp(tempo, kMinTempo, kMaxTempo);
    onQueue([clamped](Player& self) {
        if (clamped == self.position_.tempo()) return;
        // The position and SoundTouch change in the same block, so the reported time follows the
        // tempo applied to the data.
        self.position_.changeTempo(clamped);
        self.soundTouch_->setTempo(clamped);
    });
}

float Player::tempo() {
    float value = 1.0f;
    // Runs after blocks already queued, so a setTempo made just before on the same thread is
    // included; it may also wait behind a fill.
    runner_.runSync([&] { value = position_.tempo(); });
    return value;
}

// --- Time ---

double Player::currentTime() { return position_.seconds(); }

// Leaves the tempo as it is, so one chosen before prepare still counts from the start.
void PlaybackPosition::attach(std::shared_ptr<AudioOutputQueue> queue, double sampleRate) {
    std::lock_guard lock(mutex_);
    queue_ = std::move(queue);
    sampleRate_ = sampleRate;
}

void PlaybackPosition::detach() {
    std::lock_guard lock(mutex_);
    queue_.reset();
}

void PlaybackPosition::changeTempo(float tempo) {
    std::lock_guard lock(mutex_);
    // The content time is worked out with the old tempo and the old anchor before either is
    // replaced. After 10 s played at 1.0, a change to 1.5 anchors both at 10; at 14 s played the
    // content stands at 10 + 1.5 * 4 = 16 s.
    const double played = playedSecondsLocked();
    changeTime_ = secondsLocked(played);
    changePlayedSeconds_ = played;
    tempo_ = tempo;
}

float PlaybackPosition::tempo() const {
    std::lock_guard lock(mutex_);
    return tempo_;
}

double PlaybackPosition::seconds() const {
    std::lock_guard lock(mutex_);
    const double played = playedSecondsLocked();
    // With nothing played the formula would run backwards from the last change: an anchor of 10 s
    // at tempo 1.5 would give -5.
    return played > 0 ? secondsLocked(played) : 0;
}

// The output queue keeps its own lock and never waits for data under it.
double PlaybackPosition::playedSecondsLocked() const {
    double sampleTime = 0;
    // Also 0 when no queue is attached or it cannot tell its sample time.
    if (!queue_ || sampleRate_ <= 0 || queue_->currentSampleTime(sampleTime) != kAudioOk) return 0;
    return sampleTime / sampleRate_;
}

// --- Volume ---

void Player::setVolume(std::int32_t volume) {
    onQueue([volume](Player& self) {
        // Remembered even without a queue; prepare applies it when it makes one.
        self.volume_ = volume;
        if (self.prepared_ && self.queue_) self.queue_->setVolume(static_cast<float>(volume) / 100.0f);
    });
}

std::int32_t Player::volume() {
    std::int32_t value = 0;
    runner_.runSync([&] {
        float parameter = 0;
        // The queue's own value wins over the remembered one. Rounding keeps a percentage that
        // comes back slightly low, such as 28.9999, at 29.
        if (queue_ && queue_->volume(parameter) == kAudioOk) volume_ = static_cast<std::int32_t>(std::lround(parameter * 100.0f));
        value = volume_;
    });
    return value;
}

// --- Running ---

void Player::queueStarted() {
    started_ = true;
    stopped_ = false;
    if (auto delegate = delegateObject()) delegate->onPlaybackStart();
}

// The delegate hears one end per playback: stopped_ is already set when a failed start has
// reported an error, and then only the level is reset.
void Player::queueStopped() {
    levelInternal_ = -100.0f;
    if (stopped_) return;
    if (auto delegate = delegateObject()) delegate->onPlaybackEnd();
    stopped_ = true;
    if (AudioHost::isSmartAudioSession()) AudioHelperEx::instance().activateAudio(false);
}

void Player::play() {
    onQueue([](Player& self) { self.playOnQueue(); });
}

// Tries to start, and on failure activates the audio session and tries once more. A second failure
// marks the player stopped and tells the delegate. queue_ must exist, which both callers check
// through prepared_.
bool Player::startAgainAfterActivation(const char* failure) {
    AudioStatus status = queue_->start();
    if (status == kAudioOk) return true;
    AudioHelperEx& helper = AudioHelperEx::instance();
    TLOG_ERROR("[PLYR]->{} Failed to start queue, error: {} {}", failure, status, helper.getAudioCategory());
    if (helper.activateAudio(true)) {
        status = queue_->start();
        TLOG_ERROR("[PLYR]->{} Return code after rety to start queue, error: {} {}", failure, status,
                   helper.getAudioCategory());
        if (status == kAudioOk) return true;
    }
    stopped_ = true;
    if (auto delegate = delegateObject()) delegate->onPlayerPlaybackError();
    return false;
}

void Player::playOnQueue() {
    if (prepared_ && !stopping_) {
        if (AudioHost::isSmartAudioSession()) AudioHelperEx::instance().activateAudio(true);
        // Cleared before the start, so that the stop that follows later is reported as an end.
        stopped_ = false;
        playAsked_ = true;
        // The whole sound already sits in the primed buffers, so the queue is told to stop as soon
        // as it runs and plays them out.
        if (startAgainAfterActivation("play") && drainOnceStarted_) stopOnQueue();
    } else if (stopping_) {
        // No sound will follow this play, so the end is reported at once. Play before a successful
        // prepare does nothing.
        TLOG_INFO("[PLYR]->play stopping before we started");
        if (auto delegate = delegateObject()) delegate->onPlaybackEnd();
    }
}

void Player::stop() {
    onQueue([](Player& self) { self.stopOnQueue(); });
}

void Player::stopOnQueue() {
    if (!prepared_ || !queue_) return;
    if (stopping_) {
        TLOG_ERROR("[PLYR] We are already stopping");
        return;
    }
    // Stays set from here on, so a later play only reports the end, and fill no longer pads with
    // silence when data runs out, which lets the queue drain.
    stopping_ = true;
    // Not immediate: buffers already queued still play, and the end is reported later through the
    // running listener.
    if (const AudioStatus status = queue_->stop(false); status != kAudioOk)
        TLOG_ERROR("[PLYR] Failed to stop audio queue, error: {}", status);
}

void Player::pause() {
    onQueue([](Player& self) { self.pauseOnQueue(); });
}

void Player::pauseOnQueue() {
    if (!prepared_ || !queue_) return;
    queue_->pause();
    if (AudioHost::isSmartAudioSession()) AudioHelperEx::instance().activateAudio(false);
}

void Player::resume() {
    onQueue([](Player& self) { self.resumeOnQueue(); });
}

void Player::resumeOnQueue() {
    if (!prepared_ || !queue_) return;
    // The session is activated before the start, since pausing may have deactivated it.
    if (AudioHost::isSmartAudioSession()) AudioHelperEx::instance().activateAudio(true);
    stopped_ = false;
    startAgainAfterActivation("resume");
}

void Player::onAudioInterruption() {
    onQueue([](Player& self) {
        TLOG_INFO("[PLYR] {} Audio interruption started, {}", self.name(), self.started_ ? "pause playback" : "do nothing");
        // A player that has not started yet is left alone and is not marked for resuming.
        if (!self.started_) return;
        self.pauseOnQueue();
        self.interrupted_ = true;
    });
}

void Player::onAudioInterruptionEnded() {
    onQueue([](Player& self) {
        TLOG_INFO("[PLYR] {} Audio interruption ended, {}", self.name(), self.interrupted_ ? "resume playback" : "do nothing");
        // Only a player paused by the interruption handler is started again.
        if (!self.interrupted_) return;
        self.resumeOnQueue();
        self.interrupted_ = false;
    });
}

}  // namespace tovik
