#pragma once

#include "audio/Player.h"
#include "kit/clock/Clock.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace tovik::test {

// A stream of packets for a Player, then the stop cookie; it tells a PlaybackPacer
// how far the playback has come.
class PacketStream : public PlayerDelegate {
public:
    explicit PacketStream(const std::vector<PcmData>& packets) : packets_(packets) {}
    PcmData onGetData() override {
        if (next_ < packets_.size()) return packets_[next_++];
        drained = true;
        return Player::stopCookie();
    }
    PcmData onGetPLCData() override { return nullptr; }
    void onPlaybackReady() override {}
    void onPlaybackStart() override { started = true; }
    void onPlaybackEnd() override { ended = true; }
    void onPlaybackError() override {}
    void onPlayerPlaybackError() override { ended = true; }

    // The output queue runs.
    std::atomic<bool> started{false};
    // The stop cookie has been handed out: no refill follows.
    std::atomic<bool> drained{false};
    std::atomic<bool> ended{false};

private:
    const std::vector<PcmData>& packets_;
    std::size_t next_ = 0;
};

// Plays a prepared player's stream through on the manual clock as fast as its fills
// allow: time moves one queue buffer on whenever another filled buffer waits behind
// the one playing, so that the queue never runs dry and the fills overlap the playing.
//
// Each step is counted as one buffer played, so time moves only once the queue runs:
// play() starts it later, on the player's queue, and a step before the start plays
// nothing, after which the wait for a refill of a buffer that never played lasts for
// ever. A step whose buffer ends a rounding error past it leaves that buffer to the
// next step; with at most one such buffer the wait is still reached.
class PlaybackPacer {
public:
    PlaybackPacer(const Player& player, const PacketStream& stream, double bufferSeconds)
        : player_(player), stream_(stream), bufferSeconds_(bufferSeconds) {}

    // Answers whether the stream ended within boundSeconds of real time (the bound
    // only keeps a broken run from hanging).
    bool playThrough(double boundSeconds = std::numeric_limits<double>::infinity()) {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        const auto pastBound = [&] { return duration<double>(steady_clock::now() - start).count() > boundSeconds; };
        waitingForStart_ = true;
        while (!stream_.started && !stream_.ended) {
            if (pastBound()) return false;
            std::this_thread::yield();
        }
        waitingForStart_ = false;
        for (std::int32_t played = 0; !stream_.ended; ++played) {
            while (player_.totalBuffers() - played < 2 && !stream_.drained) {
                if (pastBound()) return false;
                std::this_thread::yield();
            }
            kit::Clock::advance(bufferSeconds_);
        }
        return true;
    }

    // The pacer holds time still until the queue runs.
    bool waitingForStart() const { return waitingForStart_; }

private:
    const Player& player_;
    const PacketStream& stream_;
    const double bufferSeconds_;
    std::atomic<bool> waitingForStart_{false};
};

}  // namespace tovik::test
