// The talk screen's header: the connection-quality, alert, camera and repeat
// buttons with their checks, the navigation items, the pictures, the job title,
// the vote balances and the undelivered count; also its recents ring and the
// volume key. Main thread.
#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/Profile.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "history/HistoryItem.h"
#include "history/HistoryItemAudioOut.h"
#include "history/VoteList.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "transport/QualityOfService.h"
#include "transport/Server.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/Slydeck.h"
#include "ui/talk/TalkViewController.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"
#include "voice/MessageOutContext.h"

namespace tovik {

namespace {

// Runs the controls and details around the talk button, reading the hub's client afresh on each
// refresh rather than keeping its own copy of the contact's state. Button refreshes reveal or hide
// an image and its button together, and the press handlers check again because the contact or the
// sign-in may have changed since. The vote balances, the undelivered count and the job title
// compete for the same header space, so their setters go through hideExtraDetails and
// hideReceivingVotes, which switch visibility and constraint priorities together. Actions that can
// outlive the screen hold it weakly.
constexpr double kAnnounceDelaySeconds = 1.0;

// Returns null for -2 and for values outside -1 to 5, which the caller turns into an empty text.
const char* qosTextKey(int state) {
    switch (state) {
        case -1: return "conn_reconnecting";
        case 0: return "conn_error";
        case 1: return "conn_bad";
        case 2: return "conn_poor";
        case 3: return "conn_medium";
        case 4: return "conn_good";
        case 5: return "conn_excellent";
        default: return nullptr;
    }
}

void setHidden(std::initializer_list<std::shared_ptr<kit::ui::View>> views, bool hidden) {
    for (const auto& view : views) view->hidden = hidden;
}

}  // namespace

// ---- Connection quality ------------------------------------------------------------------

void TalkViewController::onButtonQos() {
    // A second press while a toast is up only takes it down, so the button works as a toggle and
    // no new reading is taken.
    if (toastView()->isToasting()) {
        toastView()->hideToastMessage();
        return;
    }
    const auto qos = Tovik::getClient()->getQualityOfService();
    if (!qos) return;
    const int32_t delay = qos->getNetworkDelay();
    const int state = qos->getQosState();
    Server::get()->backgroundKeepAlive();
    const char* key = qosTextKey(state);
    std::string text = key ? SystemHelper::localize(key) : "";
    // The delay is told for the measured states and for states unknown here.
    const bool measured = (state >= 1 && state <= 5) || state < -2 || state > 5;
    // State 4 with a delay of 120 gives the text for conn_good, a line break, and conn_speed with
    // its %time% replaced by "120 " and the localized unit. States -2 to 0 leave the delay out, as
    // does a delay below 1.
    if (measured && delay >= 1) {
        text += "\n" + SystemHelper::localize("conn_speed", "%time%",
                                              std::to_string(delay) + " " + SystemHelper::localize("milliseconds"));
    }
    // State -2 has neither a text nor a measured delay, so it ends here without a toast.
    if (text.empty()) return;
    showToast(text);
    if (kit::ScreenReader::isRunning()) {
        // The announcement waits one second, and the screen may be gone by then. The weak pointer
        // avoids keeping it alive for that time, and the text is copied into the closure because
        // the local ends with this method.
        std::weak_ptr<TalkViewController> weakSelf = self();
        kit::DispatchQueue::main()->after(kAnnounceDelaySeconds, [weakSelf, text] {
            if (auto screen = weakSelf.lock()) screen->announceVoiceOverMessage(text);
        });
    }
}

void TalkViewController::announceVoiceOverMessage(const std::string& text) {
    kit::ScreenReader::post(kit::ScreenReader::Notice::Announcement, text);
}

void TalkViewController::showQosButton() {
    auto& l = *layout_;
    // Reveal first, then ask for the image: imageForQos hides both views again when there is no
    // quality to show, and the reverse order would undo that. When signed out, the views keep
    // whatever visibility they had.
    if (Tovik::getClient()->signedIn()) setHidden({l.imageQos, l.buttonQos}, false);
    l.imageQos->image = imageForQos();
}

// Besides choosing the picture this has a side effect: without a quality object, or in state -2,
// it hides the image and its button and returns null. Callers must therefore not reveal the pair
// after calling it.
std::shared_ptr<const kit::Image> TalkViewController::imageForQos() {
    const auto qos = Tovik::getClient()->getQualityOfService();
    if (qos && qos->getQosState() != -2) return qos->imageForState();
    setHidden({layout_->imageQos, layout_->buttonQos}, true);
    return nullptr;
}

// ---- Alert, camera and repeat buttons -------------------------------------------------------

void TalkViewController::setActiveScreenButtons() {
    auto& l = *layout_;
    const auto& engine = Tovik::getClient()->getMessageManager();
    setHidden({l.buttonRepeat, l.imageRepeat}, !(engine && engine->hasLastMessage()));
    // showAlertButton can only reveal the pair, so it has to be hidden here first; otherwise an
    // alert button from the previous contact would stay up for one that takes no alerts.
    setHidden({l.imageAlert, l.buttonAlert}, true);
    showQosButton();
    showAlertButton();
}

void TalkViewController::showAlertButton() {
    const auto& hub = Tovik::getClient();
    const auto shown = contact();
    bool show = false;
    if (const auto user = std::dynamic_pointer_cast<User>(shown)) {
        // A user can be alerted while online. When we are signed out, an authorized user still
        // qualifies if history is available, whatever the online state. The echo contact is
        // excluded in both cases.
        show = (user->isOnline() || (!hub->signedIn() && hub->isHistoryAvailable() && user->authorized())) &&
               !user->isEcho();
    } else if (const auto channel = std::dynamic_pointer_cast<Channel>(shown)) {
        // Unlike for users, there is no signed-out path for a channel. Owners and admins keep the
        // button even where the channel's option turns alerts off for others.
        show = hub->signedIn() && channel->isEnabled() &&
               (channel->isMine() || channel->isAdmin() || channel->getOptionAllowAlerts());
    }
    if (show) setHidden({layout_->imageAlert, layout_->buttonAlert}, false);
}

void TalkViewController::showCameraButton() {
    auto& l = *layout_;
    setHidden({l.buttonCamera, l.imageCamera}, false);
    const auto shown = contact();
    const auto* config = TovikConfig::get();
    // Each later test runs only while show is still true, and show starts out false for a null
    // contact, so the dereferences of shown below rely on this line. The image setting decides
    // only in the mesh edition here.
    bool show = shown && (!Version::isMesh() || config->allowImageMessage());
    if (show && std::dynamic_pointer_cast<Channel>(shown)) show = shown->isOnline();
    if (show && shown->isEcho()) show = false;
    if (const auto user = std::dynamic_pointer_cast<User>(shown); show && user && !user->authorized()) show = false;
    setHidden({l.buttonCamera, l.imageCamera}, !show);
    if (show && config->allowImageMessage()) setCameraImageAlpha();
}

void TalkViewController::onButtonCamera() {
    const auto shown = contact();
    if (!shown) return;
    const auto& hub = Tovik::getClient();
    const auto* config = TovikConfig::get();
    const auto channel = std::dynamic_pointer_cast<Channel>(shown);
    const std::string name = shown->displayName();
    // Capturing the bare this is fine only because the lambda is called within this method and
    // never stored.
    auto alert = [this](const std::string& text) { alertMessage(text); };
    if (Version::isMesh() && channel && channel->getOptionListenOnly()) {
        TLOG_WARN("[TS] Mesh listen only");
        return;
    }
    if (Version::isMesh() && !config->allowImageMessage()) {
        TLOG_WARN("[TS] Mesh imageMessage turned off");
        return;
    }
    if (const auto user = std::dynamic_pointer_cast<User>(shown)) {
        // Support level 2 opens the camera, while 1 and 0 each explain why it cannot. Another
        // value does nothing, and a user contact never reaches the channel checks below.
        switch (user->imageSupport()) {
            case 2: cameraPressed(); break;
            case 1: alert(SystemHelper::localize("image_sharing_disabled", "%name%", name)); break;
            case 0: alert(SystemHelper::localize("image_sharing_not_supported", "%name%", name)); break;
            default: break;
        }
        return;
    }
    if (!channel) return;
    // An offline channel passes only when we are signed out and history is available. While we are
    // signed in, or without history, the press is ignored silently.
    if (!channel->isOnline() && (hub->signedIn() || !hub->isHistoryAvailable())) return;
    if (!channel->supportsImages()) {
        alert(SystemHelper::localize("channel_image_sharing_not_supported", "%name%", name));
        return;
    }
    // This return comes before the trust, broadcast and admin checks, so when signed out with
    // history available only the channel's image support has been tested by this point.
    if (!hub->signedIn() && hub->isHistoryAvailable()) return cameraPressed();
    if (channel->isKurat() && !channel->amITrusted()) {
        alert(SystemHelper::localize("kuratmode_image_untrusted"));
        return;
    }
    if (channel->isBroadcast() && !channel->canModerate()) {
        alert(SystemHelper::localize("image_warn_broadcast"));
        return;
    }
    // The "admin" type settles the matter by itself: moderators, the owner and admins get the
    // camera, others a message, and allowImages is not consulted. The comparison ignores case, so
    // "Admin" counts too.
    if (text::equalsIgnoreCase(channel->imageMessageType(), "admin")) {
        if (channel->isUserModerator(hub->username()) || channel->isMine() || channel->isAdmin()) {
            cameraPressed();
        } else {
            alert(SystemHelper::localize("image_sharing_admin_only", "%channelname%", name));
        }
        return;
    }
    if (channel->allowImages()) return cameraPressed();
    // The screen tracks one alert in currentAlertView_, so the earlier one is closed before the
    // member is overwritten.
    closeCurrentAlertView();
    // Its yes allows pictures on the channel and opens the camera (the screen's alert answers).
    currentAlertView_ = kit::ui::AlertView::make(
        SystemHelper::localize("title_image_sharing"),
        SystemHelper::localize("channel_image_sharing_disabled", "%channelname%", name),
        std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()), SystemHelper::localize("button_no"),
        {SystemHelper::localize("button_yes")});
    currentAlertView_->show();
}

