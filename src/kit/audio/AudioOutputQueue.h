#pragma once

#include "kit/audio/AudioBackend.h"
#include "kit/audio/AudioQueue.h"

namespace tovik::kit::audio {

// A playback queue. Buffers enqueued with their byte size (also before the start)
// play in order, each for its duration, and then come back through the callback. A
// running queue with nothing to play plays silence and counts an underrun. The
// periods keep to the device's pace however late the clock's timer fires.
class AudioOutputQueue : public AudioQueue {
public:
    static std::shared_ptr<AudioOutputQueue> make(const PcmFormat& format, BufferCallback callback,
                                                  std::shared_ptr<RunLoop> runLoop, AudioStatus& status);

    AudioStatus enqueueBuffer(const std::shared_ptr<AudioQueueBuffer>& buffer);
    // Starts, or resumes after pause().
    AudioStatus start();
    // Not immediate: running stays set until everything enqueued has played; no
    // buffer is taken meanwhile.
    // Immediate: running drops at once and the enqueued buffers are dropped.
    AudioStatus stop(bool immediate);
    AudioStatus pause();
    // 0 (silent) to 1 (as enqueued).
    AudioStatus setVolume(float volume);
    AudioStatus volume(float& volume) const;
    // Frames played since the first start; fails when the queue is not running.
    AudioStatus currentSampleTime(double& sampleTime) const;

private:
    using AudioQueue::AudioQueue;

    void tickLocked() override;
    void disposeLocked() override { sink_.reset(); }
    // A period beginning at the given moment of Clock::monotonic().
    void startPeriodLocked(double start);
    // Runs the current period on after a pause.
    void resumeLocked();
    void playLocked(std::size_t frames);
    // Frames of the current period played so far, up to all of them.
    std::size_t periodPlayedLocked() const;
    // The moment of Clock::monotonic() at which the given frame of the current
    // period plays (periodFrames_: where the period ends).
    double momentOfLocked(std::size_t frame) const;

    std::unique_ptr<OutputSink> sink_;
    std::shared_ptr<AudioQueueBuffer> current_;
    float volume_ = 1.0f;
    bool paused_ = false;
    double periodStart_ = 0;
    std::size_t periodFrames_ = 0;
    // Frames of the current period that played before a pause.
    std::size_t periodDone_ = 0;
    std::uint64_t playedFrames_ = 0;
};

}  // namespace tovik::kit::audio
