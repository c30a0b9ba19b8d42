#pragma once

#include "kit/runloop/RunLoopTimer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace tovik {

// Runs a block repeatedly on the run loop of the thread that started it; it fires
// only while that thread runs its run loop. A running timer keeps itself alive
// until stop(), so it must be owned by a std::shared_ptr (make it with
// std::make_shared; one that is not never starts). start, stop and run share one recursive lock, so a block may
// stop its own timer. The block runs with that lock held.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    Timer() = default;
    ~Timer();

    // Starts only when the block is set, the interval (seconds) is above 0 and no
    // block runs yet; otherwise changes nothing. The first firing comes one
    // interval after the start.
    void startWithTimeout(double interval, std::function<void()> block);
    void stop();
    bool isActive() const { return active_.load(); }
    // Calls the block when one is held.
    void run();

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

private:
    std::recursive_mutex mutex_;
    std::function<void()> runnable_;
    std::shared_ptr<kit::RunLoopTimer> timer_;
    std::atomic<bool> active_{false};
};

}  // namespace tovik