void TalkViewController::onButtonRepeatLastMessage() { Tovik::getClient()->repeatLastIncomingMessage(); }

// ---- Navigation bar ----------------------------------------------------------------------

void TalkViewController::setRightNavButton() {
    auto& item = *navigationItem();
    // The old items go first, because some paths below set none: no contact, a group, or a mesh
    // user without history. Without this, those would keep the previous contact's buttons. Each
    // path still ends in setLeftNavButton, so one call refreshes both sides.
    item.setRightBarButtonItems({});
    const auto shown = contact();
    if (!shown || shown->cType() == ContactTypeGroup) return setLeftNavButton();
    std::weak_ptr<TalkViewController> weakSelf = self();
    auto call = [weakSelf](void (TalkViewController::*action)()) {
        // The button keeps this closure, so it holds the screen weakly: a press after the screen
        // has gone does nothing, and the button does not keep the screen alive.
        return [weakSelf, action] {
            if (auto screen = weakSelf.lock()) ((*screen).*action)();
        };
    };
    auto eye =
        UINavigationBarTovik::createButtonItem("eye_open_black.png", call(&TalkViewController::onOptionsPressed));
    const auto channel = std::dynamic_pointer_cast<Channel>(shown);
    if (shown->cType() == ContactTypeUser) {
        if (!(Version::isMesh() && !Tovik::getClient()->isHistoryAvailable())) item.setRightBarButtonItems({eye});
    } else if (!channel || (Version::isMesh() && channel->getOptionNoDisconnect())) {
        item.setRightBarButtonItems({eye});
    } else {
        std::shared_ptr<kit::ui::BarButtonItem> power;
        // A mismatch counts as a switch in progress only after a press. With channelConnected_
        // true, the contact offline and powerButtonPressed_ set, a spinner replaces the power
        // button. Once the contact is online and no longer connecting, the branch below clears the
        // flag and shows the "on" image. The same mismatch without a press shows the plain power
        // button.
        const bool switching = channelConnected_ != shown->isOnline() && powerButtonPressed_;
        if (switching || shown->status() == ContactStatusConnecting) {
            auto spinner = std::make_shared<kit::ui::ActivityIndicatorView>();
            spinner->setFrame({0, 0, 40, 25});
            spinner->startAnimating();
            power = kit::ui::BarButtonItem::withCustomView(spinner);
        } else {
            // A switch the user asked for has finished.
            if (channelConnected_ == shown->isOnline() && powerButtonPressed_) {
                // This refresh also completes the switch: the tool menu is rebuilt for the new
                // state before the flag is cleared. Clearing the flag makes it happen once per
                // press, not on each later refresh.
                setToolMenu();
                if (toolMenu_ == ToolMenuUntrustedListener) showUntrustedMenuAndForceHidden(false);
                powerButtonPressed_ = false;
            }
            const char* image = shown->isOnline() ? "power_button_on.png" : "power_button.png";
            power = UINavigationBarTovik::createButtonItem(image, call(&TalkViewController::onPowerButton));
        }
        item.setRightBarButtonItems({eye, power});
    }
    setLeftNavButton();
}

