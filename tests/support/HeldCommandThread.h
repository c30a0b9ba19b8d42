#pragma once

#include "hub/TovikClient.h"
#include "kit/runloop/RunLoop.h"

#include <future>

namespace tovik::test {

// Holds the hub's command thread, and with it what the hub would send or answer,
// until released or gone: a test that fails on the way still lets it go.
class HeldCommandThread {
public:
    // Holds nothing while the hub has no command thread yet.
    explicit HeldCommandThread(TovikClient& hub) {
        const auto loop = hub.getClientRunloop();
        holds_ = loop && loop->perform([held = release_.get_future().share()] { held.wait(); });
    }
    ~HeldCommandThread() { release(); }
    HeldCommandThread(const HeldCommandThread&) = delete;
    HeldCommandThread& operator=(const HeldCommandThread&) = delete;

    // Whether the thread took the hold.
    bool holds() const { return holds_; }
    void release() {
        if (released_) return;
        released_ = true;
        release_.set_value();
    }

private:
    std::promise<void> release_;
    bool holds_ = false;
    bool released_ = false;
};

}  // namespace tovik::test
