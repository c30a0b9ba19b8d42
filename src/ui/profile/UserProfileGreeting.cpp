// The voice greeting on a user's profile: downloaded into memory on the first play,
// replayed from there, with the seconds left counted down on its row.
#include "audio/AudioHelperEx.h"
#include "contacts/UserProfile.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "transport/NetworkInfoImpl.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

namespace {
std::shared_ptr<CustomTableViewCell> voiceCell(const UserProfileViewController& screen) {
    return std::dynamic_pointer_cast<CustomTableViewCell>(screen.cellForType(UserProfileRowVoice));
}
}  // namespace

void UserProfileViewController::customTableViewCell(CustomTableViewCell&, int cellAction,
                                                    const std::shared_ptr<void>&) {
    if (cellAction != CustomCellActionPlay) return;
    if (isPlaying) {
        stopButtonPressed();
    } else {
        playButtonPressed();
    }
}

void UserProfileViewController::playButtonPressed() {
    if (!receivedMp3.empty()) return playVoiceFile();
    if (greetingDownload) return;
    if (!NetworkInfoImpl::instance().isConnected()) return stopButtonPressed();
    const std::weak_ptr<UserProfileViewController> weak = self();
    // GreetingDownload takes only an answer of 200 to 299 as the greeting.
    greetingDownload = GreetingDownload::start(aProfile->voiceUrl(), [weak](std::optional<std::vector<uint8_t>> data) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->greetingDownload.reset();
        if (data && !data->empty()) {
            screen->receivedMp3 = std::move(*data);
            return screen->playVoiceFile();
        }
        screen->receivedMp3.clear();
        screen->playVoiceFile();
        screen->alertMessage(SystemHelper::localize("text_failed_to_locate_voice"));
    });
    if (greetingDownload) busyDownLoading();
}

void UserProfileViewController::busyDownLoading() {
    if (const auto cell = voiceCell(*this)) {
        cell->hidePlayer();
        cell->showLoading(SystemHelper::localize("label_loading"));
    }
}

void UserProfileViewController::playVoiceFile() {
    const auto cell = voiceCell(*this);
    if (cell) {
        cell->showPlayer();
        cell->hideLoading();
        cell->showPlayButton();
        cell->updateProgress(0);
    }
    if (receivedMp3.empty()) return;
    stopAvPlayer();
    std::string error;
    avPlayer = kit::audio::SoundPlayer::makeWithData(receivedMp3, error);
    if (!avPlayer) {
        TLOG_INFO("[UPVC] The greeting cannot be played: {}", error);
        return;
    }
    if (Tovik::smartAudioSession()) AudioHelperEx::instance().activateAudio(true);
    avPlayer->setDelegate(std::static_pointer_cast<kit::audio::SoundPlayerDelegate>(self()));
    avPlayer->setVolume(1.0f);
    avPlayer->prepareToPlay();
    isPlaying = true;
    avPlayer->play();
    if (avPlayTimer) avPlayTimer->invalidate();
    currentProgress = 0;
    if (cell) cell->showPauseButton();
    avPlayTimer = kit::RunLoopTimer::schedule<UserProfileViewController>(
        kit::RunLoop::main(), 1, true, self(), [](UserProfileViewController& screen) { screen.updateTimeLeft(); });
}

void UserProfileViewController::updateTimeLeft() {
    currentProgress += 1;
    if (const auto cell = voiceCell(*this); cell && avPlayer)
        cell->updateProgress(static_cast<float>(avPlayer->duration()) - currentProgress);
}

void UserProfileViewController::resetVoiceCell() {
    if (const auto cell = voiceCell(*this)) cell->showPlayButton();
    if (avPlayTimer) avPlayTimer->invalidate();
    avPlayTimer.reset();
    isPlaying = false;
}

void UserProfileViewController::stopButtonPressed() {
    stopAvPlayer();
    resetVoiceCell();
}

void UserProfileViewController::stopAvPlayer() {
    if (!avPlayer) return;
    avPlayer->stop();
    avPlayer->setDelegate({});
    avPlayer.reset();
    isPlaying = false;
    if (Tovik::smartAudioSession()) AudioHelperEx::instance().activateAudio(false);
}

void UserProfileViewController::alertMessage(const std::string& message) {
    if (currentAlertView) currentAlertView->dismissWithClickedButtonIndex(0, false);
    currentAlertView = kit::ui::AlertView::make(SystemHelper::localize("alert_information"), message, {},
                                                SystemHelper::localize("button_dismiss"), {});
    currentAlertView->show();
}

// The player reports on the audio thread: the end is handed to the main queue, and a
// report of a player already replaced or stopped is dropped there.
void UserProfileViewController::soundPlayerDidFinishPlaying(kit::audio::SoundPlayer& player, bool) {
    const std::weak_ptr<UserProfileViewController> weak = self();
    const std::weak_ptr<kit::audio::SoundPlayer> ended = player.shared_from_this();
    kit::DispatchQueue::main()->async([weak, ended] {
        auto screen = weak.lock();
        const auto finished = ended.lock();
        if (!screen || !finished || finished != screen->avPlayer) return;
        screen->avPlayer->setDelegate({});
        screen->avPlayer.reset();
        screen->resetVoiceCell();
        if (Tovik::smartAudioSession()) AudioHelperEx::instance().activateAudio(false);
    });
}

void UserProfileViewController::soundPlayerDecodeErrorDidOccur(kit::audio::SoundPlayer& player, const std::string&) {
    soundPlayerDidFinishPlaying(player, false);
}

}  // namespace tovik
