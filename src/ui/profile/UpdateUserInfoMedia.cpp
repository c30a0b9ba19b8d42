// The own profile's picture with its menu, the account's QR code in its place,
// and the voice greeting row: a new recording of at most a minute, replayed from
// the recorder, the stored greeting downloaded once and played, and its deletion.
#include <nlohmann/json.hpp>

#include "app/TovikAppDelegate.h"
#include "audio/PlayerRecorderHelper.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/UserProfile.h"
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/camera/QrCode.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/permissions/Permissions.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/Animation.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "ptt/WatchKitHelper.h"
#include "transport/NetworkInfoImpl.h"
#include "ui/common/ImagePickers.h"
#include "ui/profile/GreetingDownload.h"
#include "ui/profile/UpdateUserInfoViewController.h"

namespace tovik {

namespace {
// The menu opens three times as fast as it closes, so a tap gets its buttons almost at once.
constexpr double kMenuShowSeconds = 0.1;
constexpr double kMenuHideAnimationSeconds = 0.3;
// Both stored pictures are square. The thumbnail is scaled down from the finished 320 by 320
// picture, not cropped from the picked image again.
constexpr double kPictureSide = 320;
constexpr double kThumbnailSide = 90;
}  // namespace

// ---- Picture ----

void UpdateUserInfoViewController::setProfilePicture() {
    // The address comes from aProfile_, the stored profile, not from the edited copy. With an
    // empty address the placeholder is set directly and nothing is loaded.
    const auto placeholder = ThemeSettings::imageNamed("UserPlaceholderLarge.png");
    const std::string url = aProfile_->pictureUrl();
    if (url.empty()) {
        imageProfile_->image = placeholder;
    } else {
        kit::ui::ImageLoading::setImageWithURL(imageProfile_, url, placeholder);
    }
}

std::string UpdateUserInfoViewController::qrCodeText() const {
    const std::string host = text::split(text::split(Constants::webUrl(), "://").back(), "/").front();
    return "http://" + host + "/users/s?name=" +
           text::urlEncodeUsingEncoding(Tovik::getClient()->username()).value_or("");
}

// The encoder gets the picture's size and the menu's height along with the text. Without a code
// the stored picture is shown, so the view is not left as it was.
void UpdateUserInfoViewController::showQrCode() {
    const auto code = kit::QrCode::encodeAbove(qrCodeText(), imageProfile_->frame().size, fmViewMenu_.height());
    if (!code) {
        setProfilePicture();
        return;
    }
    // A picture still loading into this view would otherwise arrive later and replace the code.
    kit::ui::ImageLoading::cancel(*imageProfile_);
    imageProfile_->image = code;
}

// showingPicture_ says which of the two the view holds, and each press swaps them. Going back runs
// setProfilePicture again, because showQrCode cancelled any load that was under way.
void UpdateUserInfoViewController::onButtonQrCode() {
    if (showingPicture_) {
        showQrCode();
        showingPicture_ = false;
    } else {
        showingPicture_ = true;
        setProfilePicture();
    }
}

void UpdateUserInfoViewController::onButtonProfilePicture() {
    // The screen reader needs the menu's buttons where they are.
    if (kit::ScreenReader::isRunning()) return;
    // The pending timer is stopped first, or it could close a menu that this tap has just opened.
    // showMenu starts a new one once the menu is fully up.
    stopTimer(menuHideTimer_);
    showMenu(viewMenu_->hidden);
}

// Slides the bar in and out at its own lower edge by animating its height. A full bar at y 300 and
// 44 high collapses to y 344 with height 0, so its bottom stays at 344 throughout.
void UpdateUserInfoViewController::showMenu(bool show) {
    const auto menu = viewMenu_;
    const kit::Rect full = fmViewMenu_;
    const kit::Rect collapsed(full.x(), full.y() + full.height(), full.width(), 0);
    if (show) {
        // The bar must be visible and collapsed before the animation begins; otherwise it would
        // appear at full height at once instead of growing.
        menu->hidden = false;
        menu->setFrame(collapsed);
        // The end of the animation may come after the screen is gone, hence the weak pointer.
        // Starting the timer there leaves the opening time out of the seconds the menu stays up.
        const std::weak_ptr<UpdateUserInfoViewController> weak = self();
        kit::ui::Animation::animateWithDuration(kMenuShowSeconds, [menu, full] { menu->setFrame(full); },
                                                [weak](bool) {
            if (auto screen = weak.lock()) screen->startMenuHideTimer();
        });
        return;
    }
    kit::ui::Animation::animateWithDuration(kMenuHideAnimationSeconds, [menu, collapsed] { menu->setFrame(collapsed); },
                                            [menu, full](bool) {
        // Hidden first, then put back to its full frame, so the restored bar does not show. A
        // hidden menu thus rests at fmViewMenu_.
        menu->hidden = true;
        menu->setFrame(full);
    });
}

// A timer that is still running is left alone, not restarted, so the calls from viewDidAppear and
// showMenu cannot leave two timers behind. It fires once.
void UpdateUserInfoViewController::startMenuHideTimer() {
    if (menuHideTimer_ && menuHideTimer_->isValid()) return;
    const std::weak_ptr<UpdateUserInfoViewController> weak = self();
    menuHideTimer_ = kit::RunLoopTimer::schedule<UpdateUserInfoViewController>(
        kit::RunLoop::main(), kMenuHideSeconds, false, weak, [](UpdateUserInfoViewController& screen) {
            // The member is emptied before anything else, so a later startMenuHideTimer finds no
            // old timer. The screen reader is asked again here because it may have been switched
            // on after the timer was set.
            screen.menuHideTimer_.reset();
            if (!screen.viewMenu_->hidden && !kit::ScreenReader::isRunning()) screen.showMenu(false);
        });
}

void UpdateUserInfoViewController::stopMenuHideTimer() { stopTimer(menuHideTimer_); }

// Takes the member by reference, so the caller's own pointer is emptied along with the timer. An
// empty pointer is fine, which lets callers stop a timer without asking whether one runs.
void UpdateUserInfoViewController::stopTimer(std::shared_ptr<kit::RunLoopTimer>& timer) {
    if (timer) timer->invalidate();
    timer.reset();
}

// Translates a button's place into its meaning, since leaving out the camera button moves the
// others up by one. Index 1 is the library with a camera and removal without one. Cancel is index
// 3 with a camera, which is out of range, and index 2 without, which the second table maps to
// kChoiceNone.
UpdateUserInfoViewController::PictureChoice UpdateUserInfoViewController::pictureChoiceAt(int index, bool camera) {
    static constexpr PictureChoice withCamera[] = {kChoiceCamera, kChoiceLibrary, kChoiceRemove};
    static constexpr PictureChoice withoutCamera[] = {kChoiceLibrary, kChoiceRemove, kChoiceNone};
    if (index < 0 || index > 2) return kChoiceNone;
    return (camera ? withCamera : withoutCamera)[index];
}

void UpdateUserInfoViewController::onButtonCamera() {
    if (!Tovik::getClient()->signedIn()) return;
    actionSheet_ = std::make_shared<kit::ui::ActionSheet>();
    actionSheet_->delegate = std::static_pointer_cast<kit::ui::ActionSheetDelegate>(self());
    // The order in which the buttons are added must match the tables in pictureChoiceAt, and
    // hasCamera_ must decide both. A button added in between would shift the meaning of those
    // after it.
    if (hasCamera_) actionSheet_->addButtonWithTitle(SystemHelper::localize("menu_take_photo"));
    actionSheet_->addButtonWithTitle(SystemHelper::localize("menu_choose_existing"));
    actionSheet_->addButtonWithTitle(SystemHelper::localize("menu_remove_picture"));
    actionSheet_->cancelButtonIndex = actionSheet_->addButtonWithTitle(SystemHelper::localize("button_cancel"));
    actionSheet_->showInView(view());
    setRightBarButton();
}

// Answers from a sheet other than the current one are ignored. The member is cleared before the
// choice is carried out, and keep holds the sheet alive until the method returns, as the argument
// refers to that same object.
void UpdateUserInfoViewController::clickedButtonAtIndex(kit::ui::ActionSheet& sheet, int buttonIndex) {
    if (&sheet != actionSheet_.get()) return;
    const auto keep = actionSheet_;
    actionSheet_.reset();
    switch (pictureChoiceAt(buttonIndex, hasCamera_)) {
        case kChoiceCamera: startCameraPickerFromViewController(); break;
        case kChoiceLibrary: startLibraryPickerFromViewController(); break;
        case kChoiceRemove: removeProfilePicture(); break;
        case kChoiceNone: break;
    }
}

void UpdateUserInfoViewController::startCameraPickerFromViewController() {
    using Picker = kit::ui::ImagePickerController;
    using kit::Permissions;
    // A refusal given earlier is answered with an alert that offers the settings, and no picker is
    // tried.
    if (Permissions::status(Permissions::Kind::Camera) == Permissions::Status::Denied) {
        alertMessage(SystemHelper::localize("camera_permission_new"), true);
        return;
    }
    // The authorisation call is handed a callback bound to this same method. When it returns false
    // this run ends without a picker, so the method must be able to start again from the top.
    const auto openAgain = openAgainOnGrant(self(), &UpdateUserInfoViewController::startCameraPickerFromViewController);
    if (!SystemHelper::cameraAuthorized(openAgain)) return;
    const auto picker = makeImagePicker(Picker::SourceType::Camera, true, self());
    if (!picker) return;
    // Pickers show the platform's own bar look.
    UINavigationBarTovik::appearanceDefault();
    presentViewController(picker, true);
}

void UpdateUserInfoViewController::startLibraryPickerFromViewController() {
    using Picker = kit::ui::ImagePickerController;
    using kit::Permissions;
    const auto status = Permissions::status(Permissions::Kind::PhotoLibrary);
    if (status == Permissions::Status::Denied) {
        alertMessage(SystemHelper::localize("photos_permission_new"), true);
        return;
    }
    // Unlike a refusal, a restriction ends silently, without the alert that offers the settings.
    if (status == Permissions::Status::Restricted) return;
    const auto openAgain = openAgainOnGrant(self(), &UpdateUserInfoViewController::startLibraryPickerFromViewController);
    if (!SystemHelper::photoLibraryAuthorized(openAgain)) return;
    const auto picker = makeImagePicker(Picker::SourceType::PhotoLibrary, true, self());
    if (!picker) return;
    // Pickers show the platform's own bar look.
    UINavigationBarTovik::appearanceDefault();
    // The picker is presented from the navigation controller when there is one, and from this
    // screen otherwise.
    if (const auto stack = navigationController()) {
        stack->presentViewController(picker, true);
    } else {
        presentViewController(picker, true);
    }
}

void UpdateUserInfoViewController::didFinishPickingMedia(kit::ui::ImagePickerController& picker,
                                                         const kit::ui::PickedMedia& media) {
    // The version the user edited in the picker wins over the original; with neither, the current
    // picture stays.
    const auto image = media.editedImage ? media.editedImage : media.originalImage;
    if (image) useImage(*image);
    picker.dismissViewControllerAnimated(false);
    // Opening a picker switched the bars to the platform's look, so both ways out of it, a pick
    // and a cancel, must switch them back.
    UINavigationBarTovik::appearanceTovik();
}

void UpdateUserInfoViewController::imagePickerControllerDidCancel(kit::ui::ImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
    UINavigationBarTovik::appearanceTovik();
}

void UpdateUserInfoViewController::useImage(const kit::Image& image) {
    profileImage_ = SystemHelper::imageByScalingAndCroppingForSize({kPictureSide, kPictureSide}, image);
    if (!profileImage_) return;
    thumbnailImage_ = profileImage_->resized({kThumbnailSide, kThumbnailSide});
    // The stored picture may still be loading and would otherwise replace the new one when it
    // arrives.
    kit::ui::ImageLoading::cancel(*imageProfile_);
    imageProfile_->image = profileImage_;
    SystemHelper::saveImage("UserProfilePicture", *profileImage_);
    if (thumbnailImage_) SystemHelper::saveImage("UserProfileThumbnail", *thumbnailImage_);
    // The two flags exclude each other: the last decision wins, and removeProfilePicture sets them
    // the other way round. updateProfileData reads them to choose what to send.
    newProfileImage_ = true;
    removeProfileImage_ = false;
    setRightBarButton();
}

// Changes only this device and the screen for now. The removal reaches the server with the next
// save, through removeProfileImage_.
void UpdateUserInfoViewController::removeProfilePicture() {
    SystemHelper::removeImage("UserProfilePicture");
    SystemHelper::removeImage("UserProfileThumbnail");
    kit::ui::ImageLoading::cancel(*imageProfile_);
    imageProfile_->image = ThemeSettings::imageNamed("UserPlaceholderLarge.png");
    removeProfileImage_ = true;
    newProfileImage_ = false;
    profileImage_.reset();
    thumbnailImage_.reset();
    setRightBarButton();
}

void UpdateUserInfoViewController::notifyWatchOfNewPicture() {
    TovikAppDelegate::sharedInstance().notifyWatch(
        {{WatchKitHelper::wkAction(), WatchKitHelper::wkProfilePictureChanged()}, {"ts", kit::Clock::now()}});
}

// ---- Voice greeting ----

std::shared_ptr<kit::ui::TableViewCell> UpdateUserInfoViewController::voiceCell(kit::ui::TableView&) {
    // The cell is loaded anew on each call, so nothing survives in it between reloads. Recording,
    // loading and playing must all be redrawn here from the screen's fields.
    auto cell = kit::ui::NibRegistry::load<CustomTableViewCell>(CustomTableViewCell::kIdentifier);
    cell->hideImage();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->delegate = std::static_pointer_cast<CustomCellDelegate>(self());
    cell->labelLeft->text = SystemHelper::localize("label_voice_message");
    cell->labelRight->text.clear();
    cell->showRecorder();
    if (recorderStarted_) {
        cell->setRecording(true);
        cell->showRecordOnButton();
        // The cell shows the seconds left, not those used: with a limit of 60 and 12 seconds gone
        // it gets 48.
        cell->updateProgress(static_cast<float>(kMaxRecordSeconds - currentRecordProgress_));
    } else {
        cell->showRecordOffButton();
    }
    // Asks the edited copy, whose address answerVoiceDeletion empties, so a deleted greeting loses
    // its buttons with the next reload.
    const bool stored = !eProfile_->voiceUrl().empty();
    // A running download comes before the play state, so the row shows the loading text in place
    // of a play button until greetingDownloaded clears the pointer.
    if (greetingDownload_) {
        cell->showLoading(SystemHelper::localize("label_loading"));
    } else if (stored || playerRecorder_->hasVoiceData()) {
        cell->showDeleteButton();
        // Two players can be at work: recorderPlaying_ stands for the recorder replaying a new
        // recording, isPlaying_ for avPlayer_ with the stored greeting.
        if (recorderPlaying_ || isPlaying_) {
            cell->setPlaying(true);
            cell->showPauseButton();
            cell->updateProgress(static_cast<float>(playSecondsLeft()));
        } else {
            cell->showPlayButton();
        }
    } else {
        cell->hideDeleteButton();
        cell->hidePlayButton();
    }
    return cell;
}

// Gives null when the table has no such cell, which is why callers test the result. It must be
// asked for each time, because a reload puts a new cell in place.
std::shared_ptr<CustomTableViewCell> UpdateUserInfoViewController::getVoiceCell() const {
    return std::dynamic_pointer_cast<CustomTableViewCell>(tablePublic_->cellForRowAtIndexPath({0, kRowVoice}));
}

void UpdateUserInfoViewController::customTableViewCell(CustomTableViewCell&, int cellAction,
                                                       const std::shared_ptr<void>&) {
    switch (cellAction) {
        case CustomCellActionPlay:
            if (recorderPlaying_ || isPlaying_) {
                stopButtonPressed();
            } else {
                playButtonPressed();
            }
            break;
        case CustomCellActionRecord:
            if (playerRecorder_->isRecording()) {
                playerRecorder_->stopRecorder();
            } else {
                playerRecorder_->startRecorder();
                const std::weak_ptr<UpdateUserInfoViewController> weak = self();
                // The cell is looked up when the delay ends, not now, since a reload in between
                // would have replaced it. A screen that has gone simply gives no cell.
                kit::DispatchQueue::main()->after(kShowRecordingDelaySeconds, [weak] {
                    const auto screen = weak.lock();
                    const auto cell = screen ? screen->getVoiceCell() : nullptr;
                    if (!cell) return;
                    cell->updateProgress(static_cast<float>(kMaxRecordSeconds));
                    cell->hideLoading();
                    cell->showRecordOnButton();
                });
            }
            break;
        case CustomCellActionDelete: deleteVoice(); break;
        default: break;
    }
    setRightBarButton();
}

// Looks for sound in a fixed order: the recorder's data, the bytes already fetched, then the
// address. A download ends in greetingDownloaded, which starts the playing itself, so one press
// both fetches and plays.
void UpdateUserInfoViewController::playButtonPressed() {
    // A new recording is replayed from the recorder; the stored greeting is not
    // fetched while one is there.
    if (playerRecorder_->hasVoiceData()) {
        playerRecorder_->playRecordedAudio();
        return;
    }
    if (receivedMp3_) {
        playVoiceFile();
        return;
    }
    const std::string url = aProfile_->voiceUrl();
    // A second press during a download starts no second one.
    if (url.empty() || greetingDownload_) return;
    if (!NetworkInfoImpl::instance().isConnected()) {
        stopButtonPressed();
        return;
    }
    const std::weak_ptr<UpdateUserInfoViewController> weak = self();
    greetingDownload_ = GreetingDownload::start(url, [weak](std::optional<std::vector<uint8_t>> greeting) {
        if (auto screen = weak.lock()) screen->greetingDownloaded(std::move(greeting));
    });
    // A download that cannot even start takes the same path as one that fails later, so the user
    // gets the same alert.
    if (!greetingDownload_) {
        greetingDownloaded(std::nullopt);
        return;
    }
    // Must follow the assignment of greetingDownload_, which voiceCell reads to show the loading
    // text.
    tablePublic_->reloadData();
}

void UpdateUserInfoViewController::greetingDownloaded(std::optional<std::vector<uint8_t>> greeting) {
    // Dropped first on both paths: while it is set, voiceCell keeps showing the loading text and
    // playButtonPressed refuses to fetch.
    greetingDownload_.reset();
    if (!greeting) {
        resetVoiceCell();
        alertMessage(SystemHelper::localize("text_failed_to_locate_voice"));
        return;
    }
    // The bytes stay in memory, so later presses play them without another download.
    receivedMp3_ = std::move(greeting);
    playVoiceFile();
}

void UpdateUserInfoViewController::playVoiceFile() {
    if (!receivedMp3_) return;
    // Stops an earlier greeting before a new one starts. It must come before isPlaying_ is set
    // below, because it clears that flag.
    stopAvPlayer();
    std::string error;
    const std::weak_ptr<UpdateUserInfoViewController> weak = self();
    // The end of the greeting goes through the same two steps as a stop by hand, and does nothing
    // if the screen is gone.
    const auto ended = [weak] {
        const auto screen = weak.lock();
        if (!screen) return;
        screen->stopAvPlayer();
        screen->resetVoiceCell();
    };
    avPlayer_ = GreetingPlayer::start(*receivedMp3_, ended, error);
    if (!avPlayer_) {
        TLOG_WARN("UpdateUser: greeting not playable: {}", error);
        resetVoiceCell();
        return;
    }
    isPlaying_ = true;
    currentPlayProgress_ = 0;
    // An old timer left running would add a second tick each second, and the countdown would run
    // at double speed.
    stopTimer(playTimer_);
    playTimer_ = kit::RunLoopTimer::schedule<UpdateUserInfoViewController>(
        kit::RunLoop::main(), 1, true, weak, [](UpdateUserInfoViewController& owner) { owner.playTick(); });
    tablePublic_->reloadData();
}

// Ends the player and its flag only. The play timer and the row are left to the caller, usually by
// way of resetVoiceCell.
void UpdateUserInfoViewController::stopAvPlayer() {
    if (!avPlayer_) return;
    avPlayer_->stop();
    avPlayer_.reset();
    isPlaying_ = false;
}

void UpdateUserInfoViewController::stopButtonPressed() {
    if (!playerRecorder_) return;
    if (playerRecorder_->hasVoiceData()) {
        if (playerRecorder_->isRecording()) playerRecorder_->stopRecorder();
    } else {
        stopAvPlayer();
    }
    if (playerRecorder_->isPlaying()) playerRecorder_->stopPlayer();
    resetVoiceCell();
}

// Ends the playing state of both players at once, but stops neither of them; callers do that
// before. The table is tested because it does not exist until buildViews has run.
void UpdateUserInfoViewController::resetVoiceCell() {
    stopTimer(playTimer_);
    recorderPlaying_ = false;
    isPlaying_ = false;
    if (tablePublic_) tablePublic_->reloadData();
}

// Only asks; answerVoiceDeletion does the deleting. The alert handler recognises the question by
// comparing its text with these same two keys, so a changed key must be changed there too.
void UpdateUserInfoViewController::deleteVoice() {
    std::string message;
    if (playerRecorder_->hasVoiceData()) {
        message = SystemHelper::localize("label_delete_recording");
    } else if (!eProfile_->voiceUrl().empty()) {
        message = SystemHelper::localize("label_delete_voice");
    } else {
        return;
    }
    setConfirmAlert(kit::ui::AlertView::make(SystemHelper::localize("alert_confirmation"), message,
                                             std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()),
                                             SystemHelper::localize("button_no"),
                                             {SystemHelper::localize("button_yes")}));
}

