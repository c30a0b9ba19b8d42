// A channel's voice intro on the talk screen: played once, with the user busy while
// it plays and the time left in the title. Main thread; the player reports on the
// audio device's thread and only queues its news to the main queue.
#include "audio/AudioHelperEx.h"
#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/VoiceIntroEntry.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {

// Returns the intro's sound only while it is still due: the contact is a plain channel, not the
// user's own, and has an unplayed entry with sound in it. Both the talk button and
// playVoiceFileIfNeeded rely on this one test.
std::optional<std::vector<uint8_t>> TalkViewController::shouldPlayVoiceIntro() {
    const auto channel = std::dynamic_pointer_cast<Channel>(contact());
    if (!channel || channel->cType() != ContactTypeChannel || channel->isMine()) return std::nullopt;
    const auto entry = Tovik::getVoiceIntroPlayed(channel->name().value_or(""));
    if (!entry || entry->played()) return std::nullopt;
    auto message = entry->voiceMessage();
    if (!message || message->empty()) return std::nullopt;
    return message;
}

void TalkViewController::playVoiceFileIfNeeded() {
    const auto shown = contact();
    if (!shown || shown->cType() != ContactTypeChannel || !shown->isOnline()) return;
    auto intro = shouldPlayVoiceIntro();
    if (!intro) return;
    std::weak_ptr<TalkViewController> weakSelf = self();
    // The sound is moved into the block, so the delayed start does not need the entry again. If
    // the talk button starts the intro during the delay and it is still playing, playVoiceFile
    // ignores this second start.
    kit::DispatchQueue::main()->after(kIntroDelaySeconds, [weakSelf, data = std::move(*intro)] {
        if (auto screen = weakSelf.lock()) screen->playVoiceFile(data);
    });
}

void TalkViewController::playVoiceFile(const std::vector<uint8_t>& data) {
    if (data.empty() || isVoiceIntroPlaying_) return;
    isVoiceIntroPlaying_ = true;
    stopAvPlayer();
    std::string error;
    avPlayer_ = kit::audio::SoundPlayer::makeWithData(data, error);
    if (!avPlayer_) {
        TLOG_WARN("[TS] voice intro not playable: {}", error);
        // Without this reset, onPttPressed would go on answering with the hint and the user could
        // not talk.
        isVoiceIntroPlaying_ = false;
        return;
    }
    stopElapsedTime();
    const auto& hub = Tovik::getClient();
    // Has to be read before the busy status is set, or stopAvPlayer would later restore busy. The
    // stopAvPlayer call above has already put back a status saved by an earlier player.
    savedStatus_ = hub->getOnlineStatus();
    if (Tovik::smartAudioSession()) AudioHelperEx::instance().activateAudio(true);
    hub->setOnlineStatus(ContactStatusBusy);
    hub->updateStatus();
    showNotifyBusy(true, SystemHelper::localize("status_busy"));
    avPlayer_->setDelegate(std::static_pointer_cast<kit::audio::SoundPlayerDelegate>(self()));
    avPlayer_->setVolume(1.0f);
    avPlayer_->prepareToPlay();
    Tovik::avPlayerActivate();
    avPlaying_ = true;
    avPlayer_->play();
    std::weak_ptr<TalkViewController> weakSelf = self();
    // Queued rather than called directly, because stopAvPlayer above has queued a stop of the
    // title timer. The main queue keeps the order, so that stop runs first. A direct start would
    // be undone by it.
    kit::DispatchQueue::main()->async([weakSelf] {
        if (auto screen = weakSelf.lock()) screen->startAvPlayerTimeAnimationOnMainThread();
    });
}

void TalkViewController::startAvPlayerTimeAnimationOnMainThread() {
    std::lock_guard lock(timerAvPlayerSendingMutex_);
    if (timerAvPlayerSending_) {
        TLOG_INFO("[TS] Timer is still running");
        return;
    }
    onlineTimerAvPlayerStop_ = false;
    // Shows the time left at once, as the timer's first tick comes only after kTimeTickSeconds.
    showAvPlayerOnlineUsage();
    std::weak_ptr<TalkViewController> weakSelf = self();
    timerAvPlayerSending_ = kit::RunLoopTimer::schedule<TalkViewController>(
        kit::RunLoop::main(), kTimeTickSeconds, true, weakSelf,
        [](TalkViewController& screen) { screen.showAvPlayerOnlineUsage(); });
}

