#pragma once

#include "kit/audio/AudioBackend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tovik::kit::audio {

// The machine's sound card through SDL2: the default capture device as the
// microphone and the default playback device as the loudspeaker, both opened as
// 48 kHz mono; queues of other rates are converted. The queues keep pacing
// themselves on kit::Clock, so it is meant for the real clock and a person at the
// machine. Callable from any thread.
class SdlAudioBackend : public AudioBackend {
public:
    // The opened devices, or nullptr with the reason in error (no sound card, no driver).
    static std::shared_ptr<SdlAudioBackend> open(std::string& error);
    ~SdlAudioBackend() override;

    void capture(std::int64_t startFrame, std::size_t frames, const PcmFormat& format, int16_t* out) override;
    std::unique_ptr<OutputSink> openOutput(const PcmFormat& format, double startMonotonic) override;

    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

private:
    class Sink;
    SdlAudioBackend(std::uint32_t captureDevice, std::uint32_t playbackDevice)
        : captureDevice_(captureDevice), playbackDevice_(playbackDevice) {}

    const std::uint32_t captureDevice_;
    const std::uint32_t playbackDevice_;
};

}  // namespace tovik::kit::audio