void TalkViewController::setLeftNavButton() {
    std::weak_ptr<TalkViewController> weakSelf = self();
    auto call = [weakSelf](void (TalkViewController::*action)()) {
        return [weakSelf, action] {
            if (auto screen = weakSelf.lock()) ((*screen).*action)();
        };
    };
    // The first item is either the slide menu or the back arrow, never both; quick dial can only
    // follow it, in the mesh edition with its setting on.
    std::vector<std::shared_ptr<kit::ui::BarButtonItem>> items{
        showSlideMenuButton_
            ? UINavigationBarTovik::createButtonItem("nav_menu_icon.png", call(&TalkViewController::slideNav))
            : UINavigationBarTovik::createButtonItem("back_arrow.png", call(&TalkViewController::onBackPressed))};
    if (Version::isMesh() && TovikConfig::get()->isQuickDial()) {
        items.push_back(UINavigationBarTovik::createButtonItem("quickdial.png", call(&TalkViewController::quickDial)));
    }
    navigationItem()->setLeftBarButtonItems(items);
}

void TalkViewController::onBackPressed() {
    // The flag is set before leaving starts, so a second press during the transition cannot notify
    // the delegate twice or pop a further screen. With a delegate, closing is left to it; the
    // navigation controller is used only without one.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (const auto opener = delegate()) {
        opener->talkViewController(*this);
    } else if (const auto navigation = navigationController()) {
        popFast(*navigation, true);
    }
}

