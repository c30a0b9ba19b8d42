/*
 * Loads an alert sound into a SoundPlayer, plays it and tells at most one waiting callback when it
 * is over. A play that can't start, the player's finish and error reports and the sanity timer all
 * lead to onPlaybackEnded, which stops the timer, notifies the waiter, rewinds the player and sees
 * to the audio session. Player, callback and timer belong to the alert's queue, so the delegate
 * methods hop there first. The volume has its own mutex, so reading or setting it doesn't wait for
 * the queue.
 */
#include "audio/AudioAlert.h"

#include "audio/AudioHelperEx.h"
#include "foundation/SystemHelper.h"
#include "hub/AudioHost.h"
#include "kit/bundle/Bundle.h"
#include "kit/log/Log.h"

namespace tovik {

std::shared_ptr<AudioAlert> AudioAlert::initWithType(std::int32_t type, std::string defaultSound) {
    std::shared_ptr<AudioAlert> alert(new AudioAlert(type, std::move(defaultSound)));
    // Must follow construction: initPlayerWithUrl passes weak_from_this() to the player, and that
    // is empty until a shared_ptr owns the alert.
    alert->resetToDefault();
    return alert;
}

AudioAlert::AudioAlert(std::int32_t type, std::string defaultSound)
    : QueueRunner(std::nullopt, "AudioAlert"), type_(type), defaultSound_(std::move(defaultSound)) {}

AudioAlert::~AudioAlert() {
    if (sanityTimer_) kit::Clock::cancel(*sanityTimer_);
    if (player_) player_->setDelegate({});
}

void AudioAlert::onQueue(std::function<void(AudioAlert&)> block) {
    // The weak capture lets the alert go while blocks are still queued; the lock keeps it alive
    // while a block runs.
    runAsync([weak = weak_from_this(), block = std::move(block)] {
        if (auto self = weak.lock()) block(*self);
    });
}

bool AudioAlert::initPlayerWithUrl(const std::optional<std::filesystem::path>& url) {
    if (!url) {
        TLOG_ERROR("[AudioAlert] initPlayerWithUrl: missing url");
        return false;
    }
    // The old player loses its delegate before it is replaced, so a late report from it can't end
    // a play of the new sound.
    if (player_) player_->setDelegate({});
    std::string error;
    player_ = kit::audio::SoundPlayer::make(*url, error);
    if (!player_) {
        TLOG_ERROR("[AudioAlert] initPlayerWithUrl: Error creating sound from url {} result: {}", url->string(), error);
        return false;
    }
    player_->setDelegate(weak_from_this());
    player_->prepareToPlay();
    return true;
}

void AudioAlert::resetToDefault() {
    runSync([&] {
        const auto resource = kit::Bundle::resourcePath(defaultSound_, "wav", kSoundsFolder);
        // Without the bundled file, the player and the custom state stay as they are.
        if (!resource) return;
        initPlayerWithUrl(*resource);
        isCustom_ = false;
        customSoundUrl_.reset();
    });
}

void AudioAlert::setCustomSound(const std::filesystem::path& url) {
    runSync([&] {
        if (initPlayerWithUrl(url)) {
            isCustom_ = true;
            customSoundUrl_ = url;
            TLOG_INFO("[AudioAlert] setCustomSound to {}", url.string());
            return;
        }
        resetToDefault();
        TLOG_ERROR("[AudioAlert] Error settoing setCustomSound to {}, revert to default", url.string());
    });
}

bool AudioAlert::isCustom() {
    bool custom = false;
    runSync([&] { custom = isCustom_; });
    return custom;
}

std::optional<std::filesystem::path> AudioAlert::customSoundUrl() {
    std::optional<std::filesystem::path> url;
    runSync([&] { url = customSoundUrl_; });
    return url;
}

std::shared_ptr<kit::audio::SoundPlayer> AudioAlert::player() {
    std::shared_ptr<kit::audio::SoundPlayer> current;
    runSync([&] { current = player_; });
    return current;
}

double AudioAlert::volume() {
    std::lock_guard lock(volumeMutex_);
    return volume_;
}

void AudioAlert::setVolume(double volume) {
    std::lock_guard lock(volumeMutex_);
    volume_ = volume;
}

void AudioAlert::playWithCallback(std::weak_ptr<AlerterCallback> callback) {
    onQueue([callback = std::move(callback)](AudioAlert& self) {
        // The waiter of an earlier play is told before callback_ is replaced below; otherwise it
        // would never hear that its sound was cut short.
        self.fireCallaback();
        if (self.player_) {
            if (self.player_->isPlaying()) self.player_->stop();
            self.player_->setCurrentTime(0);
            // The volume is read once per play, so a setVolume during a sound takes effect with
            // the next one.
            self.player_->setVolume(static_cast<float>(self.volume()));
        }
        self.callback_ = callback;
        self.ensureAudioSessionActive();
        if (self.player_ && self.player_->play()) {
            if (!self.callback_.expired()) self.startTimer();
            return;
        }
        // A missing player or a failed start takes the normal end path, so the waiter is still
        // called.
        self.onPlaybackEnded();
    });
}

void AudioAlert::fireCallaback() {
    if (auto waiter = callback_.lock()) {
        // Cleared before the call, so a second end report for the same play finds no waiter.
        callback_.reset();
        waiter->onAlertCompleted();
    }
}

void AudioAlert::startTimer() {
    stopTimer();
    sanityTimer_ = queue()->after(kSanitySeconds, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->onTimer();
    });
}