void TalkViewController::showAvPlayerOnlineUsage() {
    if (onlineTimerAvPlayerStop_ || !avPlayer_) {
        setTitleText("");
        return;
    }
    // The title counts down: 4.5 s into an intro of 12 s it shows the remaining 7.5 s.
    setTitleText(formatNSTimeInterval(avPlayer_->duration() - avPlayer_->currentTime(), 1));
}

void TalkViewController::stopAvPlayerTimeAnimationOnMainThread() {
    std::lock_guard lock(timerAvPlayerSendingMutex_);
    if (!timerAvPlayerSending_) return;
    // Set before the timer goes, so that a late call of showAvPlayerOnlineUsage clears the title
    // instead of writing a time.
    onlineTimerAvPlayerStop_ = true;
    timerAvPlayerSending_->invalidate();
    timerAvPlayerSending_ = nullptr;
    setTitleText("");
}

// Undoes playVoiceFile. It can be called with no player, in which case only the queued stop of the
// title timer has an effect.
void TalkViewController::stopAvPlayer() {
    std::weak_ptr<TalkViewController> weakSelf = self();
    kit::DispatchQueue::main()->async([weakSelf] {
        if (auto screen = weakSelf.lock()) screen->stopAvPlayerTimeAnimationOnMainThread();
    });
    if (!avPlayer_) return;
    // A sound that ran to its end no longer reports that it is playing, so avPlaying_ remembers
    // that the activation still has to be matched by one deactivation.
    if (avPlayer_->isPlaying() || avPlaying_) {
        avPlaying_ = false;
        Tovik::avPlayerDeactivate();
    }
    avPlayer_->stop();
    avPlayer_->setDelegate({});
    avPlayer_ = nullptr;
    isVoiceIntroPlaying_ = false;
    // Restores the status only if one was saved, and just once. A user who was busy before the
    // intro stays busy and keeps the notice.
    if (savedStatus_ != kNoSavedStatus) {
        const auto& hub = Tovik::getClient();
        hub->setOnlineStatus(savedStatus_);
        hub->updateStatus();
        showNotifyBusy(savedStatus_ == ContactStatusBusy, SystemHelper::localize("status_busy"));
        layout_->buttonPressToTalk->setImage(ThemeSettings::imageNamed("ts_talk_button_normal.png"),
                                             kit::ui::ControlState::Highlighted);
        savedStatus_ = kNoSavedStatus;
    }
}

void TalkViewController::soundPlayerDidFinishPlaying(kit::audio::SoundPlayer& player, bool) {
    std::weak_ptr<TalkViewController> weakSelf = self();
    // The address serves only for comparison and is not dereferenced, since the player may be gone
    // when the block runs. A report from a player that was stopped or replaced in the meantime no
    // longer matches and is dropped.
    const auto* finished = &player;
    kit::DispatchQueue::main()->async([weakSelf, finished] {
        auto screen = weakSelf.lock();
        if (!screen || screen->avPlayer_.get() != finished) return;
        // Heard to its end: never again for this channel.
        if (const auto shown = screen->contact()) {
            if (const auto entry = Tovik::getVoiceIntroPlayed(shown->name().value_or(""))) {
                Tovik::removeVoiceIntroPlayed(entry);
            }
        }
        screen->stopAvPlayer();
    });
}

// Unlike a finished intro, a failed one keeps its entry, so it is still due and the next press of
// the talk button tries it again.
void TalkViewController::soundPlayerDecodeErrorDidOccur(kit::audio::SoundPlayer& player, const std::string& error) {
    TLOG_WARN("[TS] voice intro decode error: {}", error);
    std::weak_ptr<TalkViewController> weakSelf = self();
    const auto* failed = &player;
    kit::DispatchQueue::main()->async([weakSelf, failed] {
        auto screen = weakSelf.lock();
        if (screen && screen->avPlayer_.get() == failed) screen->stopAvPlayer();
    });
}

}  // namespace tovik