void TalkViewController::slideNav() {
    if (const auto& deck = TovikAppDelegate::sharedInstance().menuController()) deck->showLeftController(true);
}

void TalkViewController::quickDial() {
    auto dial = std::make_shared<QuickDialViewController>();
    dial->setDelegate(std::static_pointer_cast<QuickDialViewDelegate>(self()));
    if (const auto navigation = navigationController()) navigation->pushViewController(dial, true);
}

void TalkViewController::quickDialViewController(QuickDialViewController&, const std::shared_ptr<Contact>& chosen) {
    // The dial is popped before the choice is looked at, so a null choice also closes it and
    // leaves the shown contact unchanged.
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    if (!chosen) return;
    switchContact(chosen);
    updateContact();
}

void TalkViewController::onbuttonShowProfile() { onOptionsPressedWithTabIndex(kTabProfile); }

// ---- Screen-reader buttons -------------------------------------------------------------------

void TalkViewController::onButtonVoiceOverSwipeNext() {
    if (!isVoiceIntroPlaying_) gestureSwipeLeft();
}

void TalkViewController::onButtonVoiceOverSwipePrev() {
    if (!isVoiceIntroPlaying_) gestureSwipeRight();
}

// ---- Pictures ------------------------------------------------------------------------------

void TalkViewController::setProfilePicture(const std::shared_ptr<Contact>& shown) {
    // While kuratedUser_ is set, the picture is replaced only when the talk type is the channel's;
    // in the other talk types this call changes nothing.
    if ((kuratedUser_ && talkType_ != kTalkChannel) || !shown) return;
    auto& l = *layout_;
    const auto profiles = Tovik::getProfileList();
    const std::string name = shown->name().value_or("");
    const int type = shown->cType();
    const auto profile = profiles->getProfile(name, type);
    // The lookup result is stored even when null, so a contact drops a profile the list no longer
    // has.
    shown->setProfile(profile);
    // A missing profile is asked for only if the list has no earlier request for the same name and
    // type, which stops repeated refreshes from sending the request again. The answer is not
    // awaited: this pass goes on with the placeholder, or the contact's own image for echo and
    // conversations.
    if (!profile && !Version::isMesh() && TovikConfig::get()->showAllPictures() &&
        !profiles->profileWasRequested(name, type)) {
        if (type == ContactTypeUser) {
            Tovik::getClient()->getUserProfileMetaData(name);
        } else if (type != ContactTypeConversation) {
            Tovik::getClient()->getChannelProfileMetaData(name);
        }
    }
    const auto placeholder =
        ThemeSettings::imageNamed(type == ContactTypeUser ? "UserPlaceholder.png" : "ChannelPlaceholder.png");
    if (shown->isEcho()) {
        l.imageProfile->image = ThemeSettings::imageNamed("TovikIcon.png");
    } else if (const auto conversation = std::dynamic_pointer_cast<Conversation>(shown)) {
        l.imageProfile->image = conversation->profileImage();
    } else if (profile && !profile->pictureThumbnailUrl().empty() && !profile->hidePicture()) {
        kit::ui::ImageLoading::setImageWithURL(l.imageProfile, profile->pictureThumbnailUrl(), placeholder);
    } else {
        l.imageProfile->image = placeholder;
    }
    l.buttonShowProfile->accessibilityLabel = SystemHelper::localize("title_profile") + " " + shown->displayName();
    // This runs last because it decides whether the picture just set is visible at all: the mesh
    // edition hides it.
    adjustForMesh();
}

