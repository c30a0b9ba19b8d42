#pragma once

#include "kit/audio/AudioBackend.h"
#include "kit/audio/VirtualAudioBackend.h"
#include "kit/runloop/RunLoop.h"
#include "kit/runloop/Thread.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tovik::kit::audio {

// Calls of the audio queues that a test can make fail on purpose.
enum class AudioFault { MakeQueue, AllocateBuffer, Start, AddListener, ReadLevel };

// The process's one audio device: the backend behind every audio queue (the virtual
// device unless a real one is chosen), the faults injected for tests, the underrun
// count of the output queues and the start of the microphone timeline.
// Callable from any thread.
class AudioDevice {
public:
    static AudioDevice& instance();

    // The virtual device, also while another backend is in use.
    const std::shared_ptr<VirtualAudioBackend>& virtualBackend() const { return virtual_; }
    // Queues made from now on use this backend (nullptr: the virtual device again).
    void useBackend(std::shared_ptr<AudioBackend> backend);
    std::shared_ptr<AudioBackend> backend() const;

    // The next `times` calls of that kind fail.
    void injectFault(AudioFault fault, int times = 1);
    // Whether this call fails; counts the injected failure off.
    bool takeFault(AudioFault fault);

    void countUnderrun();
    std::uint64_t underruns() const;

    // The timeline frame, at the given rate, of an input queue starting now; the
    // first input start begins the timeline.
    std::int64_t inputStartFrame(double sampleRate);
    // The monotonic time the timeline began at; nullopt before the first input start.
    std::optional<double> timelineStart() const;
    // Called once, on the starting queue's thread, when the timeline begins.
    void setTimelineListener(std::function<void(double startMonotonic)> listener);

    // The run loop on which queues made without one call back: a thread of the device.
    std::shared_ptr<RunLoop> callbackLoop();
    // The process's orderly end: stops the callback thread and joins it; the callbacks
    // still queued there are dropped. A later callbackLoop() starts another.
    void endCallbackThread();

private:
    AudioDevice();

    mutable std::mutex mutex_;
    const std::shared_ptr<VirtualAudioBackend> virtual_;
    std::shared_ptr<AudioBackend> backend_;
    std::array<int, 5> faults_{};
    std::uint64_t underruns_ = 0;
    std::optional<double> timelineStart_;
    std::function<void(double)> timelineListener_;
    std::shared_ptr<Thread> callbackThread_;
};

}  // namespace tovik::kit::audio
