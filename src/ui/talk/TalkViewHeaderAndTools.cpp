// The talk screen's header buttons, pictures, details, tool menus, recents ring and
// events in the form the contact display and the message state rely on; the
// options and power buttons, profile downloads, votes, moderator panels and menus,
// gestures and the full event handling build on these. Main thread.
#include <any>

#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/Event.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/Slydeck.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {

// ---- Navigation bar ----------------------------------------------------------------------

void TalkViewController::setRightNavButton() {
    navigationItem()->setRightBarButtonItems({});
    setLeftNavButton();
}

void TalkViewController::setLeftNavButton() {
    std::weak_ptr<TalkViewController> weakSelf = self();
    auto call = [weakSelf](void (TalkViewController::*action)()) {
        return [weakSelf, action] {
            if (auto screen = weakSelf.lock()) ((*screen).*action)();
        };
    };
    navigationItem()->setLeftBarButtonItems(
        {showSlideMenuButton_
             ? UINavigationBarTovik::createButtonItem("nav_menu_icon.png", call(&TalkViewController::slideNav))
             : UINavigationBarTovik::createButtonItem("back_arrow.png", call(&TalkViewController::onBackPressed))});
}

void TalkViewController::onBackPressed() {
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

// ---- Pictures and details -----------------------------------------------------------------

void TalkViewController::setProfilePicture(const std::shared_ptr<Contact>& shown) {
    if ((kuratedUser_ && talkType_ != kTalkChannel) || !shown) return;
    auto& l = *layout_;
    const char* picture = shown->isEcho()                        ? "TovikIcon.png"
                          : shown->cType() == ContactTypeUser ? "UserPlaceholder.png"
                                                                : "ChannelPlaceholder.png";
    l.imageProfile->image = ThemeSettings::imageNamed(picture);
    l.buttonShowProfile->accessibilityLabel = SystemHelper::localize("title_profile") + " " + shown->displayName();
    adjustForMesh();
}

void TalkViewController::setUntrustedProfilePicture(const std::shared_ptr<User>&) {
    layout_->imageUntrustedProfile->image =
        ThemeSettings::imageNamed(talkType_ == kTalkModerators ? "ChannelPlaceholder.png" : "UserPlaceholder.png");
}

void TalkViewController::adjustForMesh() {
    layout_->imageProfile->hidden = Version::isMesh();
    layout_->imageMeshStateReceiving->hidden = true;
}

void TalkViewController::hideExtraDetails(bool hide) {
    auto& l = *layout_;
    l.labelExtraDetailsViewDefault->hidden = hide;
    l.imageExtraDetailsViewDefault->hidden = hide;
    if (hide) l.labelExtraDetailsViewDefault->text.clear();
}

void TalkViewController::showReceivingVotes() {
    layout_->labelReceivingVotes->hidden = true;
    layout_->labelReceivingVotes->text.clear();
    layout_->imageReceivingVotes->hidden = true;
}

void TalkViewController::showSendingVotes() { hideExtraDetails(true); }

void TalkViewController::showOfflineMessages() {
    const auto shown = contact();
    if (!shown || shown->cType() != ContactTypeUser) return;
    const int32_t count = Tovik::getClient()->getUndeliveredMessageCount(shown);
    if (count < 1) {
        hideExtraDetails(true);
        return;
    }
    auto& l = *layout_;
    l.labelExtraDetailsViewDefault->text = std::to_string(count);
    l.labelExtraDetailsViewDefault->textColor = ThemeSettings::getTalkScreenTextColor();
    l.imageExtraDetailsViewDefault->image = ThemeSettings::imageNamed("uploaded_light.png");
    hideExtraDetails(false);
}

void TalkViewController::showCameraButton() {
    auto& l = *layout_;
    const auto shown = contact();
    const auto* config = TovikConfig::get();
    bool show = shown && (!Version::isMesh() || config->allowImageMessage());
    if (show && std::dynamic_pointer_cast<Channel>(shown)) show = shown->isOnline();
    if (show && shown->isEcho()) show = false;
    if (const auto user = std::dynamic_pointer_cast<User>(shown); show && user && !user->authorized()) show = false;
    l.buttonCamera->hidden = !show;
    l.imageCamera->hidden = !show;
    if (show && config->allowImageMessage()) setCameraImageAlpha();
}

void TalkViewController::setActiveScreenButtons() {}

void TalkViewController::removeBadges() {
    if (labelPending_) labelPending_->removeFromSuperview();
    if (labelEyeCounter_) labelEyeCounter_->removeFromSuperview();
    labelPending_ = nullptr;
    labelEyeCounter_ = nullptr;
}

std::shared_ptr<Contact> TalkViewController::getChangedChannelType() {
    const auto shown = contact();
    if (!Version::isMesh() || !shown) return nullptr;
    const int type = shown->cType();
    if (type != ContactTypeChannel && type != ContactTypeGroupChannel) return nullptr;
    const auto list = Tovik::getClient()->getContactList();
    if (!list) return nullptr;
    return list->getContact(shown->name().value_or(""),
                            type == ContactTypeChannel ? ContactTypeGroupChannel : ContactTypeChannel);
}

// ---- Tools and menus ------------------------------------------------------------------------

// No tool menu is offered until the moderator tools and menus are there.
void TalkViewController::setToolMenu() { toolMenu_ = 0; }

bool TalkViewController::trustedUser() {
    const auto channel = std::dynamic_pointer_cast<Channel>(contact());
    if (!channel || !channel->isOnline() || !channel->isKurat()) return true;
    const bool tools = channel->isMine() || channel->isModerator() || channel->isAdmin();
    return tools || channel->amITrusted();
}

void TalkViewController::showModeratorToolsAndForceHidden(bool forceHidden) {
    if (forceHidden) layout_->viewModeratorTools->setVisible(false);
}

void TalkViewController::disconnectFromKuratedUser() {
    kuratedUser_ = nullptr;
    talkType_ = kTalkChannel;
}

void TalkViewController::showUntrustedMenuAndForceHidden(bool forceHidden) {
    if (forceHidden) layout_->viewModeratorSelections->setVisible(false);
}

// The panels open and close as a whole until they slide.
void TalkViewController::onButtonModeratorTools() {
    auto& tools = *layout_->viewModeratorTools;
    tools.setVisible(!tools.visible());
}

void TalkViewController::onButtonModSelections() {
    auto& selections = *layout_->viewModeratorSelections;
    selections.setVisible(!selections.visible());
}

void TalkViewController::moderatorToolsView(ModeratorToolsView&, const std::string&, int, double) {}

void TalkViewController::moderatorToolSelectionView(ModeratorToolSelectionView&, int) {}

// ---- Audio route and volume key ------------------------------------------------

void TalkViewController::startKnobSensor() { layout_->imageVolume->hidden = true; }

void TalkViewController::onAudioRouteChanged() {
    TLOG_INFO("Talk Screen Audio Route changed");
    if (!Tovik::getClient()->background()) hookUnhookVb();
}

// The next contact of the ring, as a swipe to the left.
void TalkViewController::onVolumeUpButtonPressed() { gestureSwipeLeft(); }

// ---- Events ----------------------------------------------------------------------------------

// The base screen's reaction (opening a talk screen) is not wanted here: a selected
// contact is shown on this screen instead.
void TalkViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (!event) return;
    switch (event->type()) {
        case EVENT_SELECT_CONTACT: onContactSelected(*event); break;
        case EVENT_MESSAGE_STATE_CHANGED: onMessageStateChanged(); break;
        case EVENT_CONTACT_LIST_CHANGED:
        case EVENT_CONTACTS_CHANGED:
        case EVENT_SIGN_IN_COMPLETED:
        case EVENT_SIGN_OUT_COMPLETED: updateContact(); break;
        case EVENT_CHANNEL_USERS_RECEIVED: getUsers(); break;
        case EVENT_VOICE_INTRO_READY: playVoiceFileIfNeeded(); break;
        case INVALID_CHANNEL_PASSWORD: getPasswordForChannel(); break;
        case EVENT_RECENTS_CHANGED: loadRecents(); break;
        case EVENT_VISUAL: onVisualEvent(*event); break;
        default: break;
    }
}