void TalkViewController::setUntrustedProfilePicture(const std::shared_ptr<User>& user) {
    auto& l = *layout_;
    const auto placeholder =
        ThemeSettings::imageNamed(talkType_ == kTalkModerators ? "ChannelPlaceholder.png" : "UserPlaceholder.png");
    std::shared_ptr<Profile> profile;
    if (user) {
        const auto profiles = Tovik::getProfileList();
        const std::string name = user->name().value_or("");
        // This must be read before setProfile below overwrites the user's profile. A user who had
        // one and has now lost it is not asked for again here; read afterwards, the two cases
        // would look alike.
        const bool had = user->profile() != nullptr;
        profile = profiles->getProfile(name, user->cType());
        user->setProfile(profile);
        if (!had && !profile && TovikConfig::get()->showAllPictures() && !Version::isMesh() &&
            !profiles->profileWasRequested(name, user->cType())) {
            if (user->cType() == ContactTypeUser) {
                Tovik::getClient()->getUserProfileMetaData(name);
            } else {
                Tovik::getClient()->getChannelProfileMetaData(name);
            }
        }
    }
    if (profile && !profile->pictureThumbnailUrl().empty()) {
        kit::ui::ImageLoading::setImageWithURL(l.imageUntrustedProfile, profile->pictureThumbnailUrl(), placeholder);
    } else {
        l.imageUntrustedProfile->image = placeholder;
    }
}

void TalkViewController::adjustForMesh() {
    auto& l = *layout_;
    const bool mesh = Version::isMesh();
    // The layout pins the header container both to the display's edge and to the picture's end,
    // and these cannot both hold, so the higher priority wins. In the mesh edition 999 against 500
    // starts the headers at 0; otherwise they start at 80, after a picture that is 70 wide and
    // begins at 10.
    l.lcViewContainerLeadingEdge->setPriority(mesh ? 999 : 500);
    l.lcViewContainerLeadingProfile->setPriority(mesh ? 500 : 999);
    l.imageProfile->hidden = mesh;
    l.imageMeshStateReceiving->hidden = true;
}

// ---- Details ---------------------------------------------------------------------------------

bool TalkViewController::showJobTitle() {
    auto& l = *layout_;
    // Hidden first, so that the early return also clears away a previous contact's title. The
    // result tells hideExtraDetails which constraint row to use; calling this alone changes the
    // label but not the priorities.
    l.labelJobTitle->hidden = true;
    const auto user = std::dynamic_pointer_cast<User>(contact());
    const std::string job = user ? user->jobTitle().value_or("") : "";
    if (!Version::isMesh() || job.empty()) return false;
    l.labelJobTitle->text = job;
    l.labelJobTitle->hidden = false;
    return true;
}

