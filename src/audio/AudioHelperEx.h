#pragma once

#include "audio/InterruptableAudioEndpoint.h"
#include "foundation/QueueRunner.h"
#include "foundation/WeakReference.h"
#include "kit/audio/AudioSession.h"
#include "kit/clock/Clock.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// The single owner of the audio session. It chooses the category and its options
// from the audio settings, activates the session when audio is about to flow and,
// in smart mode (audio mixing with other applications), lets it go 3 s after the
// last deactivation request once nothing uses audio; it switches output between the
// speaker and the receiver, follows interruptions and route changes and tells the
// registered endpoints (recorders and players) about interruptions.
//
// Activation, the deactivation timer, the speaker, mixing, the port queries,
// interruptions, endpoints and route changes run on its own serial queue
// ("QueueRunner"); synchronous runs from that queue run inline. The category choice
// and the plain queries run on the caller's thread. Callable from any thread.
// Posts "audioRouteChanged" and "playbackInterruptionEnded" on the default
// notification centre.
class AudioHelperEx {
public:
    using EndpointRef = WeakReference<InterruptableAudioEndpoint>;

    static constexpr double kDeactivationDelaySeconds = 3.0;
    static constexpr double kEndpointPurgeAgeSeconds = 60.0;
    static constexpr double kPreferredIOBufferDurationSeconds = 0.01;

    static AudioHelperEx& instance();

    // Lifecycle and activation.
    // activateAudio(activate, wait) with wait YES; YES.
    bool activateAudio(bool activate);
    // Runs the activation on the manager's queue, waiting for it when asked; YES.
    bool activateAudio(bool activate, bool wait);
    // The activation itself: YES when the session is, or will be by the timer, in the
    // requested state; NO when a phone call blocks it or the platform refused.
    bool activateAudioFromTimer(bool activate, bool fromTimer);
    void deactivateSession();
    void startDeactiveTimer();
    void stopDeactivateTimer();
    bool isAudioSessionActive() const { return audioSessionIsActive_.load(); }
    void ensureAudioDeactivated();
    void smartSessionChange(bool smart);

    // Category and mixing.
    void initAudioSession();
    void setAudioCategoryWithRecord(bool record);
    void setAudioCategoryWithRecord(bool record, bool checkOptions);
    void setAudioCategoryPlayAndRecord();
    void enableBluetoothInput();
    int getSessionCategoryOptions();
    std::string getAudioCategory() const;
    void configureMixWithOthers();
    bool shouldMixWithOthers();
    int mixWithOthers(bool mix);
    void duck(bool duck);
    bool canRecord() const { return canRecord_.load(); }

    // Speaker.
    void activateSpeaker(bool on);
    void activateSpeaker(bool on, bool byUser);
    void activateSpeaker(bool on, bool byUser, bool async);
    bool speakerActive() const { return speakerActive_.load(); }

    // Ports.
    bool isHeadsetPluggedIn();
    bool isAllowedAudioConnectedOrAvailable();
    std::string getOutputRoute();
    static bool isAllowedAudio(const std::string& portType);
    std::optional<kit::audio::AudioPort> getAllowedAudioInput() const;
    bool micAvailable() const;
    bool inputGainAvailable() const;

    // Interruptions and endpoints.
    void audioSessionInterrupted(int type);
    void suspendAudio();
    void restoreAudio();
    void returnFromBackground() { restoreAudio(); }
    void touchAudio();
    // The holder to keep (recorders and players use it as their callback context).
    std::shared_ptr<EndpointRef> registerAudioEndpoint(const std::shared_ptr<InterruptableAudioEndpoint>& endpoint);
    void purgeReleasedAudioEndpoints();
    void notifyAudioEndpointsAboutAudioInterruption();
    void notifyAudioEndpointsAboutAudioInterruptionEnded();
    std::vector<std::shared_ptr<EndpointRef>> audioEndpoints();

    // Routes.
    void setMaxMicGain();
    void audioSessionRouteChanged(unsigned reason, const std::optional<kit::audio::AudioRoute>& previousRoute);
    void parseRouteChange(const std::optional<kit::audio::AudioRoute>& previousRoute, unsigned reason);
    static std::string routeChangeReason(int reason);

    bool playbackWasInterrupted() const { return playbackWasInterrupted_.load(); }
    bool configurationChange() const { return configurationChange_.load(); }
    bool letAllowedAudioOverrideSpeaker() const { return letAllowedAudioOverrideSpeaker_.load(); }
    // The serial queue of the manager, for callers that wait for its work.
    QueueRunner& runner() { return runner_; }

    AudioHelperEx(const AudioHelperEx&) = delete;
    AudioHelperEx& operator=(const AudioHelperEx&) = delete;

private:
    AudioHelperEx();
    void onSessionNotification(const kit::audio::SessionNotification& notification);
    void activateSpeakerOnQueue(bool on, bool byUser);
    void chooseOutputAfterActivation();
    int setOptionBit(int bit, bool on, const char* failure);

    // Flags read from any thread and written on the queue or the caller's thread.
    std::atomic<bool> playbackWasInterrupted_{false};
    std::atomic<bool> canRecord_{true};
    std::atomic<bool> speakerActive_{false};
    std::atomic<bool> audioSessionIsActive_{false};
    std::atomic<bool> configurationChange_{false};
    std::atomic<bool> letAllowedAudioOverrideSpeaker_{true};
    std::atomic<bool> initializing_{true};

    mutable std::mutex mutex_;
    std::string currentCategory_;
    // Pending deactivation: its clock timer and its number, which a cancel moves on
    // so that a firing already handed to the queue does nothing.
    kit::Clock::TimerId retryTimer_ = 0;
    std::uint64_t retryTimerGeneration_ = 0;
    bool retryTimerPending_ = false;
    std::vector<std::shared_ptr<EndpointRef>> audioEndpoints_;

    QueueRunner runner_;
};

}  // namespace tovik
