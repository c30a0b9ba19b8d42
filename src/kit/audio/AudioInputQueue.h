#pragma once

#include "kit/audio/AudioQueue.h"

namespace tovik::kit::audio {

// A recording queue. Buffers enqueued empty come back through the callback full of
// microphone audio, one buffer duration after the one before, with their byte count;
// the periods keep to the device's pace however late the clock's timer fires;
// a buffer not given back is not filled and the audio of its time is lost.
class AudioInputQueue : public AudioQueue {
public:
    // nullptr, with the reason in status, when the format is not 16-bit PCM or the
    // device fails.
    static std::shared_ptr<AudioInputQueue> make(const PcmFormat& format, BufferCallback callback,
                                                 std::shared_ptr<RunLoop> runLoop, AudioStatus& status);

    AudioStatus enqueueBuffer(const std::shared_ptr<AudioQueueBuffer>& buffer);
    AudioStatus start();
    // Not immediate: the buffer being filled still comes back, then running drops.
    // Immediate: running drops at once.
    AudioStatus stop(bool immediate);
    // Hands back the buffer being filled with what it holds so far.
    AudioStatus flush();

private:
    using AudioQueue::AudioQueue;

    void tickLocked() override;
    // A period beginning now, or at the given moment of Clock::monotonic().
    void startPeriodLocked();
    void startPeriodLocked(double start);
    void completeHeadLocked(std::size_t frames);

    // Frame of the microphone timeline where the next captured audio begins.
    std::int64_t nextFrame_ = 0;
    double periodStart_ = 0;
    std::size_t periodFrames_ = 0;
    // The head buffer is being filled (else the period passes with no buffer to fill).
    bool capturing_ = false;
};

}  // namespace tovik::kit::audio