void UpdateUserInfoViewController::answerVoiceDeletion(int buttonIndex) {
    // Index 0 is the no button and 1 is yes, so any other way of closing the alert deletes
    // nothing.
    if (buttonIndex != 1) return;
    if (playerRecorder_->hasVoiceData()) {
        playerRecorder_->resetVoiceData();
    } else if (!eProfile_->voiceUrl().empty()) {
        const auto& hub = Tovik::getClient();
        // The stored greeting is deleted at once, without waiting for a save. Emptying the address
        // in the edited copy lets the reload below drop the buttons without waiting for the
        // server's answer.
        hub->deleteProfileVoice(hub->username(), false);
        eProfile_->setVoiceUrl("");
    }
    setRightBarButton();
    tablePublic_->reloadData();
}

// ---- Recorder callbacks: handed to the main thread without waiting, since the
// main thread stops the recorder and the player on the threads these come on ----

void UpdateUserInfoViewController::onRecorderDidStart() {
    const std::weak_ptr<UpdateUserInfoViewController> weak = self();
    kit::DispatchQueue::main()->async([weak] {
        const auto screen = weak.lock();
        if (!screen) return;
        // These fields are set before the reload, since voiceCell reads them to draw the record
        // button and the seconds.
        screen->recorderStarted_ = true;
        screen->currentRecordProgress_ = 0;
        screen->stopTimer(screen->recordTimer_);
        screen->recordTimer_ = kit::RunLoopTimer::schedule<UpdateUserInfoViewController>(
            kit::RunLoop::main(), 1, true, weak, [](UpdateUserInfoViewController& owner) { owner.recordTick(); });
        screen->tablePublic_->reloadData();
    });
}

