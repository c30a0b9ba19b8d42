// The voice greeting on a user's profile: downloaded into memory on the first play,
// replayed from there, with the seconds left counted down on its row.
#include "contacts/UserProfile.h"
#include "foundation/SystemHelper.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "transport/NetworkInfoImpl.h"
#include "ui/common/InformationAlert.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

namespace {
// Null when the profile has no voice row, when the table yields no cell for it, or when the cell
// is of another class, so callers test the result.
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
    // Bytes kept from an earlier download are played before the connection check, so a replay also
    // works offline.
    if (!receivedMp3.empty()) return playVoiceFile();
    // isPlaying is still false during a download, so a second tap arrives here again and is
    // dropped instead of starting another one.
    if (greetingDownload) return;
    if (!NetworkInfoImpl::instance().isConnected()) return stopButtonPressed();
    const std::weak_ptr<UserProfileViewController> weak = self();
    // GreetingDownload takes only an answer of 200 to 299 as the greeting.
    greetingDownload = GreetingDownload::start(aProfile->voiceUrl(), [weak](std::optional<std::vector<uint8_t>> data) {
        auto screen = weak.lock();
        if (!screen) return;
        // Cleared before the row is redrawn, so that a later tap is not taken for one made during
        // a download.
        screen->greetingDownload.reset();
        if (data && !data->empty()) {
            screen->receivedMp3 = std::move(*data);
            return screen->playVoiceFile();
        }
        // A failed download and an empty answer both end here. With no bytes, playVoiceFile
        // redraws the row and returns before it makes a player; the alert then follows.
        screen->receivedMp3.clear();
        screen->playVoiceFile();
        screen->alertMessage(SystemHelper::localize("text_failed_to_locate_voice"));
    });
    if (greetingDownload) busyDownLoading();
}

void UserProfileViewController::busyDownLoading() {
    if (const auto cell = voiceCell(*this)) cell->showGreetingDownload();
}

void UserProfileViewController::playVoiceFile() {
    const auto cell = voiceCell(*this);
    if (cell) {
        cell->showGreetingPlayer(false);
        cell->updateProgress(0);
    }
    if (receivedMp3.empty()) return;
    stopAvPlayer();
    std::string error;
    const std::weak_ptr<UserProfileViewController> weak = self();
    // Handed to the player as its end callback. It holds the screen weakly, drops the player and
    // lets resetVoiceCell stop the countdown.
    const auto ended = [weak] {
        const auto screen = weak.lock();
        if (!screen) return;
        screen->avPlayer.reset();
        screen->resetVoiceCell();
    };
    avPlayer = GreetingPlayer::start(receivedMp3, ended, error);
    if (!avPlayer) {
        TLOG_INFO("[UPVC] The greeting cannot be played: {}", error);
        return;
    }
    isPlaying = true;
    if (avPlayTimer) avPlayTimer->invalidate();
    // Counts the one-second ticks since the start: after three ticks it is 3, and the player is
    // asked what is left at second 3.
    currentProgress = 0;
    if (cell) cell->showGreetingPlayer(greetingSecondsLeft());
    avPlayTimer = kit::RunLoopTimer::schedule<UserProfileViewController>(
        kit::RunLoop::main(), 1, true, self(), [](UserProfileViewController& screen) { screen.updateTimeLeft(); });
}

void UserProfileViewController::updateTimeLeft() {
    currentProgress += 1;
    const auto left = greetingSecondsLeft();
    if (const auto cell = voiceCell(*this); cell && left) cell->updateProgress(*left);
}

std::optional<float> UserProfileViewController::greetingSecondsLeft() const {
    if (!isPlaying || !avPlayer) return std::nullopt;
    return avPlayer->secondsLeft(currentProgress);
}

// Resets the row, the timer and the flag but leaves the player alone, so callers drop the player
// first, as stopButtonPressed and the end callback do.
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
    avPlayer.reset();
    isPlaying = false;
}

void UserProfileViewController::alertMessage(const std::string& message) {
    if (currentAlertView) currentAlertView->dismissWithClickedButtonIndex(0, false);
    currentAlertView = makeInformationAlert(message, {}, false);
    currentAlertView->show();
}

}  // namespace tovik
