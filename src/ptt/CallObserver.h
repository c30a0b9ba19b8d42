#pragma once

#include "foundation/QueueRunner.h"

#include <atomic>
#include <memory>

namespace tovik {

namespace kit::calls {
class CallCenter;
struct Call;
}  // namespace kit::calls

// Keeps one fact current: whether a phone call is in progress (ringing, dialling,
// connected or held). While one is, message playback is disabled in the voice
// engine and the push-to-talk input is released; when the last one ends,
// playback is enabled again and the screens hear that the message state changed.
//
// The state is compared and changed on the serial queue "CallObserver", where
// the system's call changes arrive. callActive() and checkCallState() may be
// called from any thread.
class CallObserver {
public:
    // Made on first use (taking its first reading), never released.
    static CallObserver& instance();

    bool callActive() const { return callActive_; }
    // Asks for a fresh reading and returns at once: a caller that decides right
    // after asking still sees the previous state.
    void checkCallState();

private:
    CallObserver();

    void callChanged(const kit::calls::Call& call);
    void updateCallState();
    void onCallActiveChanged();

    QueueRunner runner_{std::string("CallObserver")};
    const std::shared_ptr<kit::calls::CallCenter> center_;
    // Written on the runner's queue only; read from any thread.
    std::atomic<bool> callActive_{false};
};

}  // namespace tovik
