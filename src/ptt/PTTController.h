#pragma once

#include "contacts/SelectedContact.h"
#include "foundation/QueueRunner.h"
#include "kit/clock/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tovik {

class ChannelUser;
class Contact;
class PTTControllerHub;

// The push-to-talk state machine: every press, release and toggle of every input
// (named by a PttInputSource text) and every forced release becomes the start or
// the end of an outgoing voice message to the selected target. A release ends
// the message only after kReleaseDelaySeconds, so a quick re-press continues it.
//
// The operations may be called from any thread; each queues its work on the
// serial queue "PTTController", where the state is changed, the release timer
// fires, the hub's start and end run and the callbacks are called. The readers
// may be called from any thread.
class PTTController : public QueueRunner, public std::enable_shared_from_this<PTTController> {
public:
    using Callback = std::function<void()>;
    static constexpr double kReleaseDelaySeconds = 0.2;

    // Made on first use, never released.
    static PTTController& instance();

    // The callback runs after the decision, only when the input was up before.
    void pttDown(const std::string& source, Callback callback);
    // The callback runs after the decision, only when the input was down before.
    // Synchronous: the work runs before the call returns (inline on the queue).
    void pttUp(const std::string& source, Callback callback, bool synchronous = false);
    // Inverts the input; the callback always runs.
    void pttToggle(const std::string& source, Callback callback);

    void activateContact(const std::shared_ptr<Contact>& contact);
    void activateContact(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& channelUser,
                         const std::optional<std::string>& subchannel, int32_t roles);
    // Selects the current contact alone (no channel user, no sub-channel).
    void exitSubchannel();

    // The target of outgoing messages; its fields are changed in place.
    const SelectedContact& activeContact() const { return *activeContact_; }
    bool inputPttDown() const { return inputPttDown_; }
    bool actualPttDown() const { return actualPttDown_; }

    // Replaces what the controller calls (the hub's by default). Tests.
    void setHub(std::shared_ptr<PTTControllerHub> hub);

private:
    PTTController();

    void startOrStop();
    void startUpTimer();
    void onPttUpTimer(uint64_t serial);
    void startMessage();
    void stopMessage();
    void onError();
    void doActivateContact(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& channelUser,
                           const std::optional<std::string>& subchannel, int32_t roles);
    std::shared_ptr<PTTControllerHub> hub();

    // Shared: the voice engine's re-examinations take the selection itself.
    const std::shared_ptr<SelectedContact> activeContact_ = std::make_shared<SelectedContact>();
    std::atomic<bool> inputPttDown_{false};
    std::atomic<bool> actualPttDown_{false};
    // The pending release timer (on the queue only): its clock id and its serial,
    // which a firing compares so that one queued before a restart ends nothing.
    std::optional<kit::Clock::TimerId> timer_;
    uint64_t timerSerial_ = 0;
    std::shared_ptr<PTTControllerHub> hub_;  // on the queue, or before first use
};

}  // namespace tovik
