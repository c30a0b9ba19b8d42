#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tovik {

// An encoded voice packet. Decoders also meet markers of this type that they tell
// apart by identity (the missing packet, the player's stop cookie), never by bytes.
using PacketData = std::shared_ptr<const std::vector<std::uint8_t>>;

// The owner of an encoder (an outgoing message, the greeting recorder). Reports
// come on the recorder's queue, except an open failure, which comes on the thread
// that prepares.
class EncoderListener {
public:
    virtual ~EncoderListener() = default;
    // The recorder is prepared; recording can start.
    virtual void onEncoderReady() = 0;
    // The microphone delivers audio.
    virtual void onEncoderStart() = 0;
    // One packet, in recording order; the data is the listener's to keep.
    virtual void onEncoderData(const PacketData& data, std::int32_t length) = 0;
    // Recording has ended and its last packet, if any, has been delivered.
    virtual void onEncoderStop() = 0;
    // The recorder failed to prepare or to run.
    virtual void onEncoderErrorMicrophoneDevice() = 0;
    // The native encoder failed to open, or a block gave no packet.
    virtual void onEncoderErrorCodecImplementation() = 0;
};

}  // namespace tovik
