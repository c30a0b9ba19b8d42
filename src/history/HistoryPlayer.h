#pragma once

#include <atomic>

namespace tovik {

// Plays stored voice messages back. Least form: whether one is playing, which the
// audio session manager asks before it lets the session go.
class HistoryPlayer {
public:
    static bool isPlayingAudio() { return playing_.load(); }
    static void setPlayingAudio(bool playing) { playing_.store(playing); }

private:
    static inline std::atomic<bool> playing_{false};
};

}  // namespace tovik
