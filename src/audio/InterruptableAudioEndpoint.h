#pragma once

namespace tovik {

// An audio user that the audio session manager tells about interruptions (a phone
// call, another application taking the audio). Called on the manager's queue: an
// endpoint hands the work to its own queue.
class InterruptableAudioEndpoint {
public:
    virtual ~InterruptableAudioEndpoint() = default;
    virtual void onAudioInterruption() = 0;
    virtual void onAudioInterruptionEnded() = 0;
};

}  // namespace tovik
