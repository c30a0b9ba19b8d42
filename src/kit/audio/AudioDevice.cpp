/*
 * Keeps the audio state shared by the whole process behind one mutex: the backend in use, faults
 * to inject, underruns, the microphone timeline and the callback thread. Calls that may lead back
 * into the device, the timeline listener and the stopping of the thread, are made after the lock
 * is released.
 */
#include "kit/audio/AudioDevice.h"

#include "kit/clock/Clock.h"
#include "kit/runloop/Thread.h"

#include <cmath>

namespace tovik::kit::audio {

AudioDevice& AudioDevice::instance() {
    // Never destroyed: queues and their timers may still reach it while the process ends.
    static auto* device = new AudioDevice();
    return *device;
}

AudioDevice::AudioDevice() : virtual_(std::make_shared<VirtualAudioBackend>()), backend_(virtual_) {}

void AudioDevice::useBackend(std::shared_ptr<AudioBackend> backend) {
    std::lock_guard lock(mutex_);
    backend_ = backend ? std::move(backend) : virtual_;
}

std::shared_ptr<AudioBackend> AudioDevice::backend() const {
    std::lock_guard lock(mutex_);
    return backend_;
}

void AudioDevice::injectFault(AudioFault fault, int times) {
    std::lock_guard lock(mutex_);
    // Counts add up: injecting 1 and then 2 makes the next three takeFault() calls of that kind
    // answer true.
    faults_[static_cast<std::size_t>(fault)] += times;
}

bool AudioDevice::takeFault(AudioFault fault) {
    std::lock_guard lock(mutex_);
    int& left = faults_[static_cast<std::size_t>(fault)];
    if (left <= 0) return false;
    --left;
    return true;
}

void AudioDevice::countUnderrun() {
    std::lock_guard lock(mutex_);
    ++underruns_;
}

std::uint64_t AudioDevice::underruns() const {
    std::lock_guard lock(mutex_);
    return underruns_;
}

std::int64_t AudioDevice::inputStartFrame(double sampleRate) {
    const double now = Clock::monotonic();
    std::function<void(double)> began;
    double start = 0;
    {
        std::lock_guard lock(mutex_);
        if (!timelineStart_) {
            timelineStart_ = now;
            // Copied under the lock and called after it, so the listener may ask timelineStart()
            // without a deadlock. Only the call that sets the start gets a copy.
            began = timelineListener_;
        }
        start = *timelineStart_;
    }
    if (began) began(start);
    // With a start at 10.0 s, a queue starting at 10.5 s at 8000 frames per second gets frame
    // 4000; the call that begins the timeline gets 0.
    return std::llround((now - start) * sampleRate);
}

std::optional<double> AudioDevice::timelineStart() const {
    std::lock_guard lock(mutex_);
    return timelineStart_;
}

void AudioDevice::setTimelineListener(std::function<void(double startMonotonic)> listener) {
    std::lock_guard lock(mutex_);
    timelineListener_ = std::move(listener);
}

std::shared_ptr<RunLoop> AudioDevice::callbackLoop() {
    std::lock_guard lock(mutex_);
    if (!callbackThread_) callbackThread_ = Thread::start("AudioQueue");
    return callbackThread_->runLoop();
}

void AudioDevice::endCallbackThread() {
    std::shared_ptr<Thread> thread;
    {
        std::lock_guard lock(mutex_);
        // Joining under the lock could deadlock with a callback waiting for it. The emptied member
        // makes callbackLoop() start a new thread.
        thread = std::move(callbackThread_);
    }
    if (thread) thread->stop();
}

}  // namespace tovik::kit::audio
