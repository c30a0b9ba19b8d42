#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tovik {

// 16-bit PCM handed to a Player; Player::stopCookie() ends the stream.
using PcmData = std::shared_ptr<const std::vector<std::uint8_t>>;

// The data source of a Player (a decoder, the silence player). Every operation is
// called on the player's queue ("Player") and must answer without waiting for the
// player. The data returned is consumed before the next call.
class PlayerDelegate {
public:
    virtual ~PlayerDelegate() = default;
    // PCM of any length; nullptr or empty when nothing is there yet; the stop cookie at the end.
    virtual PcmData onGetData() = 0;
    // Concealment PCM for one packet, or nullptr.
    virtual PcmData onGetPLCData() = 0;
    virtual void onPlaybackReady() = 0;
    virtual void onPlaybackStart() = 0;
    // The queue stopped after a stop; play came while stopping; released while playing.
    virtual void onPlaybackEnd() = 0;
    // Never sent by the player.
    virtual void onPlaybackError() = 0;
    // The output queue or its buffers could not be made, or it could not be started.
    virtual void onPlayerPlaybackError() = 0;
};

}  // namespace tovik