void TalkViewController::hideExtraDetails(bool hide) {
    auto& l = *layout_;
    l.labelExtraDetailsViewDefault->hidden = hide;
    l.imageExtraDetailsViewDefault->hidden = hide;
    // Hiding also empties the text, so setters write the label first and call this with false
    // last.
    if (hide) l.labelExtraDetailsViewDefault->text.clear();
    const bool job = showJobTitle();
    // The title's trailing edge to the vote image, the job title or the end, and the
    // job title's to the end or the vote image, by whether the detail hides and the
    // job title shows.
    struct Priorities {
        float titleVote, titleJob, titleEnd, jobEnd, jobVote;
    };
    // The first index is 1 when the detail hides, the second 1 when a job title shows. With a
    // balance shown and no job title, the title's pin to the vote image has 999 and so ends before
    // it. Hidden with no job title, the pin to the end has 999 and the title takes the full width;
    // that row equals the priorities the layout is built with.
    static constexpr Priorities kByCase[2][2] = {
        {{999, 750, 500, 750, 999}, {750, 999, 500, 750, 999}},  // shown: no job, job
        {{500, 750, 999, 999, 750}, {500, 999, 750, 999, 750}},  // hidden: no job, job
    };
    const Priorities& p = kByCase[hide ? 1 : 0][job ? 1 : 0];
    l.lcTitleTrailingVoteImage->setPriority(p.titleVote);
    l.lcTitleTrailingJob->setPriority(p.titleJob);
    l.lcTitleTrailingEnd->setPriority(p.titleEnd);
    l.lcJobTitleTrailingEnd->setPriority(p.jobEnd);
    l.lcJobTitleTrailingVoteImage->setPriority(p.jobVote);
}

void TalkViewController::hideReceivingVotes(bool hide) {
    auto& l = *layout_;
    l.labelReceivingVotes->hidden = hide;
    l.imageReceivingVotes->hidden = hide;
    if (hide) l.labelReceivingVotes->text.clear();
    // The user's name has two competing trailing pins. Hidden votes give the end 999 over 750, so
    // the name uses the freed room; shown votes swap the two, so it stops before the arrow.
    l.lcUsernameTrailingEnd->setPriority(hide ? 999 : 750);
    l.lcUsernameTrailingVoteImage->setPriority(hide ? 750 : 999);
}

namespace {

// The likes and unlikes of the message with the vote id: its history entry's, else
// the vote list's.
std::optional<std::pair<int64_t, int64_t>> voteCounts(const std::optional<std::string>& vid) {
    // An empty result means the counts are unknown, which differs from a pair of zeros: the
    // callers then leave the header as it is, whereas equal counts hide the balance.
    if (!vid || vid->empty()) return std::nullopt;
    const auto& hub = Tovik::getClient();
    if (const auto history = hub->getHistory()) {
        // A history entry wins even when its counts are zero; the vote list is asked only when
        // there is no history or no entry for this id.
        if (const auto item = history->getHistoryItemUsingVid(vid)) {
            return std::pair<int64_t, int64_t>{History::getLikeCountFromItem(item),
                                               History::getUnlikeCountFromItem(item)};
        }
    }
    const auto& votes = hub->getVoteList();
    const auto entry = votes ? votes->get(*vid) : nullptr;
    if (!entry) return std::nullopt;
    return std::pair<int64_t, int64_t>{entry->likeCount(), entry->unlikeCount()};
}

// Balances are a consumer channel's.
bool votesApply(const std::shared_ptr<Contact>& contact) {
    return contact && contact->cType() != ContactTypeUser && !Version::isMesh();
}

}  // namespace

void TalkViewController::showReceivingVotes() {
    // Where votes do not apply the balance is hidden, but with no active incoming message the
    // method returns below and leaves the last balance standing.
    if (!votesApply(contact())) return hideReceivingVotes(true);
    const auto& engine = Tovik::getClient()->getMessageManager();
    const auto message = engine ? engine->getActiveMessageIn() : nullptr;
    if (!message) return;
    if (const auto counts = voteCounts(message->getVoteId())) setReceivingVoteCount(counts->first, counts->second);
}

void TalkViewController::setReceivingVoteCount(int64_t likeCount, int64_t unlikeCount) {
    // The contact header's detail is cleared even when the balance turns out to be zero, so a
    // sending balance or undelivered count does not linger there.
    hideExtraDetails(true);
    auto& l = *layout_;
    const int64_t balance = likeCount - unlikeCount;
    if (balance == 0) return hideReceivingVotes(true);
    // The sign is carried by colour and arrow, not by the text: 5 likes and 8 unlikes give -3,
    // shown as a red "3" with a down arrow. A tie, such as 4 and 4, has already returned above
    // with the votes hidden.
    l.labelReceivingVotes->text = std::to_string(balance > 0 ? balance : -balance);
    l.labelReceivingVotes->textColor = balance > 0 ? colorVoteTextGreen_ : colorVoteTextRed_;
    l.imageReceivingVotes->image = ThemeSettings::imageNamed(balance > 0 ? "up_arrow.png" : "down_arrow.png");
    hideReceivingVotes(false);
}