void AudioAlert::stopTimer() {
    if (sanityTimer_) kit::Clock::cancel(*sanityTimer_);
    sanityTimer_.reset();
}

void AudioAlert::onTimer() {
    // This timer has already fired; dropping its id leaves stopTimer nothing to cancel.
    sanityTimer_.reset();
    TLOG_ERROR("[AudioAlert] Didn't finish in 2 seconds, force end of alert");
    onPlaybackEnded();
}

void AudioAlert::soundPlayerDidFinishPlaying(kit::audio::SoundPlayer&, bool) {
    onQueue([](AudioAlert& self) { self.onPlaybackEnded(); });
}

void AudioAlert::soundPlayerDecodeErrorDidOccur(kit::audio::SoundPlayer&, const std::string& error) {
    TLOG_ERROR("[AudioAlert] audioPlayerDecodeErrorDidOccur: {} for {}", error,
               SystemHelper::titleForSoundType(type_).value_or(""));
    onQueue([](AudioAlert& self) { self.onPlaybackEnded(); });
}

void AudioAlert::onPlaybackEnded() {
    stopTimer();
    fireCallaback();
    if (player_) {
        if (player_->isPlaying()) player_->stop();
        player_->setCurrentTime(0);
        player_->prepareToPlay();
    }
    // deactivateAudio returns true once it has asked for the deferred deactivation. In the other
    // cases ensureAudioDeactivated decides, and it leaves a session marked active alone.
    if (!deactivateAudio(type_)) AudioHelperEx::instance().ensureAudioDeactivated();
}

void AudioAlert::ensureAudioSessionActive() {
    if (AudioHost::isSmartAudioSession() && !AudioHelperEx::instance().isAudioSessionActive())
        AudioHelperEx::instance().activateAudio(true);
}

bool AudioAlert::deactivateAudio(std::int32_t type) {
    if (!AudioHost::isSmartAudioSession()) return false;
    switch (type) {
        case AlertSoundAlert:
        case AlertSoundConnectionLost:
        case AlertSoundConnectionFound:
        case AlertSoundKicked:
        case AlertSoundImageMessage:
        case AlertSoundChannelAlert:
        case AlertSoundLocalNotification: AudioHelperEx::instance().activateAudio(false); return true;
        default: return false;
    }
}

}  // namespace tovik
