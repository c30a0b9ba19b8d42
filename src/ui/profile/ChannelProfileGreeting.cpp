// The channel's picture (taken, chosen, removed) and its voice greeting (recorded,
// played, downloaded, deleted) on the channel profile, with their timers.
#include "audio/PlayerRecorderHelper.h"
#include "contacts/Channel.h"
#include "contacts/ChannelProfile.h"
#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/permissions/Permissions.h"
#include "kit/runloop/RunLoop.h"
#include "kit/storage/DataFolders.h"
#include "kit/ui/NavigationController.h"
#include "media/Pixstash.h"
#include "transport/NetworkInfoImpl.h"
#include "ui/common/ImagePickers.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {

namespace {
// useImage saves under these two names and removeProfilePicture removes them, so both must go
// through the constants.
constexpr const char* kPictureFile = "ChannelProfilePicture";
constexpr const char* kThumbnailFile = "ChannelProfileThumbnail";
constexpr double kPictureSide = 320;
constexpr double kThumbnailSide = 90;
constexpr double kShowRecordingDelaySeconds = 0.5;
}  // namespace

// ---- The picture ------------------------------------------------------------------------------

void ChannelProfileViewController::cameraButtonPressed() {
    // The picture's choices and the library cover the page: the field being edited
    // lets the keyboard go, as a selection row does before its screen opens.
    hideKeyboard();
    setProfilePicture();
    actionSheet = std::make_shared<kit::ui::ActionSheet>();
    actionSheet->delegate = std::static_pointer_cast<kit::ui::ActionSheetDelegate>(self());
    // Without a camera this button is left out and the later ones move down by one;
    // clickedButtonAtIndex makes up for that, so a change in the order of buttons must be made in
    // both places.
    if (hasCamera) actionSheet->addButtonWithTitle(SystemHelper::localize("menu_take_photo"));
    actionSheet->addButtonWithTitle(SystemHelper::localize("menu_choose_existing"));
    actionSheet->addButtonWithTitle(SystemHelper::localize("menu_remove_picture"));
    actionSheet->cancelButtonIndex = actionSheet->addButtonWithTitle(SystemHelper::localize("button_cancel"));
    actionSheet->showInView(view());
}

void ChannelProfileViewController::clickedButtonAtIndex(kit::ui::ActionSheet&, int buttonIndex) {
    // Brings both layouts to the numbering with a camera. Without one, "choose existing" is button
    // 0 and becomes 1, "remove" is 1 and becomes 2, and cancel is 2 and becomes 3, which falls to
    // the default case.
    const int index = hasCamera ? buttonIndex : buttonIndex + 1;
    switch (index) {
        case 0: startCameraPicker(); break;
        case 1: startLibraryPicker(); break;
        case 2: removeProfilePicture(); break;
        default: break;
    }
    actionSheet.reset();
}

bool ChannelProfileViewController::startCameraPicker() {
    // An undetermined permission answers NO at once: the picker opens once granted.
    const bool allowed =
        SystemHelper::cameraAuthorized(openAgainOnGrant(self(), &ChannelProfileViewController::startCameraPicker));
    if (!allowed) {
        // The alert is for a refusal already given. While the permission is undetermined the
        // method just returns, because the callback passed above runs it again after a grant.
        if (kit::Permissions::status(kit::Permissions::Kind::Camera) == kit::Permissions::Status::Denied)
            alertMessage(SystemHelper::localize("camera_permission_new"), true);
        return false;
    }
    const auto picker = makeImagePicker(kit::ui::ImagePickerController::SourceType::Camera, true, self());
    // The result tells whether the camera is allowed, not whether a picker opened, so this is
    // still true.
    if (!picker) return true;
    pickingPicture = true;
    presentViewController(picker, true);
    return true;
}

void ChannelProfileViewController::startLibraryPicker() {
    // A known refusal is handled before the library's permission is asked for, so the user gets
    // the explanation and no callback is set up.
    if (kit::Permissions::status(kit::Permissions::Kind::PhotoLibrary) == kit::Permissions::Status::Denied) {
        alertMessage(SystemHelper::localize("photos_permission_new"), true);
        return;
    }
    const auto openAgain = openAgainOnGrant(self(), &ChannelProfileViewController::startLibraryPicker);
    if (!SystemHelper::photoLibraryAuthorized(openAgain)) return;
    const auto picker = makeImagePicker(kit::ui::ImagePickerController::SourceType::PhotoLibrary, true, self());
    const auto navigation = navigationController();
    if (!picker || !navigation) return;
    pickingPicture = true;
    navigation->presentViewController(picker, true);
}

