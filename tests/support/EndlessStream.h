#pragma once

#include "audio/Player.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tovik::test {

// A player's source that never runs dry: 100 ms of 8 kHz samples on every pull.
// Counts the starts and the ends (a stop or an error).
class EndlessStream : public PlayerDelegate {
public:
    PcmData onGetData() override { return packet_; }
    PcmData onGetPLCData() override { return nullptr; }
    void onPlaybackReady() override {}
    void onPlaybackStart() override { started = true; }
    void onPlaybackEnd() override { ++ends; }
    void onPlaybackError() override {}
    void onPlayerPlaybackError() override { ++ends; }
    std::atomic<bool> started{false};
    std::atomic<int> ends{0};

private:
    const PcmData packet_ = std::make_shared<std::vector<std::uint8_t>>(1600, 1);
};

}  // namespace tovik::test
