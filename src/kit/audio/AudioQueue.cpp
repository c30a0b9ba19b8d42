#include "kit/audio/AudioQueue.h"

#include "kit/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>

namespace tovik::kit::audio {

AudioQueue::AudioQueue(const PcmFormat& format, BufferCallback callback, std::shared_ptr<RunLoop> runLoop)
    : format_(format),
      callback_(std::move(callback)),
      runLoop_(std::move(runLoop)),
      levels_(static_cast<std::size_t>(format.channels)) {}

AudioQueue::~AudioQueue() {
    if (timer_) Clock::cancel(timer_);
}

AudioStatus AudioQueue::allocateBuffer(std::uint32_t bytes, std::shared_ptr<AudioQueueBuffer>& buffer) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioErrorState;
    if (bytes == 0 || bytes % static_cast<std::uint32_t>(format_.bytesPerFrame()) != 0) return kAudioErrorInvalid;
    if (AudioDevice::instance().takeFault(AudioFault::AllocateBuffer)) return kAudioErrorInjected;
    buffer = std::make_shared<AudioQueueBuffer>(bytes, this);
    return kAudioOk;
}

AudioStatus AudioQueue::addRunningListener(RunningListener listener) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioErrorState;
    if (AudioDevice::instance().takeFault(AudioFault::AddListener)) return kAudioErrorInjected;
    listener_ = std::move(listener);
    return kAudioOk;
}

void AudioQueue::removeRunningListener() {
    std::lock_guard lock(mutex_);
    listener_ = nullptr;
}

bool AudioQueue::isRunning() const { return running_; }

void AudioQueue::setCallbackQueue(std::shared_ptr<DispatchQueue> queue) {
    std::lock_guard lock(mutex_);
    callbackQueue_ = std::move(queue);
}

void AudioQueue::setMeteringEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    metering_ = enabled;
}

AudioStatus AudioQueue::currentLevels(std::vector<LevelMeter>& levels) const {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioErrorState;
    if (!metering_) return kAudioErrorInvalid;
    if (AudioDevice::instance().takeFault(AudioFault::ReadLevel)) return kAudioErrorInjected;
    levels = levels_;
    return kAudioOk;
}

void AudioQueue::dispose() {
    Clock::TimerId timer = 0;
    {
        std::lock_guard lock(mutex_);
        if (disposed_) return;
        disposed_ = true;
        running_ = false;
        queued_.clear();
        listener_ = nullptr;
        callback_ = nullptr;
        ++generation_;
        timer = timer_;
        disposeLocked();
    }
    // Outside the lock: a period firing right now waits for it.
    if (timer) Clock::cancel(timer);
}

void AudioQueue::scheduleAtLocked(double monotonic) {
    const std::uint64_t generation = ++generation_;
    std::weak_ptr<AudioQueue> weak = weak_from_this();
    timer_ = Clock::scheduleAfter(monotonic - Clock::monotonic(), [weak, generation] {
        auto self = weak.lock();
        if (!self) return;
        std::lock_guard lock(self->mutex_);
        if (self->generation_ == generation && !self->disposed_) self->tickLocked();
    });
}

std::size_t AudioQueue::framesSince(double monotonic) const {
    const double elapsed = Clock::monotonic() - monotonic;
    return elapsed > 0 ? static_cast<std::size_t>(std::llround(elapsed * format_.sampleRate)) : 0;
}

void AudioQueue::measureLocked(const int16_t* samples, std::size_t frames) {
    if (metering_) levels_ = measureLevels(samples, frames, format_.channels);
}

AudioStatus AudioQueue::checkMake(const PcmFormat& format, const BufferCallback& callback) {
    if (!format.isValid() || !callback) return kAudioErrorInvalid;
    if (AudioDevice::instance().takeFault(AudioFault::MakeQueue)) return kAudioErrorInjected;
    return kAudioOk;
}

AudioStatus AudioQueue::checkUsableLocked(const std::shared_ptr<AudioQueueBuffer>& buffer) const {
    if (disposed_) return kAudioErrorState;
    if (!buffer || buffer->owner() != this) return kAudioErrorBuffer;
    if (std::find(queued_.begin(), queued_.end(), buffer) != queued_.end()) return kAudioErrorBuffer;
    return kAudioOk;
}

void AudioQueue::deliverBufferLocked(std::shared_ptr<AudioQueueBuffer> buffer) {
    if (!callback_) return;
    deliver([callback = callback_, buffer = std::move(buffer)] { callback(buffer); });
}

void AudioQueue::deliverRunningLocked(bool running) {
    if (!listener_) return;
    deliver([listener = listener_, running] { listener(running); });
}

void AudioQueue::deliver(std::function<void()> block) {
    std::weak_ptr<AudioQueue> weak = weak_from_this();
    auto guarded = [weak, block = std::move(block)] {
        auto self = weak.lock();
        if (!self || self->disposed_) return;
        block();
    };
    if (callbackQueue_) {
        callbackQueue_->async(std::move(guarded));
        return;
    }
    const auto loop = runLoop_ ? runLoop_ : AudioDevice::instance().callbackLoop();
    loop->perform(std::move(guarded));
}

}  // namespace tovik::kit::audio
