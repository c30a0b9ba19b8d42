// Saving a new or edited channel with its chain of hub events (the profile upload,
// connecting, the invite screen), the reply to an invitation, the screen's alerts
// and its reactions to the hub's events.
#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "audio/PlayerRecorderHelper.h"
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "kit/text/Utf16.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/UrlOpener.h"
#include "media/ImageResize.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/InformationAlert.h"
#include "ui/profile/ChannelProfileOptions.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {

namespace {
constexpr double kReportedMessageSeconds = 3;
// iOS opens the app's own page in Settings for this address; clickedButtonAtIndex uses it from
// major version 8 on.
constexpr const char* kSettingsUrl = "app-settings:";

// The text does double duty: onErrorEvent shows it, and clickedButtonAtIndex builds it again to
// recognise that alert, so both have to get it from this one function.
std::string closedMessage(const Channel& channel) {
    return text::replace(SystemHelper::localize("channel_closed"), "%name%", channel.displayName());
}
}  // namespace

// ---- Saving -----------------------------------------------------------------------------------

void ChannelProfileViewController::createUpdateChannel() {
    // Input is checked first, and a bad name or password returns with an alert before anything is
    // marked busy or sent. The rest of a save runs in onEvent: the created or updated event
    // uploads the profile, and the profile updated event connects and goes on to inviteFriends.
    password.clear();
    std::string name = aChannel()->name().value_or("");
    const bool creating = editMode == kModeCreate;
    if (creating) {
        // Stands for "no newly typed password" until the check below finds that one is required.
        passwordHashed = true;
        // Trimmed before the empty test, so a name of spaces alone is refused too.
        name = text::trim(nameFieldText());
        if (name.empty()) {
            return alertMessage(SystemHelper::localize("error_empty_channel_name"),
                                SystemHelper::localize("validation_error"), SystemHelper::localize("button_ok"));
        }
    }
    const auto typeCell = cellForType(ChannelInfoRowType);
    // When the type row has a cell, its label decides read-only; otherwise the selected index
    // does. The other two flags come from the index in both cases.
    eReadOnly = typeCell ? typeCell->labelRight->text == listValue(arrayChannelType, 1) : typeSelection == 1;
    eProtected = typeSelection == 2;
    eProtectedPlus = typeSelection == 3;
    bool sendPassword = true;
    if (requirePassword.value_or(false)) {
        password = editedPassword;
        const bool changed = password != originalPassword;
        if (creating || changed) {
            passwordHashed = false;
            // Counted in UTF-16 units, so a character above U+FFFF counts as two. Lengths equal to
            // either limit are accepted.
            const int64_t length = kit::text::utf16Length(password);
            if (length < kMinPasswordLength || length > kMaxPasswordLength) {
                return alertMessage(SystemHelper::localize("error_short_password"),
                                    SystemHelper::localize("validation_error"), SystemHelper::localize("button_ok"));
            }
        }
        if (!creating && !changed) {
            // The stored hash was left alone: it is no new password to send.
            passwordHashed = true;
            // updateChannel then gets an empty password while its flag still says that one is
            // required. The variable itself keeps the hash, and passwordHashed stops
            // EVENT_PROFILE_UPDATED from connecting with it as if it were typed text.
            sendPassword = false;
        }
    } else {
        password.clear();
    }
    // Ends an edit of the description; the page stays where the person left it.
    committingDescription_ = true;
    // Both focus calls must stay between the two flag changes, and ahead of the line that reads
    // the description from the text view.
    textChannelDescription->becomeFirstResponder();
    textChannelDescription->resignFirstResponder();
    committingDescription_ = false;
    const std::string language = Tovik::getClient()->language();
    const auto& codes = ChannelProfileOptions::languageCodes();
    // The client's language is filled in only when the profile names none, and not for English.
    // The list search is exact: "fr" is found, "FR" or "fr-CA" is not.
    if (eProfile->languages().value_or(std::vector<std::string>()).empty() && !text::equalsIgnoreCase(language, "en") &&
        std::find(codes.begin(), codes.end(), language) != codes.end())
        eProfile->setLanguages(std::vector<std::string>{language});
    eProfile->setHasPassword(ePasswordProtected);
    // Numbers follow channelTypeKeys. Protected plus is preferred here, while participationTypeOf
    // prefers read-only, so the two agree only while at most one flag is set.
    const int type = eProtectedPlus ? 3 : eProtected ? 2 : eReadOnly ? 1 : 0;
    const std::string description = textChannelDescription->text;
    if (creating) {
        // The wait spans the whole chain of events: for a new channel inviteFriends ends it on
        // success, and onErrorEvent ends it on failure.
        setBusy();
        aChannel()->setName(name);
        eProfile->setContactName(name);
        Tovik::getClient()->createChannel(name, description, password, type);
        return;
    }
    eProfile->setParticipationType(ChannelProfileOptions::participationTypeOf(eReadOnly, eProtected, eProtectedPlus));
    setBusy();
    Tovik::getClient()->updateChannel(name, description, requirePassword.value_or(false),
                                      sendPassword ? password : std::string(), type);
}

