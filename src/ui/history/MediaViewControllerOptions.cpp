// What the picture viewer lets the user do to the shown picture (the options panel
// and sheet: rate, delete, save, report) and how its camera button sends a new one.
#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "history/HistoryItemMedia.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Image.h"
#include "kit/log/Log.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/ui/Animation.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/UrlOpener.h"
#include "ui/common/ImagePickers.h"
#include "ui/history/MediaViewController.h"

namespace tovik {

namespace {

constexpr const char* kSettingsUrl = "app-settings:";
// The empty strip under the panel's rows, which stays under the overlay's edge.
constexpr double kPanelTuck = 21;

// Looks the contact up by name in the contact list and answers the list's own channel, so votes
// and the online state come from that object and not from contact_. The result is nullptr without
// a contact or a contact list, so callers test it before use.
std::shared_ptr<Channel> listedChannel(const std::shared_ptr<Contact>& contact) {
    const auto contacts = Tovik::getContactList();
    return contacts && contact ? contacts->getChannel(contact->name().value_or("")) : nullptr;
}

// A missing contact also answers false, so !isUser(contact) alone does not prove a channel:
// choiceRows and onButtonOptions test contact_ for null beside it.
bool isUser(const std::shared_ptr<Contact>& contact) { return contact && contact->cType() == ContactTypeUser; }

}  // namespace

// The lock is held across both steps so that the index and the list it points into belong
// together; getCurrentPage can take the same lock again because it is re-entrant. Answers nullptr
// when the page lies outside the list or its row holds no media item, and the save and delete
// paths then do nothing.
std::shared_ptr<HistoryItemMedia> MediaViewController::currentEntry() {
    std::lock_guard lock(mediaLock_);
    const int page = getCurrentPage();
    return inList(page) ? std::dynamic_pointer_cast<HistoryItemMedia>(media_[page]->hi) : nullptr;
}

// ---- The options panel ------------------------------------------------------------------------

std::vector<ModeratorToolsSelectionEntry> MediaViewController::choiceRows() {
    // Delete and save are offered whatever the entry is. Rate comes first, and needs a listed
    // channel that is online and an entry with a non-empty vid; report needs a non-user contact
    // and an entry whose direction is not 0. With a user contact the panel therefore has just two
    // rows.
    std::vector<ModeratorToolsSelectionEntry> rows;
    const auto entry = currentEntry();
    const bool channelContact = contact_ && !isUser(contact_);
    const auto channel = listedChannel(contact_);
    const auto vid = entry ? entry->vid() : std::nullopt;
    if (entry && vid && !vid->empty() && channelContact && channel && channel->isOnline()) {
        const auto author = entry->author();
        ModeratorToolsSelectionEntry rate(
            SystemHelper::localize("rate_contact", "%contact%", author ? author->getDisplayName() : std::string()),
            SystemHelper::localize("votes_left", "%count%", std::to_string(channel->votesLeft())), "rate_lt.png", "",
            kRowRate);
        // The panel's vote cell votes for the id its row carries.
        rate.setVid(*vid);
        if (author) rate.setContactName(author->name());
        rows.push_back(std::move(rate));
    }
    rows.emplace_back(SystemHelper::localize("menu_delete_image"), SystemHelper::localize("detail_delete_image"),
                      "delete_file_lt.png", "", kRowDelete);
    rows.emplace_back(SystemHelper::localize("menu_save_image"), SystemHelper::localize("detail_save_image"),
                      "save_file_lt.png", "", kRowSave);
    if (channelContact && entry && entry->direction() != 0 && !Version::isMesh())
        rows.emplace_back(SystemHelper::localize("menu_report_image"), SystemHelper::localize("detail_report_image"),
                          "flag_file_lt.png", "", kRowReport);
    return rows;
}

// Works as a toggle when hide is false: a raised panel goes down whatever the argument says, and a
// lowered one rises unless hide is true. Callers that merely want it gone pass true, which does
// nothing when it is already down.
void MediaViewController::showHideChoice(bool hide) {
    // The flag is held from here to the end of the animation, so a call made while the panel
    // slides is dropped, not queued. Each way out has to clear it, or the panel would never move
    // again.
    if (choiceMenuBusy_) return;
    choiceMenuBusy_ = true;
    const kit::Rect overlay = viewTransparent->frame();
    const double overlayBottom = overlay.height();
    auto panel = viewChoiceSelection->frame();
    // Whether the panel is up is read from the views, not from a flag: it must sit in the overlay
    // with its top above the overlay's bottom edge.
    const bool shown = viewChoiceSelection->superview() == viewTransparent && panel.y() < overlayBottom;
    // Makes the panel as high as its rows and the strip under them, and answers the
    // top at which its rows all lie above the overlay's edge.
    const auto fitRowsAndTop = [this] {
        // With rows 132 high in an overlay of 500, the panel becomes 153 high and the top is 500 -
        // (153 - 21) = 368: the rows end exactly at the overlay's edge and the strip of 21 hangs
        // below it. Only the height is changed here; moving the panel is left to the caller.
        auto frame = viewChoiceSelection->frame();
        frame.size.height = viewChoiceSelection->tableSelections()->contentSize.height + kPanelTuck;
        viewChoiceSelection->setFrame(frame);
        return viewTransparent->frame().height() - (frame.height() - kPanelTuck);
    };
    double top = 0;
    if (shown) {
        top = overlayBottom;
        // The overlay stops taking touches and loses its dimming as the slide starts, while the
        // panel itself is detached in the completion, once it has left the screen.
        viewTransparent->userInteractionEnabled = false;
        viewTransparent->backgroundColor = kit::Color::clearColor();
        removeSingleTap();
    } else if (hide) {
        // No animation follows on this path, so the flag is released here.
        choiceMenuBusy_ = false;
        return;
    } else {
        viewChoiceSelection->setSelection(-1);
        const auto rows = choiceRows();
        viewChoiceSelection->setArrayRows(rows);
        viewChoiceSelection->setHideDisclosure(true);
        viewChoiceSelection->setAChannel(listedChannel(contact_));
        // The panel starts just below the visible part of the overlay, so the animation has a
        // hidden position to rise from.
        panel.origin.y = overlayBottom;
        viewChoiceSelection->setFrame(panel);
        viewTransparent->addSubview(viewChoiceSelection);
        viewChoiceSelection->viewDidAppear();
        viewChoiceSelection->setVisible(true);
        // Has to come after setArrayRows and the attaching above, because the height is taken from
        // the table's content size.
        top = fitRowsAndTop();
        viewChoiceSelection->clipsToBounds = true;
        viewTransparent->clipsToBounds = true;
        viewTransparent->userInteractionEnabled = true;
        viewTransparent->backgroundColor = kit::Color::white(0, 0.4);
        addSingleTap();
    }
    std::weak_ptr<MediaViewController> weak = self();
    kit::ui::Animation::animateWithDuration(
        kPanelSeconds, 0, kit::ui::Animation::CurveLinear,
        [this, top] {
            auto frame = viewChoiceSelection->frame();
            frame.origin.y = top;
            viewChoiceSelection->setFrame(frame);
        },
        [weak, shown, fitRowsAndTop](bool) {
            const auto viewer = weak.lock();
            if (!viewer) return;
            // The value captured before the slide decides which ending applies; testing the frame
            // again here would see the panel already moved.
            if (shown) {
                viewer->viewChoiceSelection->viewWillDisappear();
                viewer->viewChoiceSelection->removeFromSuperview();
                viewer->viewChoiceSelection->setVisible(false);
                viewer->choiceMenuBusy_ = false;
                viewer->myScrollView->scrollEnabled = true;
                return;
            }
            // Paging stays off while the panel is up, since its rows were built for the picture
            // shown when it opened. The closing branch turns it on again.
            viewer->myScrollView->scrollEnabled = false;
            // Placed again once risen: the table may have grown meanwhile.
            const double risen = fitRowsAndTop();
            auto frame = viewer->viewChoiceSelection->frame();
            frame.origin.y = risen;
            viewer->viewChoiceSelection->setFrame(frame);
            viewer->choiceMenuBusy_ = false;
        });
}

void MediaViewController::addSingleTap() {
    // At most one recognizer exists at a time; removeSingleTap clears the pointer so that the next
    // opening can install a fresh one.
    if (singleTap_) return;
    singleTap_ = std::make_shared<kit::ui::TapGestureRecognizer>();
    singleTap_->delegate = std::static_pointer_cast<kit::ui::GestureRecognizerDelegate>(self());
    std::weak_ptr<MediaViewController> weak = self();
    // The viewer owns the recognizer, so the handler holds the viewer weakly; a strong pointer
    // would keep both alive in a cycle.
    singleTap_->addTarget([weak](kit::ui::GestureRecognizer&) {
        const auto viewer = weak.lock();
        if (viewer && !viewer->viewChoiceSelection->hidden) viewer->showHideChoice(true);
    });
    // The recognizer covers the whole view, and shouldReceiveTouch narrows down which touches
    // reach it.
    view_->addGestureRecognizer(singleTap_);
}

void MediaViewController::removeSingleTap() {
    if (!singleTap_) return;
    view_->removeGestureRecognizer(singleTap_);
    singleTap_->delegate.reset();
    singleTap_.reset();
}

bool MediaViewController::shouldReceiveTouch(kit::ui::GestureRecognizer&, const kit::ui::Touch& touch) {
    const auto hit = touch.view.lock();
    if (!hit) return false;
    // A touch on the panel's rows is the panel's.
    if (hit->isDescendantOfView(viewChoiceSelection.get())) return false;
    if (hit->isDescendantOfView(viewTransparent.get()) || hit->isDescendantOfView(viewNavigation.get())) return true;
    std::lock_guard lock(mediaLock_);
    const int page = getCurrentPage();
    const auto shown = inList(page) ? pageAt(page) : nullptr;
    // The slot may be empty even for a page in the list, and viewDetails is read only once the
    // page's view is loaded.
    return shown && shown->isViewLoaded() && hit->isDescendantOfView(shown->viewDetails.get());
}

void MediaViewController::moderatorToolSelectionView(ModeratorToolSelectionView&,
                                                     const ModeratorToolsSelectionEntry& selected) {
    switch (selected.type()) {
        case kRowReport: onButtonReport(); break;
        case kRowSave: onButtonSave(); break;
        case kRowDelete: onButtonDelete(); break;
        // A rate row ends up here: its vote is handled by the panel's own cell, so choosing the
        // row merely closes the panel.
        default: break;
    }
    showHideChoice(true);
}

// ---- Save, delete, report ------------------------------------------------------------------------

void MediaViewController::onButtonSave() {
    if (!currentEntry()) return;
    // While the user has not answered, the save waits for the answer.
    const bool allowed = SystemHelper::photoLibraryAuthorized(openAgainOnGrant(self(), &MediaViewController::saveImage));
    if (allowed) {
        saveImage();
        return;
    }
    // The system's question is still open, so no alert is shown; those below are for a refusal
    // already given.
    if (kit::Permissions::status(kit::Permissions::Kind::PhotoLibrary) == kit::Permissions::Status::NotDetermined)
        return;
    if (Tovik::iOsMajorVersion() < 8) {
        alertMessage(SystemHelper::localize("photos_permission"));
    } else {
        alertMessage(SystemHelper::localize("photos_permission_new"), true);
    }
}

void MediaViewController::saveImage() {
    // The entry is looked up again instead of being passed in, because this may run later, once
    // the user has granted access. The full image is preferred, then the thumbnail; with neither,
    // it returns before the indicator is shown.
    const auto entry = currentEntry();
    if (!entry) return;
    auto image = entry->getImage();
    if (!image) {
        TLOG_INFO("[MVC] onButonSave, image not available, checking for thumbnail");
        image = entry->getThumbnailImage();
    }
    if (!image) return;
    setBusy();
    std::weak_ptr<MediaViewController> weak = self();
    kit::PhotoLibrary::saveImage(image, [weak](const std::string& error) {
        const auto viewer = weak.lock();
        if (!viewer) return;
        if (error.empty()) {
            viewer->setIdleOnceSeen();
            return;
        }
        // A failure takes the indicator down at once, without the minimum showing time, so that
        // the error is not held back.
        viewer->setIdle();
        kit::ui::AlertView::make(SystemHelper::localize("alert_error"), error, {},
                                 SystemHelper::localize("button_ok"), {})
            ->show();
    });
}

void MediaViewController::setBusy() {
    // A second call while busy keeps the first start time, so the minimum showing time is not
    // prolonged.
    if (busy_) return;
    busy_ = true;
    busySince_ = kit::Clock::monotonic();
    TovikAppDelegate::sharedInstance().showBusyHud(true, SystemHelper::localize("image_saving"));
}

void MediaViewController::setIdleOnceSeen() {
    // A save that ends 0.3 s after setBusy leaves 1.2 - 0.3 = 0.9 s to wait; one that took 1.5 s
    // gives a negative rest and the indicator goes at once.
    const double left = kSavingShownSeconds - (kit::Clock::monotonic() - busySince_);
    if (left <= 0) {
        setIdle();
        return;
    }
    // Held until then, so that a viewer closed meanwhile still takes its indicator away.
    kit::DispatchQueue::main()->after(left, [viewer = self()] { viewer->setIdle(); });
}

void MediaViewController::setIdle() {
    // Calling this when nothing is shown has no effect, so it never hides an indicator this viewer
    // did not put up.
    if (!busy_) return;
    TovikAppDelegate::sharedInstance().showBusyHud(false, "");
    busy_ = false;
}

// Reporting also deletes: the picture is reported first, then removed from the history like a
// plain delete. getHistory then gathers the page list again so that the removed entry does not
// keep its page.
void MediaViewController::deleteCurrent(bool report) {
    const auto entry = currentEntry();
    if (!entry) return;
    const auto hub = Tovik::getClient();
    if (report) hub->reportChannelImage(entry->imageMessage());
    if (const auto history = hub->getHistory()) history->deleteMessage(entry);
    getHistory();
}

void MediaViewController::onButtonDelete() { deleteCurrent(false); }

void MediaViewController::onButtonReport() { deleteCurrent(true); }

void MediaViewController::onButtonOptions() {
    if (!Tovik::getClient()->signedIn()) return;
    // Paging is off while the sheet is open, so the picture acted on is the one it was opened for;
    // clickedButtonAtIndex turns it on again for every button, cancel included.
    myScrollView->scrollEnabled = false;
    actionSheet_ = std::make_shared<kit::ui::ActionSheet>();
    actionSheet_->delegate = std::static_pointer_cast<kit::ui::ActionSheetDelegate>(self());
    actionSheet_->addButtonWithTitle(SystemHelper::localize("menu_save_image"));
    actionSheet_->addButtonWithTitle(SystemHelper::localize("menu_delete_image"));
    const auto entry = currentEntry();
    if (contact_ && !isUser(contact_) && entry && entry->direction() != 0 && !Version::isMesh())
        actionSheet_->addButtonWithTitle(SystemHelper::localize("menu_report_image"));
    // The cancel index depends on the rows before it: save is 0, delete 1, and cancel is 2, or 3
    // when report has taken 2.
    actionSheet_->cancelButtonIndex = actionSheet_->addButtonWithTitle(SystemHelper::localize("button_cancel"));
    actionSheet_->actionSheetStyle = 2;
    actionSheet_->showInView(view_);
}

void MediaViewController::clickedButtonAtIndex(kit::ui::ActionSheet& sheet, int buttonIndex) {
    if (buttonIndex == 0) {
        onButtonSave();
    } else if (buttonIndex == 1) {
        // Index 2 is ambiguous, being report in the longer sheet and cancel in the shorter one,
        // hence the comparison with cancelButtonIndex below.
        onButtonDelete();
    } else if (buttonIndex == 2 && sheet.cancelButtonIndex != 2) {
        onButtonReport();
    }
    myScrollView->scrollEnabled = true;
}

// ---- Alerts ------------------------------------------------------------------------------------------

void MediaViewController::alertMessage(const std::string& text, bool settings) {
    // The earlier alert is cut off from this viewer before being replaced, so its buttons no
    // longer call back here.
    if (currentAlertView_) currentAlertView_->delegate.reset();
    currentAlertView_ =
        makeInformationAlert(text, std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()), settings);
    currentAlertView_->show();
}

