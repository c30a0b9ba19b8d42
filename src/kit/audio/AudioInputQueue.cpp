#include "kit/audio/AudioInputQueue.h"

#include "kit/audio/AudioDevice.h"

#include <algorithm>

namespace tovik::kit::audio {
namespace {

constexpr double kIdlePeriodSeconds = 0.02;

}  // namespace

std::shared_ptr<AudioInputQueue> AudioInputQueue::make(const PcmFormat& format, BufferCallback callback,
                                                       std::shared_ptr<RunLoop> runLoop, AudioStatus& status) {
    status = checkMake(format, callback);
    if (status != kAudioOk) return nullptr;
    return std::shared_ptr<AudioInputQueue>(new AudioInputQueue(format, std::move(callback), std::move(runLoop)));
}

AudioStatus AudioInputQueue::enqueueBuffer(const std::shared_ptr<AudioQueueBuffer>& buffer) {
    std::lock_guard lock(mutex_);
    if (const AudioStatus status = checkUsableLocked(buffer); status != kAudioOk) return status;
    buffer->byteSize = 0;
    queued_.push_back(buffer);
    // A queue waiting for a buffer starts filling this one at once.
    if (running_ && !capturing_ && !stopping_) {
        nextFrame_ += static_cast<std::int64_t>(std::min(framesSince(periodStart_), periodFrames_));
        startPeriodLocked();
    }
    return kAudioOk;
}

AudioStatus AudioInputQueue::start() {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioErrorState;
    if (AudioDevice::instance().takeFault(AudioFault::Start)) return kAudioErrorInjected;
    if (running_ && !stopping_) return kAudioOk;
    const bool wasRunning = running_;
    running_ = true;
    stopping_ = false;
    if (wasRunning) return kAudioOk;
    nextFrame_ = AudioDevice::instance().inputStartFrame(format_.sampleRate);
    startPeriodLocked();
    deliverRunningLocked(true);
    return kAudioOk;
}

AudioStatus AudioInputQueue::stop(bool immediate) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioErrorState;
    if (!running_) return kAudioOk;
    if (!immediate && capturing_) {
        stopping_ = true;
        return kAudioOk;
    }
    running_ = false;
    stopping_ = false;
    cancelPeriodLocked();
    deliverRunningLocked(false);
    return kAudioOk;
}

AudioStatus AudioInputQueue::flush() {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioErrorState;
    if (!running_ || !capturing_) return kAudioOk;
    const std::size_t frames = std::min(framesSince(periodStart_), periodFrames_);
    if (frames == 0) return kAudioOk;
    completeHeadLocked(frames);
    startPeriodLocked();
    return kAudioOk;
}

void AudioInputQueue::startPeriodLocked() { startPeriodLocked(Clock::monotonic()); }

void AudioInputQueue::startPeriodLocked(double start) {
    periodStart_ = start;
    capturing_ = !queued_.empty();
    if (capturing_)
        periodFrames_ = std::max<std::size_t>(1, queued_.front()->capacity() / static_cast<std::size_t>(format_.bytesPerFrame()));
    else
        periodFrames_ = lastFrames_ ? lastFrames_ : std::max<std::size_t>(1, static_cast<std::size_t>(format_.sampleRate * kIdlePeriodSeconds));
    scheduleAtLocked(start + static_cast<double>(periodFrames_) / format_.sampleRate);
}

void AudioInputQueue::tickLocked() {
    if (!running_) return;
    if (capturing_ && !queued_.empty())
        completeHeadLocked(periodFrames_);
    else
        nextFrame_ += static_cast<std::int64_t>(periodFrames_);
    if (stopping_) {
        running_ = false;
        stopping_ = false;
        capturing_ = false;
        deliverRunningLocked(false);
        return;
    }
    // The next period begins where this one was due to end, however late its tick
    // ran: a microphone keeps its own pace, and one that began each period at its
    // tick would fall behind the timeline by every delay of the timer thread (some
    // per cent on a busy machine, which the receiver reads as jitter).
    startPeriodLocked(periodStart_ + static_cast<double>(periodFrames_) / format_.sampleRate);
}

void AudioInputQueue::completeHeadLocked(std::size_t frames) {
    std::shared_ptr<AudioQueueBuffer> buffer = queued_.front();
    queued_.pop_front();
    auto* samples = reinterpret_cast<int16_t*>(buffer->audioData.data());
    AudioDevice::instance().backend()->capture(nextFrame_, frames, format_, samples);
    buffer->byteSize = static_cast<std::uint32_t>(frames * static_cast<std::size_t>(format_.bytesPerFrame()));
    nextFrame_ += static_cast<std::int64_t>(frames);
    lastFrames_ = buffer->capacity() / static_cast<std::size_t>(format_.bytesPerFrame());
    measureLocked(samples, frames);
    deliverBufferLocked(std::move(buffer));
}

}  // namespace tovik::kit::audio