void ChannelProfileViewController::setBusy() {
    // The flag keeps the calls paired: a repeated setBusy shows no second display, and setIdle
    // without an earlier setBusy does not touch the shared one.
    if (busy) return;
    busy = true;
    TovikAppDelegate::sharedInstance().showBusyHud(true, SystemHelper::localize("hint_wait"));
}

void ChannelProfileViewController::setIdle() {
    if (!busy) return;
    TovikAppDelegate::sharedInstance().showBusyHud(false, "");
    busy = false;
}

void ChannelProfileViewController::inviteFriends() {
    // Reached once the profile is saved. Only a new channel goes on to the invite screen; an edit
    // ends here.
    if (editMode != kModeCreate) return closeWindow(ChannelProfileResultFinished);
    setIdle();
    const auto list = Tovik::getContactList();
    // The contact list's own object for the channel is preferred; the screen's object serves when
    // there is no list or the list lacks the name.
    const auto channel = list ? list->getChannel(aChannel()->name().value_or("")) : nullptr;
    auto invite = InviteUsersToChannelViewController::initWithChannel(channel ? channel : aChannel());
    invite->setDelegate(std::static_pointer_cast<InviteUsersToChannelViewControllerDelegate>(self()));
    presentViewController(invite, true);
}

void ChannelProfileViewController::inviteUsersToChannelViewController(InviteUsersToChannelViewController& screen) {
    // Last step of creating a channel: the invite screen goes away first, then this one closes
    // with the added result.
    screen.dismissViewControllerAnimated(false);
    setBusy();
    closeWindow(ChannelProfileResultAdded);
}

void ChannelProfileViewController::respondToInviteRequest(int action) {
    if (!channelInvitation) return;
    auto& tracker = AnalyticsTrackerImpl::get();
    tracker.trackEvent("usage", action == 1 ? "ch_inv_decl" : "ch_inv_acpt", channelInvitation->channelName(), 0);
    tracker.dispatch();
    const auto client = Tovik::getClient();
    // Declining drops the invitation and closes at once. Accepting leaves the screen open until
    // EVENT_CHANNEL_ADDED connects and closes it.
    if (action == 1) {
        client->removeChannelInvite(channelInvitation);
        return closeWindow(ChannelProfileResultFinished);
    }
    // Has to be kept before the channel is added, because the EVENT_CHANNEL_ADDED handler takes
    // the name and password hash from it.
    channelInviteAdd = channelInvitation;
    client->addChannel(channelInvitation->channelName());
    client->removeChannelInvite(channelInvitation);
}

// ---- Alerts -----------------------------------------------------------------------------------

void ChannelProfileViewController::showAlert(const std::shared_ptr<kit::ui::AlertView>& alert) {
    // The replaced alert loses its delegate, so a late button press on it cannot reach this screen
    // and be handled as an answer.
    if (currentAlertView) currentAlertView->delegate.reset();
    currentAlertView = alert;
    alert->show();
}

void ChannelProfileViewController::alertMessage(const std::string& message, const std::string& title,
                                                const std::string& cancelButtonText) {
    showAlert(kit::ui::AlertView::make(title.empty() ? SystemHelper::localize("alert_information") : title, message,
                                       std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()),
                                       cancelButtonText.empty() ? SystemHelper::localize("button_dismiss")
                                                                : cancelButtonText,
                                       {}));
}

void ChannelProfileViewController::alertMessage(const std::string& message, bool showSettingsOptions) {
    showAlert(makeInformationAlert(message, std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()),
                                   showSettingsOptions));
}