void MediaViewController::clickedButtonAtIndex(kit::ui::AlertView& alert, int buttonIndex) {
    // The tag tells the alert that offers the settings from a plain one, so button 1 opens the
    // settings for that kind alone.
    if (buttonIndex == 1 && alert.tag == kSettingsAlertTag && Tovik::iOsMajorVersion() >= 8)
        kit::ui::UrlOpener::openURL(kSettingsUrl);
}

// ---- The camera ------------------------------------------------------------------------------------------

void MediaViewController::onButtonCamera() {
    const auto hub = Tovik::getClient();
    if (hub->background()) {
        TLOG_ERROR("[MVC] onButtonCamera, exit in background");
        return;
    }
    showHideChoice(true);
    if (!contact_) return;
    const std::string name = contact_->displayName();
    if (isUser(contact_)) {
        // For a user only the image support level counts here, not whether the user is online.
        // Values other than 0, 1 and 2 do nothing.
        switch (contact_->imageSupport()) {
            case 2: cameraPressed(); break;
            case 1: alertMessage(SystemHelper::localize("image_sharing_disabled", "%name%", name)); break;
            case 0: alertMessage(SystemHelper::localize("image_sharing_not_supported", "%name%", name)); break;
            default: break;
        }
        return;
    }
    const bool signedIn = hub->signedIn();
    const bool offlineHistory = !signedIn && hub->isHistoryAvailable();
    // An offline channel passes only when this side is signed out with a history available. Signed
    // in, an offline channel ends here without an alert.
    if (!contact_->isOnline() && !offlineHistory) return;
    const auto channel = std::dynamic_pointer_cast<Channel>(contact_);
    const bool takesPictures = channel ? channel->supportsImages() : contact_->imageSupport() == 2;
    if (!takesPictures) {
        alertMessage(SystemHelper::localize("channel_image_sharing_not_supported", "%name%", name));
        return;
    }
    // Signed out, the roles are those the contact list last held for the channel, so
    // that a picture queued offline goes only where it would be allowed online.
    if (!channel) {
        cameraPressed();
        return;
    }
    // The kurat and broadcast tests come before the image type, so a channel that allows images
    // still refuses someone who is not trusted or cannot moderate there.
    if (channel->isKurat() && !channel->amITrusted()) {
        alertMessage(SystemHelper::localize("kuratmode_image_untrusted"));
        return;
    }
    if (channel->isBroadcast() && !channel->canModerate()) {
        alertMessage(SystemHelper::localize("image_warn_broadcast"));
        return;
    }
    if (!text::equalsIgnoreCase(channel->imageMessageType(), "admin")) {
        if (channel->allowImages()) {
            cameraPressed();
        } else {
            alertMessage(SystemHelper::localize("channel_image_sharing_disabled", "%channelname%", name));
        }
        return;
    }
    // With the type "admin", allowImages is not consulted: being a moderator or the owner decides.
    if (channel->isUserModerator(hub->username()) || channel->isMine()) {
        cameraPressed();
    } else {
        alertMessage(SystemHelper::localize("image_sharing_admin_only", "%channelname%", name));
    }
}

