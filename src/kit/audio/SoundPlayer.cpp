/*
 * Plays decoded samples by cycling a few small buffers through an output queue. A play converts
 * its range to frames, makes the queue if it was not prepared, fills the buffers and starts; each
 * buffer the queue hands back is refilled until the range is used up, and then the queue is told
 * to finish. The queue's running report ends the play, rewinds and tells the delegate. One mutex
 * guards the state shared by callers and queue callbacks, and methods ending in Locked expect it
 * to be held.
 */
#include "kit/audio/SoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovik::kit::audio {
namespace {

// Three buffers of this length keep up to 150 ms queued ahead.
constexpr double kBufferSeconds = 0.05;
constexpr int kBuffers = 3;

// One list for all players, with its own mutex. playRange takes it while holding the player's
// mutex, so code holding the list's mutex must not call into a player.
struct PlayedList {
    std::mutex mutex;
    std::vector<PlayedSound> sounds;

    // Never destroyed: a sound may still start on another thread while the process ends.
    static PlayedList& get() {
        static auto* instance = new PlayedList();
        return *instance;
    }
};

}  // namespace

std::shared_ptr<SoundPlayer> SoundPlayer::make(const std::filesystem::path& file, std::string& error) {
    auto sound = SoundFile::read(file, error);
    if (!sound) return nullptr;
    return std::shared_ptr<SoundPlayer>(new SoundPlayer(std::move(*sound), file.string()));
}

std::shared_ptr<SoundPlayer> SoundPlayer::makeWithData(const std::vector<std::uint8_t>& bytes, std::string& error) {
    auto sound = SoundFile::decode(bytes.data(), bytes.size(), error);
    if (!sound) return nullptr;
    return std::shared_ptr<SoundPlayer>(new SoundPlayer(std::move(*sound), "data"));
}

// format_ reads the member sound_, since the parameter has been moved from; this relies on sound_
// being declared before format_.
SoundPlayer::SoundPlayer(SoundFile sound, std::string source)
    : sound_(std::move(sound)),
      source_(std::move(source)),
      format_{sound_.audio.sampleRate, sound_.audio.channels, 16} {}

SoundPlayer::~SoundPlayer() {
    std::lock_guard lock(mutex_);
    if (queue_) queue_->dispose();
}