void ChannelProfileViewController::clickedButtonAtIndex(kit::ui::AlertView& alert, int buttonIndex) {
    const auto client = Tovik::getClient();
    // Alerts are told apart by localized text first, then by object or tag, and the first match
    // wins. Whichever button ends the closed-channel message, the invitation to that channel is
    // dropped.
    if (text::equalsIgnoreCase(alert.message, closedMessage(*aChannel())) && channelInvitation) {
        client->removeChannelInvite(channelInvitation);
        closeWindow(ChannelProfileResultFinished);
    } else if (alert.message == SystemHelper::localize("label_delete_voice") ||
               alert.message == SystemHelper::localize("label_delete_recording")) {
        if (buttonIndex == 1) deleteVoiceConfirmed();
    } else if (text::equalsIgnoreCase(alert.title, SystemHelper::localize("title_delete_channel"))) {
        if (buttonIndex != 0) {
            client->removeContact(aChannel(), true);
            closeWindow(ChannelProfileResultDeleted);
        }
    } else if (alertPrompt && &alert == alertPrompt.get()) {
        // Compared by address, so a prompt that has since been replaced is not taken for the
        // current one.
        alertFinished(buttonIndex, *alertPrompt);
    } else if (alert.tag == kSettingsAlertTag && buttonIndex == 1 && Tovik::iOsMajorVersion() >= 8) {
        kit::ui::UrlOpener::openURL(kSettingsUrl);
    }
    // Reached from every branch, including those that have called closeWindow.
    setRightButton();
}

void ChannelProfileViewController::didDismissWithButtonIndex(kit::ui::AlertView& alert, int buttonIndex) {
    // The cast gives null for an ordinary alert, which is then ignored. A prompt counts only if it
    // is marked dismissed and is still the current one.
    auto* prompt = dynamic_cast<AlertPromptView*>(&alert);
    if (prompt && prompt->dismissed && alertPrompt.get() == prompt) alertFinished(buttonIndex, *prompt);
}

// ---- Events -----------------------------------------------------------------------------------

