#pragma once

#include <cstdint>
#include <vector>

namespace tovik {

// The owner of a Recorder (an encoder). Every operation is called on the recorder's
// queue ("Recorder").
class RecorderDelegate {
public:
    virtual ~RecorderDelegate() = default;
    // One packet: exactly the recorder's bufferSize bytes of PCM.
    virtual void onSetData(const std::vector<std::uint8_t>& data) = 0;
    virtual void onRecordReady() = 0;
    virtual void onRecordStart() = 0;
    // Capture has ended, after the last packet.
    virtual void onRecordEnd() = 0;
    // The queue could not be started, even after the retry.
    virtual void onRecordError() = 0;
    // The input queue could not be made.
    virtual void onRecordInitError() = 0;
};

}  // namespace tovik
