#include "kit/audio/AudioOutputQueue.h"

#include "kit/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>

namespace tovik::kit::audio {
namespace {

constexpr double kIdlePeriodSeconds = 0.02;

}  // namespace

std::shared_ptr<AudioOutputQueue> AudioOutputQueue::make(const PcmFormat& format, BufferCallback callback,
                                                         std::shared_ptr<RunLoop> runLoop, AudioStatus& status) {
    status = checkMake(format, callback);
    if (status != kAudioOk) return nullptr;
    return std::shared_ptr<AudioOutputQueue>(new AudioOutputQueue(format, std::move(callback), std::move(runLoop)));
}

AudioStatus AudioOutputQueue::enqueueBuffer(const std::shared_ptr<AudioQueueBuffer>& buffer) {
    std::lock_guard lock(mutex_);
    if (const AudioStatus status = checkUsableLocked(buffer); status != kAudioOk) return status;
    if (buffer == current_) return kAudioErrorBuffer;
    // A draining queue plays what it held when the stop came.
    if (stopping_) return kAudioErrorState;
    const auto frameBytes = static_cast<std::uint32_t>(format_.bytesPerFrame());
    if (buffer->byteSize < frameBytes || buffer->byteSize > buffer->capacity()) return kAudioErrorInvalid;
    queued_.push_back(buffer);
    // A queue playing silence for want of buffers takes this one up at once, right
    // after the silence this period has played (before a pause too).
    if (running_ && !paused_ && !current_) {
        const std::size_t silent = periodPlayedLocked();
        if (silent > 0) playLocked(silent);
        startPeriodLocked(momentOfLocked(silent));
    }
    return kAudioOk;
}

AudioStatus AudioOutputQueue::start() {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioErrorState;
    if (AudioDevice::instance().takeFault(AudioFault::Start)) return kAudioErrorInjected;
    if (paused_) {
        resumeLocked();
        return kAudioOk;
    }
    if (running_) {
        stopping_ = false;
        return kAudioOk;
    }
    running_ = true;
    stopping_ = false;
    if (!sink_) sink_ = AudioDevice::instance().backend()->openOutput(format_, Clock::monotonic());
    startPeriodLocked(Clock::monotonic());
    deliverRunningLocked(true);
    return kAudioOk;
}

AudioStatus AudioOutputQueue::stop(bool immediate) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioErrorState;
    if (!running_) return kAudioOk;
    if (!immediate && (current_ || !queued_.empty())) {
        stopping_ = true;
        if (paused_) resumeLocked();
        return kAudioOk;
    }
    running_ = false;
    stopping_ = false;
    paused_ = false;
    current_.reset();
    queued_.clear();
    cancelPeriodLocked();
    deliverRunningLocked(false);
    return kAudioOk;
}

AudioStatus AudioOutputQueue::pause() {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioErrorState;
    if (!running_ || paused_) return kAudioOk;
    periodDone_ = periodPlayedLocked();
    paused_ = true;
    cancelPeriodLocked();
    return kAudioOk;
}

AudioStatus AudioOutputQueue::setVolume(float volume) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioErrorState;
    if (!(volume >= 0.0f && volume <= 1.0f)) return kAudioErrorInvalid;
    volume_ = volume;
    return kAudioOk;
}

AudioStatus AudioOutputQueue::volume(float& volume) const {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioErrorState;
    volume = volume_;
    return kAudioOk;
}

AudioStatus AudioOutputQueue::currentSampleTime(double& sampleTime) const {
    std::lock_guard lock(mutex_);
    if (disposed_ || !running_) return kAudioErrorState;
    sampleTime = static_cast<double>(playedFrames_ + periodPlayedLocked());
    return kAudioOk;
}

std::size_t AudioOutputQueue::periodPlayedLocked() const {
    if (paused_) return periodDone_;
    return std::min(periodDone_ + framesSince(periodStart_), periodFrames_);
}

double AudioOutputQueue::momentOfLocked(std::size_t frame) const {
    return periodStart_ + static_cast<double>(frame - periodDone_) / format_.sampleRate;
}

void AudioOutputQueue::resumeLocked() {
    paused_ = false;
    periodStart_ = Clock::monotonic();
    scheduleAtLocked(momentOfLocked(periodFrames_));
}

void AudioOutputQueue::startPeriodLocked(double start) {
    periodStart_ = start;
    periodDone_ = 0;
    if (!queued_.empty()) {
        current_ = queued_.front();
        queued_.pop_front();
        periodFrames_ = current_->byteSize / static_cast<std::uint32_t>(format_.bytesPerFrame());
        lastFrames_ = periodFrames_;
    } else if (stopping_) {
        running_ = false;
        stopping_ = false;
        deliverRunningLocked(false);
        return;
    } else {
        periodFrames_ = lastFrames_ ? lastFrames_ : std::max<std::size_t>(1, static_cast<std::size_t>(format_.sampleRate * kIdlePeriodSeconds));
    }
    scheduleAtLocked(start + static_cast<double>(periodFrames_) / format_.sampleRate);
}

void AudioOutputQueue::tickLocked() {
    if (!running_ || paused_) return;
    playLocked(periodFrames_);
    // The next period begins where this one was due to end, however late its tick
    // ran: a loudspeaker keeps its own pace, and one that began each period at its
    // tick would play slow by every delay of the timer thread and hand its buffers
    // back late, so that the player above it falls behind and piles up audio.
    startPeriodLocked(momentOfLocked(periodFrames_));
}

// Plays the current buffer whole, or `frames` frames of silence when there is none.
void AudioOutputQueue::playLocked(std::size_t frames) {
    const auto channels = static_cast<std::size_t>(format_.channels);
    if (current_) {
        frames = current_->byteSize / static_cast<std::uint32_t>(format_.bytesPerFrame());
        const auto* played = reinterpret_cast<const int16_t*>(current_->audioData.data());
        // A copy only to turn the volume down: at full volume the buffer plays as it is.
        std::vector<int16_t> scaled;
        if (volume_ < 1.0f) {
            scaled.assign(played, played + frames * channels);
            for (int16_t& sample : scaled) sample = static_cast<int16_t>(std::lround(sample * volume_));
            played = scaled.data();
        }
        if (sink_) sink_->write(played, frames);
        measureLocked(played, frames);
        deliverBufferLocked(std::move(current_));
        current_.reset();
    } else {
        AudioDevice::instance().countUnderrun();
        const std::vector<int16_t> silence(frames * channels, 0);
        if (sink_) sink_->write(silence.data(), frames);
    }
    playedFrames_ += frames;
}

}  // namespace tovik::kit::audio