void ChannelProfileViewController::onEvent(const std::shared_ptr<const Event>& event) {
    const auto client = Tovik::getClient();
    const std::string name = aChannel()->name().value_or("");
    switch (event->type()) {
        case EVENT_SIGN_IN_COMPLETED:
        case EVENT_SIGN_OUT_COMPLETED:
            setMenuImages();
            adjustScrollSize();
            break;
        case EVENT_ERROR: onErrorEvent(*event); break;
        case EVENT_CONTACT_LIST_CHANGED:
        case EVENT_CHANNEL_USERS_RECEIVED: setRightButton(); break;
        case EVENT_CHANNEL_CREATED:
        case EVENT_CHANNEL_UPDATED: {
            std::optional<std::vector<uint8_t>> picture, thumbnail, voice;
            // Pictures go along only when a new one was chosen and both sizes exist; otherwise
            // both stay unset. Each has its own size limit.
            if (newProfileImage && profileImage && thumbnailImage) {
                picture = ImageResize::JPEGImageOfMaxSize(profileImage, Constants::maxProfileImageSize());
                thumbnail = ImageResize::JPEGImageOfMaxSize(thumbnailImage, Constants::maxProfileThumbnailSize());
            }
            if (playerRecorder && playerRecorder->hasVoiceData()) voice = playerRecorder->getVoiceData();
            // The chain goes on at EVENT_PROFILE_UPDATED, so a saved channel is not connected
            // before that event arrives.
            client->updateProfile(eProfile, picture, thumbnail, voice, false, false);
            break;
        }
        case EVENT_CHANNEL_ADDED:
            if (channelInviteAdd) {
                // An accepted invitation carries a password hash, so the last argument is true;
                // the password in the other branch goes with false.
                client->connectChannel(channelInviteAdd->channelName(), channelInviteAdd->passwordHash().value_or(""),
                                       true);
                // Cleared so that a later added event is not answered with this invitation's name
                // and hash.
                channelInviteAdd.reset();
            } else {
                client->connectChannel(name, password, false);
            }
            closeWindow(ChannelProfileResultAdded);
            break;
        case EVENT_CHANNEL_DETAILS_RECEIVED:
        case EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED: refreshRoleAndDetails(); break;
        case EVENT_TOAST: onToastEvent(*event); break;
        case EVENT_PENDING_MESSAGES_UPDATE:
            if (!client->background()) Tovik::setHistoryBadge(aChannel(), tabBarController());
            break;
        case EVENT_CHANNEL_REPORTED:
            TovikAppDelegate::sharedInstance().showStatusBarMessage(SystemHelper::localize("report_user_sent"),
                                                                    kReportedMessageSeconds, "users.png");
            // Reporting a channel also blocks it, and the screen closes with its own result.
            client->blockChannel(name);
            closeWindow(ChannelProfileResultReported);
            break;
        case EVENT_PROFILE_UPDATED:
            // The upload is done. If the picture mark and the voice data stayed set, the next save
            // would send them again.
            newProfileImage = false;
            if (playerRecorder) playerRecorder->resetVoiceData();
            // Only a password typed for this save is passed on. After an edit that left it
            // unchanged, passwordHashed is true and the channel is connected by name alone.
            if (!password.empty() && !passwordHashed) {
                client->connectChannel(name, password, false);
            } else {
                client->connectChannel(name);
            }
            inviteFriends();
            break;
        case EVENT_PROFILELIST_UPATED: onProfileListUpdated(); break;
        case EVENT_PROFILEITEM_REMOVED:
            // Without edit rights the profile is read again from the list. An editor keeps
            // eProfile, which may hold unsaved changes.
            if (!isEditable()) {
                if (const auto profiles = Tovik::getProfileList()) eProfile = profiles->getChannelProfile(name);
                if (eProfile) aChannel()->setProfile(eProfile);
            }
            reloadData();
            break;
        case EVENT_THEME_CHANGE:
            updateThemeDetails();
            reloadData();
            break;
        case EVENT_CONTACTS_CHANGED: {
            const auto change = std::dynamic_pointer_cast<const ContactChangeEvent>(event);
            // The change may concern other contacts only, and then the button stays as it is.
            if (change && change->containsContact(aChannel())) setRightButton();
            break;
        }
        case EVENT_VERIFIED_PHONE_REQUIRED:
            // The flag is taken from the channel's actual state before the button is set, and only
            // then does the phone check start.
            channelConnected = aChannel()->isOnline();
            setRightButton();
            verifyPhoneNumberForChannel(aChannel());
            break;
        case EVENT_FEATURE_FLAGS_CHANGED:
            configureTables();
            adjustTableSize();
            break;
        default: break;
    }
}

void ChannelProfileViewController::onErrorEvent(const Event& event) {
    // The wait ends first, whatever the error; otherwise a failed save would leave the busy
    // display up.
    setIdle();
    const auto ok = SystemHelper::localize("button_ok");
    const auto information = SystemHelper::localize("alert_information");
    switch (event.errorCode()) {
        case CLIENT_ERROR_DUPLICATE_CHANNEL:
            // In add mode a channel that already exists is no failure, so the screen just closes;
            // in other modes the person is told about the duplicate.
            if (editMode == kModeAdd) {
                closeWindow(ChannelProfileResultFinished);
            } else {
                alertMessage(SystemHelper::localize("create_channel_duplicate"), information, ok);
            }
            break;
        case CLIENT_ERROR_INVALID_CHARACTER:
            alertMessage(SystemHelper::localize("label_invalid_name"), information, ok);
            break;
        case CLIENT_ERROR_PROFILE_UPDATE_FAILED:
            alertMessage(SystemHelper::localize("text_error_updating_profile"),
                         SystemHelper::localize("title_update_profile"), ok);
            break;
        case CLIENT_ERROR_INVALID_CHANNEL: {
            channelConnected = false;
            powerButtonPressed = false;
            setRightButton();
            // The error may concern another channel, so the closed message appears only when the
            // additional information names this one, in any case. The connection flags above are
            // reset either way.
            const auto* error = dynamic_cast<const ErrorEvent*>(&event);
            const auto info = error ? error->addtionalInfo() : std::nullopt;
            if (info && text::equalsIgnoreCase(*info, aChannel()->name().value_or("")))
                alertMessage(closedMessage(*aChannel()), information, ok);
            break;
        }
        default: TLOG_INFO("[CPVC]: ERROR: {}", event.errorCode()); break;
    }
    setAdminButtons();
    adjustScrollSize();
}

