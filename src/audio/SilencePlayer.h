#pragma once

#include "audio/Player.h"
#include "audio/PlayerDelegate.h"

#include <cstdint>
#include <memory>

namespace tovik {

// Plays 0.2 s of silence through a Player (four 50 ms buffers), which brings the
// audio session back to life. Keeps itself alive until its playback ends or fails;
// nothing else needs to hold it. Its delegate operations run on the player's queue.
class SilencePlayer : public PlayerDelegate, public std::enable_shared_from_this<SilencePlayer> {
public:
    static std::shared_ptr<SilencePlayer> create();

    void play();

    PcmData onGetData() override;
    PcmData onGetPLCData() override { return nullptr; }
    void onPlaybackReady() override {}
    void onPlaybackStart() override {}
    void onPlaybackEnd() override { release(); }
    void onPlaybackError() override { release(); }
    void onPlayerPlaybackError() override { release(); }

    const std::shared_ptr<Player>& player() const { return player_; }

private:
    SilencePlayer() = default;
    void release();

    std::shared_ptr<SilencePlayer> self_;
    std::shared_ptr<Player> player_;
    std::int32_t counter_ = 0;
    std::int32_t limit_ = 3;
};

}  // namespace tovik
