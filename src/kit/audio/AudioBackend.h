#pragma once

#include "kit/audio/AudioFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tovik::kit::audio {

// Where the played samples of one output queue go, from its first start to its
// disposal. Closing (destruction) ends the segment.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void write(const int16_t* samples, std::size_t frames) = 0;
};

// What lies behind the audio queues: a microphone and a loudspeaker. The queues pace
// themselves on kit::Clock; a backend only supplies captured samples and takes the
// played ones. Callable from any thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Fills `frames` frames of the microphone, in the given format, starting at frame
    // `startFrame` of the timeline (frames at that rate since the first input start).
    virtual void capture(std::int64_t startFrame, std::size_t frames, const PcmFormat& format, int16_t* out) = 0;
    // Opens the segment of a new output queue whose first sample plays at the given
    // monotonic time.
    virtual std::unique_ptr<OutputSink> openOutput(const PcmFormat& format, double startMonotonic) = 0;
};

}  // namespace tovik::kit::audio