void ChannelProfileViewController::onToastEvent(const Event& event) {
    const auto* toast = dynamic_cast<const ToastEvent*>(&event);
    // Events of another class and toasts about other channels stop here.
    if (!toast || !text::equalsIgnoreCase(toast->subject(), aChannel()->name().value_or(""))) return;
    switch (toast->toastType()) {
        case ToastEvent::TT_BLOCKED_IN_CHANNEL: talkToChannel(); break;
        case ToastEvent::TT_CHANNEL_FULL:
            // Takes back the attempt to connect: both flags go down before the button is set
            // again.
            powerButtonPressed = false;
            channelConnected = false;
            setRightButton();
            break;
        case ToastEvent::TT_TEXT_16:
            // A channel that is still being created closes the screen. In other modes it stays
            // open, but both tables stop taking touches.
            if (editMode == kModeCreate) return closeWindow(ChannelProfileResultFinished);
            channelConnected = false;
            powerButtonPressed = false;
            setRightButton();
            tablePublicChannelInfo->userInteractionEnabled = false;
            tableActions->userInteractionEnabled = false;
            break;
        default: break;
    }
}

void ChannelProfileViewController::refreshRoleAndDetails() {
    const std::string name = aChannel()->name().value_or("");
    bool skipProfile = false;
    // The role can differ from the mode the screen is in: someone without owner or admin rights
    // drops from editing to the listed view, and someone who has them moves the other way.
    if (editMode == kModeEdit && !isOwnerOrAdmin()) {
        editMode = kModeListed;
        setProfile();
        // setProfile has just run for the new mode, so the cached profile is not put over its
        // result below.
        skipProfile = true;
    } else if (editMode == kModeListed && isOwnerOrAdmin()) {
        editMode = kModeEdit;
        setProfile();
    }
    if (!skipProfile && !isEditable()) {
        const auto profiles = Tovik::getProfileList();
        if (auto cached = profiles ? profiles->getChannelProfile(name) : nullptr) {
            eProfile = cached;
            aChannel()->setProfile(cached);
        }
    }
    // Runs for the first details only. Later events leave these flags alone, so they do not
    // overwrite a type or password choice made on the screen since. The listed channel is put in
    // place first, because the flags are read from it.
    if (!channelDetailsReceived) {
        const auto list = Tovik::getContactList();
        if (auto listed = list ? list->getChannel(name) : nullptr) setAChannel(listed);
        eReadOnly = aChannel()->isBroadcast();
        // Protected plus must not count as protected as well, or participationTypeOf would answer
        // "protected" for it.
        eProtected = aChannel()->isKurat() && !aChannel()->isKuratPlus();
        eProtectedPlus = aChannel()->isKuratPlus();
        ePasswordProtected = aChannel()->isPasswordProtected();
        channelDetailsReceived = true;
    }
    // From here on the screen is refreshed, which has to wait until mode, profile and flags are
    // settled above.
    textChannelDescription->editable = isEditable();
    setMenuImages();
    setChannelDescription(aChannel()->channelDescription().value_or(""));
    setChannelType();
    setChannelPasswordType();
    configureTables();
    adjustTableSize();
    adjustScrollSize();
    setRightButton();
    // If the person turns out to be staff while the selection view is still held, the top screen
    // is popped without animation and the view is released.
    if (isStaff() && selectionViewFlagChannel) {
        if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
        selectionViewFlagChannel.reset();
    }
}

void ChannelProfileViewController::onProfileListUpdated() {
    setRightButton();
    // An editor's profile is left alone here, since replacing it would lose unsaved changes.
    if (isEditable()) return;
    const std::string name = aChannel()->name().value_or("");
    const auto profiles = Tovik::getProfileList();
    if (auto cached = profiles ? profiles->getChannelProfile(name) : nullptr) {
        // Screen and channel get the same profile, so what is shown matches what the channel
        // reports.
        eProfile = cached;
        aChannel()->setProfile(cached);
    }
    ePasswordProtected = aChannel()->isPasswordProtected();
    // Must follow the replacement of eProfile, so that the choice comes from the new profile:
    // "premod" gives 2, for example.
    imageSupportSelection = ChannelProfileOptions::imageSelectionFromText(eProfile->imageMessageType().value_or(""));
    setChannelType();
    setProfilePicture();
    loadCategories();
    loadLanguages();
    configureTables();
    adjustTableSize();
}

}  // namespace tovik