void ChannelProfileViewController::didFinishPickingMedia(kit::ui::ImagePickerController& picker,
                                                         const kit::ui::PickedMedia& media) {
    // The user's own crop comes first; without one the original is cut to a square, since the page
    // keeps square pictures.
    const auto image =
        media.editedImage ? media.editedImage : kit::ui::ImagePickerController::squareOf(media.originalImage);
    // With no usable image the picker still closes and the current picture stays.
    if (image) useImage(image);
    picker.dismissViewControllerAnimated(false);
}

void ChannelProfileViewController::imagePickerControllerDidCancel(kit::ui::ImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

void ChannelProfileViewController::useImage(const std::shared_ptr<const kit::Image>& image) {
    profileImage = SystemHelper::imageByScalingAndCroppingForSize({kPictureSide, kPictureSide}, *image);
    if (!profileImage) return;
    // Made from the cropped picture and not from the source, so the thumbnail shows the same part
    // of the image.
    thumbnailImage = profileImage->resized({kThumbnailSide, kThumbnailSide});
    imageProfilePicture->image = profileImage;
    SystemHelper::saveImage(kPictureFile, *profileImage);
    if (thumbnailImage) SystemHelper::saveImage(kThumbnailFile, *thumbnailImage);
    newProfileImage = true;
    TLOG_INFO("[CPVC] Documents directory: {}", kit::storage::documentsFolder().string());
    // Comes after newProfileImage is set, so that the button is worked out from the new state.
    setRightButton();
}

void ChannelProfileViewController::removeProfilePicture() {
    SystemHelper::removeImage(kPictureFile);
    SystemHelper::removeImage(kThumbnailFile);
    imageProfilePicture->image = ThemeSettings::imageNamed("ChannelPlaceholderLarge.png");
    newProfileImage = false;
    profileImage.reset();
    thumbnailImage.reset();
    // The server is told in edit mode alone; in other modes the removal stays on the device.
    if (editMode == kModeEdit) Tovik::getClient()->deleteProfilePicture(aChannel()->name().value_or(""), true);
    // The cache is keyed by address and the profile keeps its addresses here, so without this the
    // removed picture could still be served from the cache.
    const auto& cache = Pixstash::sharedImageCache();
    cache->removeImageForKey(eProfile->pictureUrl());
    cache->removeImageForKey(eProfile->pictureThumbnailUrl());
    setRightButton();
}

// ---- The voice row's buttons ------------------------------------------------------------------

void ChannelProfileViewController::voiceCellButtons(CustomTableViewCell& cell) {
    // Picks the row's controls from the current state: nothing to play when signed out, the
    // recorder for someone who may edit, otherwise the download notice or the player. The handlers
    // below change the state first and then reload the table to have the row drawn from it.
    if (!Tovik::getClient()->signedIn()) {
        cell.hidePlayer();
        return;
    }
    if (isEditable()) {
        cell.showRecorder();
        if (recorderStarted) {
            cell.showRecordOnButton();
        } else {
            cell.showRecordOffButton();
        }
        // Either source is enough to play or delete: a greeting on the server or a recording not
        // yet sent.
        const bool shown = !eProfile->voiceUrl().empty() || (playerRecorder && playerRecorder->hasVoiceData());
        if (shown) {
            // With its image: a shown button without one is a blank that plays.
            cell.showPlayButton();
            cell.showDeleteButton();
        } else {
            cell.hidePlayButton();
            cell.hideDeleteButton();
        }
    } else if (greetingDownload) {
        // A row laid out again while the greeting downloads still says so.
        cell.showGreetingDownload();
    } else {
        cell.showGreetingPlayer(greetingSecondsLeft());
    }
}

std::optional<float> ChannelProfileViewController::greetingSecondsLeft() const {
    // No value means that no greeting is playing, which is different from 0 seconds left;
    // updateTimeLeft then leaves the row alone.
    if (!isPlaying || !avPlayer) return std::nullopt;
    return avPlayer->secondsLeft(currentPlayProgress);
}

void ChannelProfileViewController::customTableViewCell(CustomTableViewCell&, int cellAction,
                                                       const std::shared_ptr<void>&) {
    switch (cellAction) {
        case CustomCellActionPlay:
            // Two players can be at work. isPlaying covers the greeting in avPlayer, while a fresh
            // recording is played by the recorder without setting that flag, so it has to be asked
            // as well.
            if (isPlaying || (playerRecorder && playerRecorder->isPlaying())) {
                stopButtonPressed();
            } else {
                playButtonPressed();
            }
            break;
        case CustomCellActionRecord:
            if (playerRecorder->isRecording()) {
                playerRecorder->stopRecorder();
            } else {
                playerRecorder->startRecorder();
                // The delayed step holds the page weakly, so a page closed within the half second
                // is not kept alive and the step does nothing.
                const std::weak_ptr<ChannelProfileViewController> weak = self();
                kit::DispatchQueue::main()->after(kShowRecordingDelaySeconds, [weak] {
                    if (auto screen = weak.lock()) screen->showRecording();
                });
            }
            break;
        case CustomCellActionDelete: deleteVoice(); break;
        default: break;
    }
    // Runs after whichever action was taken, since recording and deleting can change what there is
    // to save.
    setRightButton();
}

// ---- Recording --------------------------------------------------------------------------------

void ChannelProfileViewController::showRecording() {
    // The voice row may have no cell at the moment; there is then nothing to update.
    const auto cell = cellForType(ChannelInfoRowVoice);
    if (!cell) return;
    // The row counts down, so it starts from the full recording time.
    cell->updateProgress(static_cast<float>(maxRecordTime));
    cell->showRecorder();
    cell->hideLoading();
    cell->showRecordOnButton();
}

void ChannelProfileViewController::recorderDidStart() {
    TLOG_INFO("[CPVC] UpdateUser-Recorder: onEncoderStart");
    if (const auto cell = cellForType(ChannelInfoRowVoice)) {
        cell->showRecordOnButton();
        cell->setRecording(true);
    }
    currentRecordProgress = 0;
    // Must be set before the reload below: voiceCellButtons reads it to choose between the
    // record-on and record-off buttons.
    recorderStarted = true;
    // A timer left from an earlier start would tick beside the new one and make the countdown run
    // twice as fast.
    if (recordTimer) recordTimer->invalidate();
    recordTimer = kit::RunLoopTimer::schedule<ChannelProfileViewController>(
        kit::RunLoop::main(), 1, true, self(),
        [](ChannelProfileViewController& screen) { screen.updateRecorderTimeLeft(); });
    tablePublicChannelInfo->reloadData();
}

void ChannelProfileViewController::updateRecorderTimeLeft() {
    // One tick is one second. With a maxRecordTime of 30, the first tick shows 29 and the
    // thirtieth shows 0 and ends the recording.
    currentRecordProgress += 1;
    if (const auto cell = cellForType(ChannelInfoRowVoice))
        cell->updateProgress(static_cast<float>(maxRecordTime) - currentRecordProgress);
    if (currentRecordProgress >= static_cast<float>(maxRecordTime)) {
        // The timer goes first, so no further tick can ask the recorder to stop again. The
        // recorder's report of the stop then leads to recorderDidStop, which finds no timer and
        // tidies up the row.
        stopRecoderTimer();
        playerRecorder->stopRecorder();
    }
}

void ChannelProfileViewController::stopRecoderTimer() {
    // May be called with no timer running. Invalidating ends the repeats; dropping the pointer
    // marks that there is none.
    if (recordTimer) recordTimer->invalidate();
    recordTimer.reset();
}

void ChannelProfileViewController::recorderDidStop() {
    TLOG_INFO("[CPVC] Recorder: onEncoderStop");
    // Cleared before the reload, so the row is drawn with the record-off button. Recorder errors
    // come through here too.
    recorderStarted = false;
    stopRecoderTimer();
    if (const auto cell = cellForType(ChannelInfoRowVoice)) cell->setRecording(false);
    tablePublicChannelInfo->reloadData();
    setRightButton();
}

// ---- Playing ----------------------------------------------------------------------------------

void ChannelProfileViewController::playButtonPressed() {
    // A fresh recording goes before the server's greeting, so the user hears what would replace
    // it.
    if (playerRecorder->hasVoiceData()) return playerRecorder->playRecordedAudio();
    // Bytes already downloaded are played without asking the network again. With no address there
    // is nothing to fetch either, and playVoiceFile then just resets the row.
    if (!receivedMp3.empty() || eProfile->voiceUrl().empty()) return playVoiceFile();
    // Offline, or with a download under way, a press puts the row back instead of starting another
    // download.
    if (!NetworkInfoImpl::instance().isConnected() || greetingDownload) return stopButtonPressed();
    const std::weak_ptr<ChannelProfileViewController> weak = self();
    // Receives the greeting's bytes, or no value when the download failed. It holds the page
    // weakly, so a result that comes after the page is gone is dropped.
    const auto heard = [weak](std::optional<std::vector<uint8_t>> greeting) {
        auto screen = weak.lock();
        if (!screen) return;
        // Dropped before playing, because a row laid out while greetingDownload is set shows the
        // download notice.
        screen->greetingDownload.reset();
        if (greeting) {
            screen->receivedMp3 = std::move(*greeting);
            return screen->playVoiceFile();
        }
        // With the bytes empty, playVoiceFile takes its early way out through resetVoiceCell,
        // which clears the download notice before the alert appears.
        screen->receivedMp3.clear();
        screen->playVoiceFile();
        screen->alertMessage(SystemHelper::localize("text_failed_to_locate_voice"));
    };
    greetingDownload = GreetingDownload::start(eProfile->voiceUrl(), heard);
    // The start can yield no download; the row must not then claim that one is running.
    if (greetingDownload) busyDownLoading();
}

void ChannelProfileViewController::busyDownLoading() {
    if (const auto cell = cellForType(ChannelInfoRowVoice)) cell->showGreetingDownload();
}

void ChannelProfileViewController::playVoiceFile() {
    const auto cell = cellForType(ChannelInfoRowVoice);
    if (cell) {
        cell->showGreetingPlayer(false);
        cell->updateProgress(0);
        cell->setPlaying(true);
    }
    // Takes back the playing state just shown on the row when there are no bytes.
    if (receivedMp3.empty()) return resetVoiceCell();
    // Stops an earlier greeting before the new one starts. It also clears isPlaying, so it has to
    // come before the flag is set below.
    stopAvPlayer();
    std::string error;
    const std::weak_ptr<ChannelProfileViewController> weak = self();
    const auto ended = [weak] {
        if (auto screen = weak.lock()) screen->resetVoiceCell();
    };
    avPlayer = GreetingPlayer::start(receivedMp3, ended, error);
    if (!avPlayer) {
        TLOG_INFO("[CPVC] The greeting cannot be played: {}", error);
        return;
    }
    // The flag and the zeroed progress must both be in place before greetingSecondsLeft is called
    // below: without the flag it returns no value, and with old progress it would start from the
    // wrong second.
    isPlaying = true;
    stopPlayerTimer();
    currentPlayProgress = 0;
    if (cell) cell->showGreetingPlayer(greetingSecondsLeft());
    avPlayTimer = kit::RunLoopTimer::schedule<ChannelProfileViewController>(
        kit::RunLoop::main(), 1, true, self(), [](ChannelProfileViewController& screen) { screen.updateTimeLeft(); });
}

void ChannelProfileViewController::updateTimeLeft() {
    currentPlayProgress += 1;
    const auto left = greetingSecondsLeft();
    if (const auto cell = cellForType(ChannelInfoRowVoice); cell && left) cell->updateProgress(*left);
}

void ChannelProfileViewController::updatePlayerTimeLeft() {
    currentPlayProgress += 1;
    // The recorder's player gives the length, so the time left is worked out here: a recording of
    // 12 seconds shows 9 after three ticks.
    if (const auto cell = cellForType(ChannelInfoRowVoice))
        cell->updateProgress(playerRecorder->totalPlaybackTime() - currentPlayProgress);
}

void ChannelProfileViewController::playerDidStart() {
    currentPlayProgress = 0;
    if (const auto cell = cellForType(ChannelInfoRowVoice)) {
        cell->showPauseButton();
        cell->updateProgress(playerRecorder->totalPlaybackTime());
    }
    // Both kinds of playback share avPlayTimer and currentPlayProgress, so a timer still running
    // for the other kind would advance the same counter.
    stopPlayerTimer();
    avPlayTimer = kit::RunLoopTimer::schedule<ChannelProfileViewController>(
        kit::RunLoop::main(), 1, true, self(),
        [](ChannelProfileViewController& screen) { screen.updatePlayerTimeLeft(); });
}

void ChannelProfileViewController::playerDidStop() {
    stopPlayerTimer();
    resetVoiceCell();
}

void ChannelProfileViewController::stopPlayerTimer() {
    if (avPlayTimer) avPlayTimer->invalidate();
    avPlayTimer.reset();
}

void ChannelProfileViewController::stopButtonPressed() {
    if (!playerRecorder) return;
    // The same order as in playButtonPressed: with a recording at hand the recorder is stopped,
    // otherwise the downloaded greeting.
    if (playerRecorder->hasVoiceData()) {
        playerRecorder->stopRecorder();
    } else {
        stopAvPlayer();
    }
    // The recorder's player is separate from avPlayer and is asked on its own, whichever branch
    // ran above.
    if (playerRecorder->isPlaying()) playerRecorder->stopPlayer();
    resetVoiceCell();
}

void ChannelProfileViewController::stopAvPlayer() {
    if (!avPlayer) return;
    avPlayer->stop();
    avPlayer.reset();
    isPlaying = false;
}

void ChannelProfileViewController::resetVoiceCell() {
    if (const auto cell = cellForType(ChannelInfoRowVoice)) {
        cell->showPlayButton();
        cell->setRecording(false);
        cell->setPlaying(false);
    }
    // Timer and flag are cleared even when the row has no cell, and before the reload, so that a
    // redrawn row no longer counts as playing.
    stopPlayerTimer();
    isPlaying = false;
    if (tablePublicChannelInfo) tablePublicChannelInfo->reloadData();
}

// ---- Deleting ---------------------------------------------------------------------------------

void ChannelProfileViewController::deleteVoice() {
    std::string question;
    // Asks about the recording first, in the order in which deleteVoiceConfirmed deletes, so the
    // question names what will go. Nothing is deleted here, and with neither a recording nor a
    // greeting no question is shown.
    if (playerRecorder->hasVoiceData()) {
        question = SystemHelper::localize("label_delete_recording");
    } else if (!eProfile->voiceUrl().empty()) {
        question = SystemHelper::localize("label_delete_voice");
    } else {
        return;
    }
    showAlert(kit::ui::AlertView::make(SystemHelper::localize("alert_confirmation"), question,
                                       std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()),
                                       SystemHelper::localize("button_no"), {SystemHelper::localize("button_yes")}));
}