void SoundPlayer::setDelegate(std::weak_ptr<SoundPlayerDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

bool SoundPlayer::prepareToPlay() {
    std::lock_guard lock(mutex_);
    return prepareLocked();
}

// Does nothing when a queue exists. Each failure leaves queue_ empty, so a later call starts over
// instead of using a half-made queue.
bool SoundPlayer::prepareLocked() {
    if (queue_) return true;
    AudioStatus status = kAudioOk;
    // The queue's callbacks hold the player weakly: a strong pointer would make player and queue
    // keep each other alive.
    std::weak_ptr<SoundPlayer> weak = weak_from_this();
    queue_ = AudioOutputQueue::make(
        format_,
        [weak](const std::shared_ptr<AudioQueueBuffer>& buffer) {
            if (auto self = weak.lock()) self->onBufferDone(buffer);
        },
        nullptr, status);
    if (!queue_) return false;
    // At 44100 Hz a buffer holds 2205 frames. The lower limit of 1 leaves room for a frame at very
    // low rates.
    const auto bytes = static_cast<std::uint32_t>(std::max(1.0, std::floor(format_.sampleRate * kBufferSeconds)) *
                                                  format_.bytesPerFrame());
    buffers_.assign(kBuffers, nullptr);
    for (auto& buffer : buffers_)
        if (queue_->allocateBuffer(bytes, buffer) != kAudioOk) {
            queue_->dispose();
            queue_.reset();
            return false;
        }
    if (queue_->addRunningListener([weak](bool running) {
            if (auto self = weak.lock()) self->onRunning(running);
        }) != kAudioOk) {
        queue_->dispose();
        queue_.reset();
        return false;
    }
    // Applies a volume that was set before this queue existed.
    queue_->setVolume(volume_);
    return true;
}

// The position is read in a scope of its own because playRange locks the same mutex, which is not
// recursive.
bool SoundPlayer::play() {
    double from = 0;
    {
        std::lock_guard lock(mutex_);
        from = framesToSeconds(position_);
    }
    return playRange(from, duration());
}

bool SoundPlayer::playRange(double from, double to) {
    const std::size_t frames = sound_.audio.frames();
    const auto frameAt = [&](double seconds) {
        // Written as a negation so that NaN, like zero and negative times, gives frame 0.
        if (!(seconds > 0)) return std::size_t{0};
        return std::min(frames, static_cast<std::size_t>(std::llround(seconds * format_.sampleRate)));
    };
    std::lock_guard lock(mutex_);
    // A play under way is left alone: the new range is ignored and the answer is still true.
    if (playing_) return true;
    const std::size_t start = frameAt(from), end = frameAt(to);
    if (start >= end || !prepareLocked()) return false;
    startFrame_ = start;
    nextFrame_ = start;
    endFrame_ = end;
    ++play_;
    // Buffers are filled before the start so the queue has audio at once. A range of 3528 frames
    // at 44100 Hz fills one with 2205 and one with 1323, leaving the third unused.
    for (const auto& buffer : buffers_)
        if (!fillLocked(buffer)) break;
    if (queue_->start() != kAudioOk) {
        queue_->dispose();
        queue_.reset();
        return false;
    }
    // Set while the mutex is still held, so a callback waiting for it finds the play marked as
    // under way.
    playing_ = true;
    {
        PlayedList& list = PlayedList::get();
        std::lock_guard listLock(list.mutex);
        list.sounds.push_back({source_, framesToSeconds(start), framesToSeconds(end), volume_});
    }
    // Nothing more to hand over: the queue ends once it has played what it holds.
    if (nextFrame_ >= endFrame_) queue_->stop(false);
    return true;
}

// Returns false when the range is used up and also when the queue refuses the buffer; onBufferDone
// looks at nextFrame_ as well.
bool SoundPlayer::fillLocked(const std::shared_ptr<AudioQueueBuffer>& buffer) {
    if (nextFrame_ >= endFrame_) return false;
    const std::size_t frameBytes = std::size_t(format_.bytesPerFrame());
    const std::size_t frames = std::min(std::size_t(buffer->capacity()) / frameBytes, endFrame_ - nextFrame_);
    // The offset counts samples, not frames: frame 2205 of a stereo sound begins at sample 4410.
    std::memcpy(buffer->audioData.data(), sound_.audio.samples.data() + nextFrame_ * std::size_t(format_.channels),
                frames * frameBytes);
    buffer->byteSize = static_cast<std::uint32_t>(frames * frameBytes);
    nextFrame_ += frames;
    return queue_->enqueueBuffer(buffer) == kAudioOk;
}

void SoundPlayer::onBufferDone(const std::shared_ptr<AudioQueueBuffer>& buffer) {
    std::lock_guard lock(mutex_);
    if (!playing_ || !queue_) return;
    // Handing over the last frames does not stop the queue; the next buffer to come back finds
    // nothing left and asks it to finish what it holds.
    if (!fillLocked(buffer) && nextFrame_ >= endFrame_) queue_->stop(false);
}

void SoundPlayer::onRunning(bool running) {
    if (running) return;
    std::shared_ptr<SoundPlayerDelegate> delegate;
    bool decodeError = false;
    {
        std::lock_guard lock(mutex_);
        if (!playing_) return;  // a stop that was asked for
        playing_ = false;
        // A play that reaches its end rewinds, so the next play() begins at the start of the
        // sound.
        position_ = 0;
        // One segment per play: the next play makes its queue afresh.
        if (queue_) queue_->dispose();
        queue_.reset();
        // Damage is reported only when the range ran to the end of the decoded audio, where
        // decoding broke off; a range ending earlier counts as finished.
        decodeError = !sound_.decodeError.empty() && endFrame_ == sound_.audio.frames();
        delegate = delegate_.lock();
    }
    // The delegate is called after the mutex is released, so it can call the player, for instance
    // to play again, without deadlock.
    if (!delegate) return;
    if (decodeError)
        delegate->soundPlayerDecodeErrorDidOccur(*this, sound_.decodeError);
    else
        delegate->soundPlayerDidFinishPlaying(*this, true);
}

void SoundPlayer::stop() {
    std::lock_guard lock(mutex_);
    if (!playing_) return;
    // Cleared before the queue is disposed of, so callbacks that arrive later take this as a
    // requested stop.
    playing_ = false;
    double played = 0;
    // The queue's time counts from the start of this play and must be read before disposal.
    // Starting at frame 4410 with 2205 played leaves the position at 6615; without a time it
    // returns to the start frame.
    position_ = queue_ && queue_->currentSampleTime(played) == kAudioOk
                    ? std::min(endFrame_, startFrame_ + static_cast<std::size_t>(played))
                    : startFrame_;
    if (queue_) queue_->dispose();
    queue_.reset();
}

bool SoundPlayer::isPlaying() const {
    std::lock_guard lock(mutex_);
    return playing_;
}

double SoundPlayer::currentTime() const {
    std::lock_guard lock(mutex_);
    double played = 0;
    if (playing_ && queue_ && queue_->currentSampleTime(played) == kAudioOk)
        return framesToSeconds(std::min(endFrame_, startFrame_ + static_cast<std::size_t>(played)));
    return framesToSeconds(position_);
}

// Moves only the stored position. During a play currentTime follows the queue, and the stop or the
// end overwrites this value.
void SoundPlayer::setCurrentTime(double seconds) {
    std::lock_guard lock(mutex_);
    const double frames = std::clamp(seconds * format_.sampleRate, 0.0, double(sound_.audio.frames()));
    position_ = static_cast<std::size_t>(frames);
}

double SoundPlayer::duration() const { return framesToSeconds(sound_.audio.frames()); }

float SoundPlayer::volume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

void SoundPlayer::setVolume(float volume) {
    std::lock_guard lock(mutex_);
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (queue_) queue_->setVolume(volume_);
}

std::vector<PlayedSound> SoundPlayer::played() {
    PlayedList& list = PlayedList::get();
    std::lock_guard lock(list.mutex);
    return list.sounds;
}

// A rate of zero gives 0 seconds instead of a division by zero.
double SoundPlayer::framesToSeconds(std::size_t frames) const {
    return format_.sampleRate > 0 ? double(frames) / format_.sampleRate : 0;
}

}  // namespace tovik::kit::audio
