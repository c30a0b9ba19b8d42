#pragma once

#include <atomic>

namespace tovik {

// Follows the phone-call state: callActive() is YES while a call is in progress.
// The platform's call state comes in through reportCallState(); checkCallState()
// takes it over. Least form: the audio session manager's view of calls.
// Callable from any thread.
class CallObserver {
public:
    static CallObserver& instance();

    bool callActive() const { return callActive_.load(); }
    // Re-reads the platform's call state.
    void checkCallState() { callActive_.store(platformCallActive_.load()); }
    // The platform's call state changed; the observer sees it at the next check.
    void reportCallState(bool active) { platformCallActive_.store(active); }

private:
    CallObserver() = default;
    std::atomic<bool> callActive_{false};
    std::atomic<bool> platformCallActive_{false};
};

}  // namespace tovik