void ChannelProfileViewController::deleteVoiceConfirmed() {
    // Deletes one thing at a time: dropping a recording leaves the server's greeting in place, and
    // a further delete then applies to that greeting.
    if (playerRecorder->hasVoiceData()) {
        playerRecorder->resetVoiceData();
    } else if (eProfile->voiceUrl().empty()) {
        if (const auto cell = cellForType(ChannelInfoRowVoice)) cell->hideDeleteButton();
    } else {
        Tovik::getClient()->deleteProfileVoice(aChannel()->name().value_or(""), true);
        // Without an address the reload below no longer offers the play and delete buttons.
        eProfile->setVoiceUrl("");
    }
    tablePublicChannelInfo->reloadData();
    setRightButton();
}

// ---- The recorder's and player's reports --------------------------------------------------------
// They come on the recorder's and player's own threads. Each is handed to the main
// queue without waiting: the main thread's stops wait for those threads, so waiting
// here could deadlock; the main queue keeps their order.

namespace {
// Runs a step of the page on the main thread, where the row and the timers are handled. The
// pointer is locked when the step's turn comes and not when it is queued, so a report that
// outlives the page is dropped.
void onMain(const std::weak_ptr<ChannelProfileViewController>& weak, void (ChannelProfileViewController::*step)()) {
    kit::DispatchQueue::main()->async([weak, step] {
        if (auto screen = weak.lock()) ((*screen).*step)();
    });
}
}  // namespace

void ChannelProfileViewController::onRecorderDidStart() {
    onMain(self(), &ChannelProfileViewController::recorderDidStart);
}
void ChannelProfileViewController::onRecorderDidStop() {
    onMain(self(), &ChannelProfileViewController::recorderDidStop);
}
void ChannelProfileViewController::onRecorderHasError() {
    // An error ends a recording just as a stop does, so the flag, timer and row are cleared in
    // both cases.
    onMain(self(), &ChannelProfileViewController::recorderDidStop);
}
void ChannelProfileViewController::onPlayerDidStart() { onMain(self(), &ChannelProfileViewController::playerDidStart); }
void ChannelProfileViewController::onPlayerDidStop() { onMain(self(), &ChannelProfileViewController::playerDidStop); }
// A failed playback takes the same way as a finished one, which stops the timer and brings back
// the play button.
void ChannelProfileViewController::onPlayerHasError() { onMain(self(), &ChannelProfileViewController::playerDidStop); }

}  // namespace tovik