// Runs once a second. With a limit of 60, the sixtieth tick shows 0 and ends the recording; the
// timer is stopped first so that no further tick asks the recorder to stop again.
void UpdateUserInfoViewController::recordTick() {
    currentRecordProgress_ += 1;
    if (const auto cell = getVoiceCell())
        cell->updateProgress(static_cast<float>(kMaxRecordSeconds - currentRecordProgress_));
    if (currentRecordProgress_ >= kMaxRecordSeconds) {
        stopTimer(recordTimer_);
        playerRecorder_->stopRecorder();
    }
}

void UpdateUserInfoViewController::onRecorderDidStop() {
    const std::weak_ptr<UpdateUserInfoViewController> weak = self();
    kit::DispatchQueue::main()->async([weak] {
        const auto screen = weak.lock();
        if (!screen) return;
        TLOG_INFO("UpdateUser-Recorder: recorderDidStop");
        stopTimer(screen->recordTimer_);
        screen->recorderStarted_ = false;
        screen->tablePublic_->reloadData();
        // The finished recording counts as a change through hasVoiceData, so the save button may
        // now have to appear.
        screen->setRightBarButton();
    });
}

void UpdateUserInfoViewController::onPlayerDidStart() {
    const std::weak_ptr<UpdateUserInfoViewController> weak = self();
    kit::DispatchQueue::main()->async([weak] {
        const auto screen = weak.lock();
        if (!screen) return;
        screen->recorderPlaying_ = true;
        screen->currentPlayProgress_ = 0;
        screen->stopTimer(screen->playTimer_);
        screen->playTimer_ = kit::RunLoopTimer::schedule<UpdateUserInfoViewController>(
            kit::RunLoop::main(), 1, true, weak, [](UpdateUserInfoViewController& owner) { owner.playTick(); });
        screen->tablePublic_->reloadData();
    });
}

void UpdateUserInfoViewController::playTick() {
    currentPlayProgress_ += 1;
    if (const auto cell = getVoiceCell()) cell->updateProgress(static_cast<float>(playSecondsLeft()));
}

// The total comes from whichever player is at work. Ticks are whole seconds and may run past the
// end: a greeting of 7.4 seconds would stand at -0.6 after the eighth tick, which is held at 0.
double UpdateUserInfoViewController::playSecondsLeft() const {
    const double total = isPlaying_ && avPlayer_ ? avPlayer_->duration() : playerRecorder_->totalPlaybackTime();
    return std::max(0.0, total - currentPlayProgress_);
}

void UpdateUserInfoViewController::onPlayerDidStop() {
    const std::weak_ptr<UpdateUserInfoViewController> weak = self();
    kit::DispatchQueue::main()->async([weak] {
        if (auto screen = weak.lock()) screen->resetVoiceCell();
    });
}

}  // namespace tovik