void TalkViewController::showSendingVotes() {
    if (!votesApply(contact())) return hideExtraDetails(true);
    const auto& engine = Tovik::getClient()->getMessageManager();
    const auto message = engine ? engine->getActiveMessageOut() : nullptr;
    // The vote id of an outgoing message is reached through its history item, so a message without
    // one changes nothing in the header.
    const auto item = message ? message->getHistoryItem() : nullptr;
    if (!item) return;
    if (const auto counts = voteCounts(item->vid())) setSendingVoteCount(counts->first, counts->second);
}

void TalkViewController::setSendingVoteCount(int64_t likeCount, int64_t unlikeCount) {
    auto& l = *layout_;
    const int64_t balance = likeCount - unlikeCount;
    if (balance == 0) return hideExtraDetails(true);
    // This label and image also serve the undelivered count, so the last setter to run wins. Text,
    // colour and picture are therefore all set each time; leaving one out would keep the other
    // use's look.
    l.labelExtraDetailsViewDefault->text = std::to_string(balance > 0 ? balance : -balance);
    l.labelExtraDetailsViewDefault->textColor = balance > 0 ? colorVoteTextGreen_ : colorVoteTextRed_;
    l.imageExtraDetailsViewDefault->image = ThemeSettings::imageNamed(balance > 0 ? "up_arrow.png" : "down_arrow.png");
    hideExtraDetails(false);
}

void TalkViewController::showOfflineMessages() {
    const auto shown = contact();
    // Only a user has this count. For other contacts the detail is left alone, since it may be
    // showing a channel's sending balance.
    if (!shown || shown->cType() != ContactTypeUser) return;
    setOfflineMessagesCount(Tovik::getClient()->getUndeliveredMessageCount(shown));
}

void TalkViewController::setOfflineMessagesCount(int64_t count) {
    if (count < 1) return hideExtraDetails(true);
    auto& l = *layout_;
    l.labelExtraDetailsViewDefault->text = std::to_string(count);
    l.labelExtraDetailsViewDefault->textColor = ThemeSettings::getTalkScreenTextColor();
    l.imageExtraDetailsViewDefault->image = ThemeSettings::imageNamed("uploaded_light.png");
    hideExtraDetails(false);
}

void TalkViewController::removeBadges() {
    // The members are reset after the labels leave their parent, so a second call finds nothing to
    // remove.
    if (labelPending_) labelPending_->removeFromSuperview();
    if (labelEyeCounter_) labelEyeCounter_->removeFromSuperview();
    labelPending_ = nullptr;
    labelEyeCounter_ = nullptr;
}

std::shared_ptr<Contact> TalkViewController::getChangedChannelType() {
    const auto shown = contact();
    if (!Version::isMesh() || !shown) return nullptr;
    const int type = shown->cType();
    // Only the two channel types have a counterpart. The lookup uses the same name with the other
    // type: a shown channel "Ops" is looked up as the group channel "Ops", and the reverse.
    if (type != ContactTypeChannel && type != ContactTypeGroupChannel) return nullptr;
    const auto list = Tovik::getClient()->getContactList();
    if (!list) return nullptr;
    return list->getContact(shown->name().value_or(""),
                            type == ContactTypeChannel ? ContactTypeGroupChannel : ContactTypeChannel);
}

// ---- Audio route and volume key ------------------------------------------------

void TalkViewController::startKnobSensor() { layout_->imageVolume->hidden = true; }

void TalkViewController::onAudioRouteChanged() {
    TLOG_INFO("Talk Screen Audio Route changed");
    // A route change while the client is in the background is only logged.
    if (!Tovik::getClient()->background()) hookUnhookVb();
}

// The next contact of the ring, as a swipe to the left.
void TalkViewController::onVolumeUpButtonPressed() { gestureSwipeLeft(); }

}  // namespace tovik
