#pragma once

#include "hub/AudioHost.h"

#include <memory>
#include <mutex>

namespace tovik {

class TovikClient;

// The hub's answers to the audio layer, installed by the hub as it is made. The
// player/recorder run loop stays sound after the hub is gone; the calls that reach
// the hub itself end with detach(), which the hub's destructor makes before its
// fields go, and which waits for a call under way. Any thread.
class HubAudioHost : public AudioHost {
public:
    HubAudioHost(TovikClient& hub, std::shared_ptr<kit::RunLoop> playerRecorderRunloop);

    std::shared_ptr<kit::RunLoop> getPlayerRecorderRunloop() override { return playerRecorderRunloop_; }
    // The accessor's answers (Tovik::smartAudioSession, Tovik::isAvPlayerActive).
    bool smartAudioSession() override;
    bool isAvPlayerActive() override;
    // The voice message engine's answers; idle once detached.
    bool isSending() override;
    bool isReceiving() override;
    bool isConnecting() override;
    void onMessageStateChanged() override;
    // The configured gains, limited.
    std::int32_t getRecordAmplifierGain() override;
    std::int32_t getPlaybackAmplifierGain() override;
    // The hub's alerter; none once detached.
    std::shared_ptr<Alerter> alerter() override;

    // From now on nothing reaches the hub.
    void detach();

private:
    const std::shared_ptr<kit::RunLoop> playerRecorderRunloop_;
    std::mutex hubMutex_;
    TovikClient* hub_;  // under hubMutex_; nullptr once detached
};

}  // namespace tovik