void MediaViewController::cameraPressed() {
    const auto hub = Tovik::getClient();
    const auto channel = std::dynamic_pointer_cast<Channel>(contact_);
    // The tests run in this order and one alert is shown at most: a muted user who has also
    // reached the offline limit is told about the limit.
    if (hub->maxOfflineImagesFor(contact_)) {
        alertMessage(SystemHelper::localize("max_offline_images_for_contact"));
    } else if (channel && channel->amIMuted()) {
        alertMessage(SystemHelper::localize("cant_send_messages_when_muted"));
    } else if (const auto stack = navigationController()) {
        auto camera = CameraViewController::initWithContact(contact_);
        camera->delegate = std::static_pointer_cast<CameraViewControllerDelegate>(self());
        setPlatformBarHidden(true);
        stack->pushViewController(camera, true);
    }
}

void MediaViewController::setCameraImageAlpha() {
    if (!contact_ || !isViewLoaded()) return;
    const auto user = std::dynamic_pointer_cast<User>(contact_);
    // A user who has not authorized gets no camera, and talk moves into the camera's place. The
    // icon is a separate view and is centred by hand: a 24 wide icon over a 60 wide button at x
    // 200 goes to 200 + (60 - 24) / 2 = 218.
    if (user && !user->authorized()) {
        buttonCamera->hidden = true;
        imageCamera->hidden = true;
        buttonTalk->setFrame(fmButtonCamera_);
        auto icon = imageTalk->frame();
        icon.origin.x = fmButtonCamera_.x() + (fmButtonCamera_.width() - icon.width()) / 2;
        imageTalk->setFrame(icon);
    } else {
        buttonCamera->hidden = false;
        imageCamera->hidden = false;
        // Both frames are set again because an earlier call may have moved talk into the camera's
        // place.
        buttonCamera->setFrame(fmButtonCamera_);
        buttonTalk->setFrame(fmButtonTalk_);
        auto icon = imageTalk->frame();
        icon.origin.x = fmButtonTalk_.x() + (fmButtonTalk_.width() - icon.width()) / 2;
        imageTalk->setFrame(icon);
        const auto hub = Tovik::getClient();
        if (user) {
            const int support = user->imageSupport();
            // Dimming is only a hint: the button keeps working, and onButtonCamera explains the
            // refusal. A support value outside 0 to 2 leaves the alpha as it was.
            if (support == 2) imageCamera->alpha = 1.0;
            if (support == 0 || support == 1) imageCamera->alpha = 0.3;
        } else {
            const auto channel = std::dynamic_pointer_cast<Channel>(contact_);
            const bool takesPictures = channel ? channel->supportsImages() : contact_->imageSupport() == 2;
            const bool reachable = contact_->isOnline() || (!hub->signedIn() && hub->isHistoryAvailable());
            imageCamera->alpha = takesPictures && reachable ? 1.0 : 0.3;
        }
    }
    const auto contacts = Tovik::getContactList();
    // Talk is offered only for a contact found in the list under both its name and its type.
    const bool listed = contacts && contacts->getContact(contact_->name().value_or(""), contact_->cType());
    buttonTalk->hidden = !listed;
    imageTalk->hidden = !listed;
}

}  // namespace tovik
