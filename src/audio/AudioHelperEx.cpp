/*
 * Controls the process-wide audio session: when it is active, which category and options it has,
 * and whether output goes to the speaker. Activation, routing and interruption handling run on the
 * runner's serial queue, and public calls either wait for it or return at once. In smart mode a
 * request to deactivate only starts a timer, and the session goes down when that timer finds
 * nobody using audio; otherwise requests act directly. mutex_ guards the timer state, the endpoint
 * list and the current category. Blocks on the queue call methods that use runSync again, so the
 * code needs runSync to run inline when already on its queue.
 */
#include "audio/AudioHelperEx.h"

#include "audio/SilencePlayer.h"
#include "config/TovikConfig.h"
#include "history/HistoryPlayer.h"
#include "hub/AudioHost.h"
#include "hub/Tovik.h"
#include "kit/log/Log.h"
#include "kit/ui/NotificationCenter.h"
#include "ptt/CallObserver.h"

#include <algorithm>
#include <cctype>

namespace tovik {

using kit::audio::AudioPort;
using kit::audio::AudioSession;
using kit::audio::SessionNotification;

namespace {

// A wired push-to-talk microphone that takes the talk button: no mixing with it.
constexpr const char* kWiredPttMicrophone = "DellKing PTT Mic";

bool smartMode() { return AudioHost::isSmartAudioSession(); }
TovikConfig& config() { return *TovikConfig::get(); }
const char* yesNo(bool value) { return value ? "Yes" : "No"; }

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    // The casts to unsigned char are needed because std::tolower is undefined for negative values,
    // which a plain char outside ASCII can have.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

AudioHelperEx& AudioHelperEx::instance() {
    // Lives as long as the process: endpoints, timers and the session reach it.
    static auto* helper = new AudioHelperEx();
    return *helper;
}

AudioHelperEx::AudioHelperEx() {
    initAudioSession();
    setMaxMicGain();
    // Capturing a bare this works because the instance is never destroyed.
    AudioSession::shared().addObserver([this](const SessionNotification& notification) {
        onSessionNotification(notification);
    });
    // While the flag is set, getSessionCategoryOptions takes mixing from the settings alone; once
    // it is cleared, the current output route counts too.
    initializing_ = false;
}

void AudioHelperEx::onSessionNotification(const SessionNotification& notification) {
    // Only interruptions and route changes lead to action; the other two kinds are just logged.
    switch (notification.kind) {
        case SessionNotification::Kind::Interruption:
            audioSessionInterrupted(notification.type);
            break;
        case SessionNotification::Kind::RouteChange:
            audioSessionRouteChanged(notification.reason, notification.previousRoute);
            break;
        case SessionNotification::Kind::MediaServicesReset:
            TLOG_DEBUG("[AH-EX]-> mediaServicesWereReset");
            break;
        case SessionNotification::Kind::SilenceSecondaryAudioHint:
            if (Tovik::iOsMajorVersion() >= 9) TLOG_DEBUG("[AH-EX]-> silenceSecondaryAudioHint: {}", notification.type);
            break;
    }
}

// --- Activation ---

bool AudioHelperEx::activateAudio(bool activate) { return activateAudio(activate, true); }

bool AudioHelperEx::activateAudio(bool activate, bool wait) {
    if (wait)
        runner_.runSync([this, activate] { activateAudioFromTimer(activate, false); });
    else
        runner_.runAsync([this, activate] { activateAudioFromTimer(activate, false); });
    // True only says that the request was handed over. Even the waiting form doesn't report
    // whether the session really changed.
    return true;
}

// Does the real work for requests and for the timer. In smart mode, activateAudio(false) arrives
// with fromTimer false and only restarts the delay; when the timer fires, the same request comes
// back with fromTimer true and may shut the session down. Outside smart mode both go straight to
// the session. The result is true for a change that was made, postponed or not needed, and false
// during a phone call or after a session error.
bool AudioHelperEx::activateAudioFromTimer(bool activate, bool fromTimer) {
    bool result = false;
    runner_.runSync([&] {
        const bool smart = smartMode();
        if (smart) {
            if (!activate && !fromTimer) {
                stopDeactivateTimer();
                startDeactiveTimer();
                result = true;
                return;
            }
            if (!activate && fromTimer) {
                // Somebody still needs audio when the delay ends, so another full delay is started
                // instead of deactivating. This repeats until a firing finds all four conditions
                // false.
                if (AudioHost::isEngineUsingAudio() || Tovik::getApp().isLeftNavigationVisible() ||
                    HistoryPlayer::isPlayingAudio() || AudioHost::isMediaPlayerActive()) {
                    startDeactiveTimer();
                    result = true;
                    return;
                }
            }
            // An activation cancels the pending shutdown even if the session is already active;
            // otherwise the old timer could end the session under its new user.
            if (activate) stopDeactivateTimer();
            if (activate == audioSessionIsActive_.load()) {
                result = true;
                return;
            }
        }
        // During a phone call the session is left untouched. The test comes after the smart mode
        // part, so a deactivation can still be postponed while a call is on.
        if (CallObserver::instance().callActive()) {
            result = false;
            return;
        }
        AudioSession& session = AudioSession::shared();
        if (activate) {
            // The buffer duration is only a preference: a failure is logged and the activation
            // goes on.
            if (auto error = session.setPreferredIOBufferDuration(kPreferredIOBufferDurationSeconds))
                TLOG_ERROR("[AH-EX]-> setPreferredIOBufferDuration Failed: {} <-", error->text);
        }
        audioSessionIsActive_ = activate;
        if (auto error = session.setActive(activate)) {
            TLOG_ERROR("[AH-EX]-----------------> ActivateAudio: Error - [{}] <------------------------", error->text);
            // The flag was set before the attempt. Left true after a failed activation in smart
            // mode, it would make the next activateAudio(true) return early as already done,
            // without trying the session again.
            if (smart) audioSessionIsActive_ = false;
            result = false;
            return;
        }
        // Needs the flag already set, because activateSpeakerOnQueue ignores requests while the
        // session is marked inactive.
        if (audioSessionIsActive_.load()) chooseOutputAfterActivation();
        result = true;
    });
    return result;
}

void AudioHelperEx::chooseOutputAfterActivation() {
    // Passes byUser as false throughout, so automatic routing neither rewrites the stored speaker
    // setting nor overrides a plugged headset. With no headset or allowed device, the speaker is
    // used unless the receiver was chosen: useSpeaker false and useReceiver false turn it on,
    // useSpeaker false and useReceiver true turn it off.
    if (isHeadsetPluggedIn())
        activateSpeaker(config().getUseSpeaker(), false);
    else if (isAllowedAudioConnectedOrAvailable())
        activateSpeaker(letAllowedAudioOverrideSpeaker_.load() ? false : config().getUseSpeaker(), false);
    else
        activateSpeaker(config().getUseSpeaker() ? true : !config().getUseReceiver(), false);
}

void AudioHelperEx::deactivateSession() { activateAudioFromTimer(false, true); }

void AudioHelperEx::startDeactiveTimer() {
    std::lock_guard lock(mutex_);
    // Each start gets its own number. If a timer started as 5 is stopped, the count becomes 6, and
    // a callback of timer 5 that was already on its way sees the difference and returns. A restart
    // outdates the earlier timer in the same way.
    const std::uint64_t generation = ++retryTimerGeneration_;
    retryTimerPending_ = true;
    retryTimer_ = runner_.queue()->after(kDeactivationDelaySeconds, [this, generation] {
        {
            std::lock_guard lock(mutex_);
            if (generation != retryTimerGeneration_) return;
            retryTimerPending_ = false;
        }
        // Called after the lock is released, since this path can come back to startDeactiveTimer,
        // which takes mutex_ itself.
        deactivateSession();
    });
}

void AudioHelperEx::stopDeactivateTimer() {
    kit::Clock::TimerId timer = 0;
    {
        std::lock_guard lock(mutex_);
        if (!retryTimerPending_) return;
        retryTimerPending_ = false;
        ++retryTimerGeneration_;
        timer = retryTimer_;
    }
    // Cancelling happens outside the lock. The new generation already disarms a callback that
    // cancelling comes too late to stop.
    kit::Clock::cancel(timer);
}

void AudioHelperEx::ensureAudioDeactivated() {
    if (!smartMode()) return;
    // The session is switched off only when the helper's own flag says inactive, so a caller can't
    // take it from a current user.
    if (audioSessionIsActive_.load()) {
        TLOG_ERROR("[AH-EX] audioEnsureDeactivated: audio session is in use");
        return;
    }
    if (auto error = AudioSession::shared().setActive(false))
        TLOG_ERROR("[AH-EX] audioEnsureDeactivated: Error - [{}]", error->text);
}

void AudioHelperEx::smartSessionChange(bool smart) {
    configurationChange_ = true;
    // A timer left running would reach activateAudioFromTimer outside smart mode, where the checks
    // for audio in use are skipped, and would deactivate the session at once.
    if (!smart) stopDeactivateTimer();
    runner_.runAsync([this, smart] {
        configureMixWithOthers();
        // Entering smart mode asks for deactivation, which is then subject to the delay; leaving
        // it asks for activation.
        activateAudio(!smart);
    });
}

// --- Category and mixing ---

void AudioHelperEx::initAudioSession() { setAudioCategoryWithRecord(true, true); }

void AudioHelperEx::setAudioCategoryWithRecord(bool record) { setAudioCategoryWithRecord(record, false); }

void AudioHelperEx::setAudioCategoryWithRecord(bool record, bool checkOptions) {
    AudioSession& session = AudioSession::shared();
    const std::string current = session.category();
    // Recording needs an available input, and an enabled speaker mode rules it out even then. In
    // both cases a request to record ends up with the playback category.
    bool recordable = micAvailable();
    if (config().speakerModeEnabled() && config().speakerMode()) recordable = false;
    canRecord_ = recordable;
    const std::string wanted = record && recordable ? AudioSession::kCategoryPlayAndRecord : AudioSession::kCategoryPlayback;
    {
        std::lock_guard lock(mutex_);
        // Read from the session on each call, so a category changed elsewhere is noticed instead
        // of compared with an old copy.
        currentCategory_ = current;
        // checkOptions forces the setCategory call even for the same category, because the
        // Bluetooth or mixing options may have changed.
        if (wanted == currentCategory_ && !checkOptions) {
            TLOG_INFO("[AH-EX]-> No category change is neeeded");
            return;
        }
        currentCategory_ = wanted;
    }
    // mutex_ is already released here: working out the options can wait for the runner's queue,
    // whose blocks take the same mutex, so holding it could deadlock.
    if (auto error = session.setCategory(wanted, getSessionCategoryOptions()))
        TLOG_ERROR("[AH-EX]-> Failed to set audio category {}", error->text);
}

void AudioHelperEx::setAudioCategoryPlayAndRecord() { setAudioCategoryWithRecord(true); }

void AudioHelperEx::enableBluetoothInput() { setAudioCategoryWithRecord(!config().speakerMode(), true); }

int AudioHelperEx::getSessionCategoryOptions() {
    int options = 0;
    if (config().blueTooth()) {
        options |= AudioSession::kOptionAllowBluetooth;
        TLOG_INFO("[AH-EX]-> setAudioCategory : set option AllowBluetooth");
    }
    // Smart mode mixes regardless of the mixing setting. Outside it, the setting applies unless
    // remote control, or its combination with the current route, rules mixing out. Ducking is
    // added whenever mixing is.
    bool mix = smartMode();
    if (!mix)
        mix = initializing_.load() ? config().mixWithOthers() && !config().remoteControlEnabled() : shouldMixWithOthers();
    if (mix) {
        options |= AudioSession::kOptionMixWithOthers | AudioSession::kOptionDuckOthers;
        TLOG_INFO("[AH-EX]-> setAudioCategory : set option MixWithOthers");
        TLOG_INFO("[AH-EX]-> setAudioCategory : set option OptionDuckOthers");
    }
    return options;
}

std::string AudioHelperEx::getAudioCategory() const { return AudioSession::shared().category(); }

bool AudioHelperEx::shouldMixWithOthers() {
    const bool mix = config().mixWithOthers();
    // Outside smart mode with remote control enabled, a plugged headset or the named microphone
    // turns mixing off whatever the setting says. In the remaining cases the setting decides.
    if (!smartMode() && config().remoteControlEnabled()) {
        if (isHeadsetPluggedIn()) return false;
        if (equalsIgnoringCase(getOutputRoute(), kWiredPttMicrophone)) return false;
    }
    return mix;
}

void AudioHelperEx::configureMixWithOthers() {
    // Both option changes read the current options and write them back, so they run in one block
    // where no other block on this queue can come between them.
    runner_.runSync([this] {
        const bool mix = shouldMixWithOthers();
        duck(mix);
        mixWithOthers(mix);
    });
}

int AudioHelperEx::setOptionBit(int bit, bool on, const char* failure) {
    AudioSession& session = AudioSession::shared();
    const int current = session.categoryOptions();
    // Changes one bit and keeps the rest: binary 101 with bit 100 switched off becomes 001. If
    // nothing changes, the session isn't touched and 0 is returned; otherwise the result is 0 or
    // the session's error code.
    const int wanted = on ? current | bit : current & ~bit;
    if (wanted == current) return 0;
    if (auto error = session.setCategory(session.category(), wanted)) {
        TLOG_ERROR("{} {}", failure, error->text);
        return error->code;
    }
    return 0;
}

int AudioHelperEx::mixWithOthers(bool mix) {
    return setOptionBit(AudioSession::kOptionMixWithOthers, mix, "[AH-EX]-> Failed to set mixWithOthers");
}

void AudioHelperEx::duck(bool duck) {
    setOptionBit(AudioSession::kOptionDuckOthers, duck, "[AH-EX]-> Failed to set ducking");
}

// --- Speaker ---

void AudioHelperEx::activateSpeaker(bool on) {
    // This form counts as a choice by the user and waits for the queue.
    if (on) config().setUseReceiver(false);
    activateSpeaker(on, true, false);
}

void AudioHelperEx::activateSpeaker(bool on, bool byUser) { activateSpeaker(on, byUser, false); }

void AudioHelperEx::activateSpeaker(bool on, bool byUser, bool async) {
    if (async)
        runner_.runAsync([this, on, byUser] { activateSpeakerOnQueue(on, byUser); });
    else
        runner_.runSync([this, on, byUser] { activateSpeakerOnQueue(on, byUser); });
}

void AudioHelperEx::activateSpeakerOnQueue(bool on, bool byUser) {
    TLOG_INFO("[AH-EX]-> ActivateSpeaker [acivate: {}] [byUser: {}]", yesNo(on), yesNo(byUser));
    if (!audioSessionIsActive_.load()) {
        TLOG_INFO("[AH-EX]-> ActivateSpeaker AudioSession is NOT active just return!!!!!");
        return;
    }
    // A plugged headset blocks automatic switching only; a choice by the user goes through.
    if (!byUser && isHeadsetPluggedIn()) {
        TLOG_INFO("[AH-EX]-> headset connected");
        return;
    }
    const auto override = on ? AudioSession::PortOverride::Speaker : AudioSession::PortOverride::None;
    if (auto error = AudioSession::shared().overrideOutputAudioPort(override)) {
        TLOG_ERROR("[AH-EX]-> activateSpeaker Failed to activate speaker: {} <-", error->text);
        return;
    }
    // Recorded only after the session accepted the override, so a failed switch changes neither
    // the flag nor the stored setting.
    speakerActive_ = on;
    if (byUser && config().getUseSpeaker() != on) config().setUseSpeaker(on);
}

// --- Ports ---

bool AudioHelperEx::isHeadsetPluggedIn() {
    bool plugged = false;
    runner_.runSync([&] {
        for (const AudioPort& output : AudioSession::shared().currentRoute().outputs)
            if (output.type == kit::audio::port::kHeadphones || output.type == kit::audio::port::kLineOut) plugged = true;
    });
    return plugged;
}

bool AudioHelperEx::isAllowedAudioConnectedOrAvailable() {
    bool allowed = false;
    runner_.runSync([&] {
        for (const AudioPort& output : AudioSession::shared().currentRoute().outputs)
            if (isAllowedAudio(output.type)) allowed = true;
        // A device can be connected without being the current output, for example a hands-free
        // Bluetooth headset while the speaker plays, so the available inputs are searched as well.
        if (!allowed) allowed = getAllowedAudioInput().has_value();
    });
    return allowed;
}

std::string AudioHelperEx::getOutputRoute() {
    std::string name;
    runner_.runSync([&] {
        const auto outputs = AudioSession::shared().currentRoute().outputs;
        // Only the first output counts; without outputs the name stays empty.
        if (!outputs.empty()) name = outputs.front().name;
    });
    return name;
}

bool AudioHelperEx::isAllowedAudio(const std::string& portType) {
    using namespace kit::audio::port;
    // A2DP is listed here but not in getAllowedAudioInput, because that Bluetooth profile carries
    // playback only.
    return portType == kBluetoothHFP || portType == kUSBAudio || portType == kCarAudio || portType == kBluetoothA2DP;
}

std::optional<AudioPort> AudioHelperEx::getAllowedAudioInput() const {
    using namespace kit::audio::port;
    for (const AudioPort& input : AudioSession::shared().availableInputs())
        if (input.type == kBluetoothHFP || input.type == kCarAudio || input.type == kUSBAudio) return input;
    return std::nullopt;
}

bool AudioHelperEx::micAvailable() const { return AudioSession::shared().isInputAvailable(); }

bool AudioHelperEx::inputGainAvailable() const { return AudioSession::shared().isInputAvailable(); }

// --- Interruptions and endpoints ---

void AudioHelperEx::audioSessionInterrupted(int type) {
    // Type 1 is the start of an interruption and 0 its end; other values are ignored.
    if (type == 1) {
        TLOG_INFO("[AH-EX]=> Playback was interrupted");
        suspendAudio();
    } else if (type == 0) {
        TLOG_INFO("[AH-EX]=> Playback end of interruption");
        restoreAudio();
    }
}

void AudioHelperEx::suspendAudio() {
    runner_.runAsync([this] {
        // restoreAudio does its work only if this flag is set, so it marks that there is something
        // to restore.
        playbackWasInterrupted_ = true;
        notifyAudioEndpointsAboutAudioInterruption();
        if (smartMode()) activateAudio(false);
        configureMixWithOthers();
    });
}

void AudioHelperEx::restoreAudio() {
    runner_.runAsync([this] {
        // The call state is refreshed even when nothing was interrupted, because
        // activateAudioFromTimer refuses to act while a call counts as active.
        CallObserver::instance().checkCallState();
        if (!playbackWasInterrupted_.load()) return;
        TLOG_INFO("[AH-EX]->restoreAudio activate audio session");
        // Cleared before the restore steps, so of several requests after one interruption only the
        // first repeats them.
        playbackWasInterrupted_ = false;
        if (!smartMode()) Tovik::getApp().startRemoteControlEvents(config().remoteControlEnabled());
        configureMixWithOthers();
        notifyAudioEndpointsAboutAudioInterruptionEnded();
        AudioHost::messageStateChanged();
        kit::ui::NotificationCenter::defaultCenter().post("playbackInterruptionEnded");
    });
}

void AudioHelperEx::touchAudio() {
    TLOG_INFO("[AH-EX]-> touchAudio Interrupted: {}", playbackWasInterrupted_.load() ? 1 : 0);
    restoreAudio();
    // Silence is played only while the client is in the foreground.
    if (!Tovik::getClient()->background()) SilencePlayer::create()->play();
}

std::shared_ptr<AudioHelperEx::EndpointRef> AudioHelperEx::registerAudioEndpoint(
    const std::shared_ptr<InterruptableAudioEndpoint>& endpoint) {
    // The holder is returned at once, while the list is updated later on the queue. Duplicates are
    // found by comparing holders, not endpoints.
    auto holder = EndpointRef::get(endpoint);
    runner_.runAsync([this, holder] {
        {
            std::lock_guard lock(mutex_);
            if (std::find(audioEndpoints_.begin(), audioEndpoints_.end(), holder) == audioEndpoints_.end())
                audioEndpoints_.push_back(holder);
        }
        // Runs outside the block above because it locks mutex_ itself.
        purgeReleasedAudioEndpoints();
    });
    return holder;
}

void AudioHelperEx::purgeReleasedAudioEndpoints() {
    runner_.runSync([this] {
        const double now = kit::Clock::nowSinceReferenceDate();
        std::lock_guard lock(mutex_);
        const auto released = [now](const std::shared_ptr<EndpointRef>& holder) {
            // A holder goes only when its endpoint no longer exists and its timestamp is older
            // than the purge age; a recently stamped one stays for a later registration to clear.
            return !holder->obj() && now - holder->timestamp() > kEndpointPurgeAgeSeconds;
        };
        const auto count = std::count_if(audioEndpoints_.begin(), audioEndpoints_.end(), released);
        if (count == 0) return;
        TLOG_INFO("[AH] Removing {} released endpoints of {} total", count, audioEndpoints_.size());
        std::erase_if(audioEndpoints_, released);
    });
}

void AudioHelperEx::notifyAudioEndpointsAboutAudioInterruption() {
    runner_.runAsync([this] {
        // Walks a copy of the list, so endpoints are called without mutex_ held and may register
        // others meanwhile. The pointer from obj() keeps each endpoint alive during its call.
        for (const auto& holder : audioEndpoints())
            if (auto endpoint = holder->obj()) endpoint->onAudioInterruption();
    });
}

void AudioHelperEx::notifyAudioEndpointsAboutAudioInterruptionEnded() {
    runner_.runAsync([this] {
        for (const auto& holder : audioEndpoints())
            if (auto endpoint = holder->obj()) endpoint->onAudioInterruptionEnded();
    });
}

std::vector<std::shared_ptr<AudioHelperEx::EndpointRef>> AudioHelperEx::audioEndpoints() {
    std::lock_guard lock(mutex_);
    return audioEndpoints_;
}

void AudioHelperEx::setMaxMicGain() {
    AudioSession& session = AudioSession::shared();
    if (!session.isInputGainSettable()) return;
    // Applies the gain from the settings rather than a fixed maximum; hardware without adjustable
    // gain was skipped above.
    if (auto error = session.setInputGain(config().getMicrophoneGain()))
        TLOG_ERROR("[AH-EX]-> Failed to set max mic gain {}", error->text);
}

}  // namespace tovik