// The remote control's previous item moves the ring to the next contact and its next
// item to the previous one, as the control has always done.
void TalkViewController::onVisualEvent(const Event& event) {
    const auto* visual = dynamic_cast<const VisualEvent*>(&event);
    if (!visual) return;
    if (visual->visualType() == VisualEvent::VISUAL_PREVIOUS_ITEM) {
        gestureSwipeLeft();
    } else if (visual->visualType() == VisualEvent::VISUAL_NEXT_ITEM) {
        gestureSwipeRight();
    }
}

void TalkViewController::onContactSelected(const Event& event) {
    const auto* selected = dynamic_cast<const ObjectEvent*>(&event);
    const auto object = selected ? selected->object() : std::any();
    const auto* candidate = std::any_cast<std::shared_ptr<Contact>>(&object);
    if (!candidate || !*candidate || (*candidate)->isSame(contact())) return;
    const bool background = Tovik::getClient()->background();
    showModeratorToolsAndForceHidden(true);
    showUntrustedMenuAndForceHidden(true);
    disconnectFromKuratedUser();
    switchContact(*candidate);
    if (background) {
        updatesPending_ = true;
        return;
    }
    getUsers();
    TLOG_DEBUG("EVENT_SELECT_CONTACT -> updateContact");
    onMessageStateChanged();
}

}  // namespace tovik
