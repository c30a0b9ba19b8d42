#pragma once

#include "kit/audio/AudioFormat.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/runloop/RunLoop.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tovik::kit::audio {

// What input and output queues share: the format, the buffers they made, the
// running state and its listener, level metering, disposal and the pacing on
// kit::Clock. A queue's callbacks (buffers and the listener) run on the run loop it
// was made with, or on the device's own callback thread when made without one, or on
// the serial queue given to setCallbackQueue(); never inside a call on the queue, and
// never once the queue is disposed.
// All operations may be called from any thread.
class AudioQueue : public std::enable_shared_from_this<AudioQueue> {
public:
    using BufferCallback = std::function<void(const std::shared_ptr<AudioQueueBuffer>& buffer)>;
    // Called after a start and after the queue stopped, with the new running state.
    using RunningListener = std::function<void(bool running)>;

    virtual ~AudioQueue();

    const PcmFormat& format() const { return format_; }

    AudioStatus allocateBuffer(std::uint32_t bytes, std::shared_ptr<AudioQueueBuffer>& buffer);
    AudioStatus addRunningListener(RunningListener listener);
    void removeRunningListener();
    bool isRunning() const;
    // From now on the callbacks run on this serial queue, in order, instead of a run
    // loop: an owner that does its work on a queue of its own takes each buffer there
    // without a hand-off through another thread.
    void setCallbackQueue(std::shared_ptr<DispatchQueue> queue);
    void setMeteringEnabled(bool enabled);
    // The levels of each channel over the last completed buffer.
    AudioStatus currentLevels(std::vector<LevelMeter>& levels) const;
    // Ends the queue at once: no callback comes any more and every later call fails.
    void dispose();

    AudioQueue(const AudioQueue&) = delete;
    AudioQueue& operator=(const AudioQueue&) = delete;

protected:
    AudioQueue(const PcmFormat& format, BufferCallback callback, std::shared_ptr<RunLoop> runLoop);
    // What a queue's make() answers before it makes one: the format and callback
    // usable, and no fault injected into making.
    static AudioStatus checkMake(const PcmFormat& format, const BufferCallback& callback);

    // Called with mutex_ held when the period scheduled last falls due.
    virtual void tickLocked() = 0;
    // Called with mutex_ held on disposal.
    virtual void disposeLocked() {}

    // Runs tickLocked() at the given moment of Clock::monotonic() (at once when it has
    // passed); forgets any period scheduled before.
    void scheduleAtLocked(double monotonic);
    // Forgets the period scheduled last.
    void cancelPeriodLocked() { ++generation_; }
    std::size_t framesSince(double monotonic) const;
    void measureLocked(const int16_t* samples, std::size_t frames);
    AudioStatus checkUsableLocked(const std::shared_ptr<AudioQueueBuffer>& buffer) const;
    void deliverBufferLocked(std::shared_ptr<AudioQueueBuffer> buffer);
    void deliverRunningLocked(bool running);

    mutable std::mutex mutex_;
    const PcmFormat format_;
    std::deque<std::shared_ptr<AudioQueueBuffer>> queued_;
    // Changed under mutex_; atomic so that a callback's check and isRunning() take no
    // lock: a buffer handed back while its period still holds the lock would wait
    // there for it.
    std::atomic<bool> running_{false};
    bool stopping_ = false;
    std::atomic<bool> disposed_{false};
    // Frames of the last buffer, the length of a period without one.
    std::size_t lastFrames_ = 0;

private:
    // With mutex_ held.
    void deliver(std::function<void()> block);

    BufferCallback callback_;
    const std::shared_ptr<RunLoop> runLoop_;
    std::shared_ptr<DispatchQueue> callbackQueue_;
    RunningListener listener_;
    bool metering_ = false;
    std::vector<LevelMeter> levels_;
    std::uint64_t generation_ = 0;
    Clock::TimerId timer_ = 0;
};

}  // namespace tovik::kit::audio
