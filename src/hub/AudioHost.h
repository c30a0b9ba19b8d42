#pragma once

#include "kit/ProcessSlot.h"
#include "kit/runloop/RunLoop.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace tovik {

class Alerter;

// What the audio layer asks of the hub: the player/recorder thread's run loop
// ("Tovik_Player_Recorder"), whether audio mixes with other applications, whether a
// screen's media player is active, the voice engine's activity, the
// message-state-changed event, the recording and playback gains and the alert
// sink. The hub installs itself when it starts. Without a host the audio queues
// call back on a thread of their own, the session is not smart, no media player is
// active, the engine is idle, the gains are 0 dB and there is no alerter.
// Callable from any thread.
class AudioHost {
public:
    virtual ~AudioHost() = default;
    virtual std::shared_ptr<kit::RunLoop> getPlayerRecorderRunloop() = 0;
    virtual bool smartAudioSession() = 0;
    virtual bool isAvPlayerActive() = 0;
    virtual void onMessageStateChanged() = 0;
    // The voice engine sends, receives, or connects an outgoing message.
    virtual bool isSending() = 0;
    virtual bool isReceiving() = 0;
    virtual bool isConnecting() = 0;
    // dB, -20..20.
    virtual std::int32_t getRecordAmplifierGain() = 0;
    // dB, -40..40.
    virtual std::int32_t getPlaybackAmplifierGain() = 0;
    virtual std::shared_ptr<Alerter> alerter() = 0;

    // Replaces the process-wide host (nullptr removes it).
    static void install(std::shared_ptr<AudioHost> host) { kit::ProcessSlot<AudioHost>::set(std::move(host)); }
    static std::shared_ptr<AudioHost> current() { return kit::ProcessSlot<AudioHost>::get(); }

    // The installed host's answers, or the answers without a host.
    static std::shared_ptr<kit::RunLoop> playerRecorderRunloop() {
        const auto host = current();
        return host ? host->getPlayerRecorderRunloop() : nullptr;
    }
    static bool isSmartAudioSession() {
        const auto host = current();
        return host && host->smartAudioSession();
    }
    static bool isMediaPlayerActive() {
        const auto host = current();
        return host && host->isAvPlayerActive();
    }
    // Sending, receiving or connecting.
    static bool isEngineUsingAudio() {
        const auto host = current();
        return host && (host->isSending() || host->isReceiving() || host->isConnecting());
    }
    static std::int32_t recordAmplifierGain() {
        const auto host = current();
        return host ? std::clamp(host->getRecordAmplifierGain(), -20, 20) : 0;
    }
    static std::int32_t playbackAmplifierGain() {
        const auto host = current();
        return host ? std::clamp(host->getPlaybackAmplifierGain(), -40, 40) : 0;
    }
    static std::shared_ptr<Alerter> currentAlerter() {
        const auto host = current();
        return host ? host->alerter() : nullptr;
    }
    static void messageStateChanged() {
        if (const auto host = current()) host->onMessageStateChanged();
    }
};

}  // namespace tovik
