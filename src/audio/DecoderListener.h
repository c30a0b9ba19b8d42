#pragma once

#include "audio/EncoderListener.h"

#include <memory>

namespace tovik {

// The owner of a decoder (an incoming message, the history player, the greeting
// player): the source of its packets and the receiver of its reports. Every call
// passes back the decoder's context unchanged. onDecoderData comes on the player's
// queue; the reports come from the player, or on the preparing thread when the
// decoder cannot open.
class DecoderListener {
public:
    virtual ~DecoderListener() = default;
    // The next packet in order; the decoder's getMissingPacket() for one that never
    // arrived; Player::stopCookie() when the message is over; nullptr when the next
    // packet is not there yet.
    virtual PacketData onDecoderData(const std::shared_ptr<void>& context) = 0;
    // The packet the last onDecoderData had not yet was concealed in its place, as
    // late: a source that still waits for it moves on to the one after. On the
    // player's queue.
    virtual void onDecoderDataConcealed(const std::shared_ptr<void>&) {}
    virtual void onDecoderReady(const std::shared_ptr<void>& context) = 0;
    virtual void onDecoderStart(const std::shared_ptr<void>& context) = 0;
    virtual void onDecoderStop(const std::shared_ptr<void>& context) = 0;
    // The decoder could not open, decoding failed, or the player failed.
    virtual void onDecoderError(const std::shared_ptr<void>& context) = 0;
    // The player could not start or resume its output.
    virtual void onPlayerPlaybackError(const std::shared_ptr<void>& context) = 0;
};

}  // namespace tovik
