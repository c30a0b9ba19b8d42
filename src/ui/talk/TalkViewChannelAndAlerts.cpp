// The talk screen's actions that leave the talk display: connecting and
// disconnecting a channel with its password prompt, the answers of its alerts, the
// call alert (the composer, or an empty alert at once on a long press) and leaving
// a conversation. Main thread.
#include "app/TovikAppDelegate.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Recents.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/audio/SystemSound.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextField.h"
#include "kit/ui/UrlOpener.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/ChannelPower.h"
#include "ui/common/InformationAlert.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/Slydeck.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {

namespace {
constexpr const char* kSettingsUrl = "app-settings:";

// Alerts are told apart by the title they show, so an alert and its case in alertFinished must use
// the same localization key. Upper and lower case make no difference.
bool sameTitle(const std::string& title, const char* key) {
    return text::equalsIgnoreCase(title, SystemHelper::localize(key));
}
}  // namespace

// ---- Channel connection --------------------------------------------------------------------

void TalkViewController::onPowerButton() {
    const auto hub = Tovik::getClient();
    const auto shown = contact();
    const auto list = hub->getContactList();
    if (!hub->signedIn() || !shown || !list) return;
    const std::string name = shown->name().value_or("");
    // The name has to be known as a channel, listed or trending; for other contacts the button
    // does nothing.
    if (!list->getChannel(name) && !list->getTrendingChannel(name)) return;
    powerButtonPressed_ = true;
    channelConnected_ = !shown->isOnline();
    connectDisconnectChannel(!shown->isOnline());
}

void TalkViewController::connectDisconnectChannel(bool connect) {
    const auto shown = contact();
    if (!std::dynamic_pointer_cast<Channel>(shown)) return;
    // The flag takes the state the channel is heading for before the hub has answered: a channel
    // that is online gives false at once. Cancelling the password prompt sets it back to the real
    // state in alertFinished.
    channelConnected_ = !shown->isOnline();
    setRightNavButton();
    const std::string name = shown->name().value_or("");
    const auto list = Tovik::getContactList();
    const auto channel = list ? list->getChannel(name) : nullptr;
    if (!channel) {
        TLOG_ERROR("[TS]->connectDisconnectChannel nil contact!!");
        return;
    }
    // The list's own object replaces the one shown. This comes before the switch because
    // getPasswordForChannel reads the channel back through contact().
    setContact(channel);
    // A false result does not open the prompt by itself: getPasswordForChannel goes on only if the
    // channel reports its password as invalid.
    if (!switchChannelPower(*channel, connect, false)) return getPasswordForChannel();
    if (!connect) {
        stopAvPlayer();
        showModeratorToolsAndForceHidden(true);
        showUntrustedMenuAndForceHidden(true);
    }
}

void TalkViewController::getPasswordForChannel() {
    const auto channel = std::dynamic_pointer_cast<Channel>(contact());
    // One prompt at a time: alertPrompt_ stays set until alertFinished or viewDidDisappear clears
    // it, so a repeated refusal opens no second one.
    if (!channel || !channel->isPasswordInvalid() || alertPrompt_) return;
    alertPrompt_ = AlertPromptView::showChannelPassword(std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()));
}

// ---- Alert answers -------------------------------------------------------------------------

void TalkViewController::clickedButtonAtIndex(kit::ui::AlertView& alert, int index) { alertFinished(index, alert); }

// The return key closes the prompt without a click: its dismissal is the one answer.
void TalkViewController::didDismissWithButtonIndex(kit::ui::AlertView& alert, int index) {
    // A dismissal counts only for a prompt with its dismissed flag set. For the rest
    // clickedButtonAtIndex is the answer, so no alert is handled twice.
    const auto* prompt = dynamic_cast<AlertPromptView*>(&alert);
    if (prompt && prompt->dismissed) alertFinished(index, alert);
}

// Sorts an answer by tag, by kind of contact and by title, and the order matters. The settings
// alert comes first, for it can appear over any contact. Then a plain channel's alert counts as
// its password prompt unless it is about image sharing. Conversations are kept out of that case so
// that their leave and rename answers reach the end.
void TalkViewController::alertFinished(int index, kit::ui::AlertView& alert) {
    alertPrompt_ = nullptr;
    const bool cancel = index == alert.cancelButtonIndex;
    const auto shown = contact();
    const auto channel = std::dynamic_pointer_cast<Channel>(shown);
    const auto conversation = std::dynamic_pointer_cast<Conversation>(shown);
    const auto hub = Tovik::getClient();
    if (index == 1 && alert.tag == kSettingsAlertTag) {
        if (Tovik::iOsMajorVersion() > 7) kit::ui::UrlOpener::openURL(kSettingsUrl);
        return;
    }
    if (channel && !conversation && !sameTitle(alert.title, "title_image_sharing")) {
        // Undoes the flip made in connectDisconnectChannel: the channel's real state goes back
        // into the flag and the navigation button is set again.
        if (cancel) {
            channelConnected_ = channel->isOnline();
            setRightNavButton();
            return;
        }
        const auto* prompt = dynamic_cast<AlertPromptView*>(&alert);
        if (!prompt) return;
        // The mark is cleared before the new attempt, since getPasswordForChannel prompts for as
        // long as it is set. Only a new refusal should bring the prompt back.
        channel->setInvalidPassword(false);
        channel->setPhoneVerificationRequirement(0);
        hub->connectChannel(channel->name().value_or(""), prompt->enteredText(), false);
        return;
    }
    if (cancel) return;
    if (channel && sameTitle(alert.title, "title_image_sharing")) {
        // The consent is stored first, then cameraPressed runs with all its own checks, so the
        // camera may still not open, for instance if the user is muted.
        channel->setAllowImages(true);
        hub->invalidateContactList();
        cameraPressed();
        return;
    }
    if (conversation && sameTitle(alert.title, "title_leave_conversation")) {
        // The screen stops listening before the hub leaves the conversation, so the leaving is not
        // reported to a screen that is about to close.
        hub->removeListener(self());
        hub->leaveConversation(conversation);
        Recents::removeEntry(conversation);
        onConversationLeft();
    } else if (conversation && sameTitle(alert.title, "rename_conversation")) {
        const auto field = alert.textFieldAtIndex(0);
        hub->renameConversation(conversation, field ? field->text : std::string());
    }
}

void TalkViewController::alertMessage(const std::string& message, bool showSettingsOptions) {
    closeCurrentAlertView();
    currentAlertView_ = makeInformationAlert(message, std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()),
                                             showSettingsOptions);
    currentAlertView_->show();
}

// An information alert that is replaced or left behind answers no one.
void TalkViewController::closeCurrentAlertView() {
    if (!currentAlertView_) return;
    // The delegate goes first, or the dismissal below could come back to alertFinished as button
    // 0. The destructor calls this method too, so it must not use self().
    currentAlertView_->delegate.reset();
    if (currentAlertView_->isVisible()) currentAlertView_->dismissWithClickedButtonIndex(0, false);
    currentAlertView_ = nullptr;
}

// ---- Call alert ----------------------------------------------------------------------------

void TalkViewController::onButtonCallAlert() {
    const auto shown = contact();
    if (!shown) return;
    if (Tovik::getClient()->maxOfflineAlertsFor(shown)) {
        alertMessage(SystemHelper::localize("max_offline_alerts_for_contact"));
        return;
    }
    auto composer = AlertMessageViewController::initWithContact(shown);
    // This is tovik's own AlertViewDelegate, which hears the composer, not the kit's interface of
    // the same name that the alerts above use.
    composer->setDelegate(std::static_pointer_cast<tovik::AlertViewDelegate>(self()));
    auto stack = SafeNavigationController::initWithRootViewController(composer);
    // The side-menu container presents it; a screen shown without one presents it itself.
    const auto& deck = TovikAppDelegate::sharedInstance().menuController();
    // A side menu that exists but is not in a window cannot present anything, so its view must be
    // loaded and on screen; otherwise this screen presents.
    const bool deckShows = deck && deck->isViewLoaded() && deck->view()->window();
    kit::ui::ViewController* presenter = deckShows ? static_cast<kit::ui::ViewController*>(deck.get()) : this;
    presenter->presentViewController(stack, true);
}

// A long press is reported in several states; acting on Began alone sends one alert per press.
// Only a User gets this quick alert, and the offline limit holds here as it does for the composer.
void TalkViewController::onButtonCallAlertLongPress(kit::ui::GestureRecognizer& recognizer) {
    const auto shown = contact();
    if (recognizer.state() != kit::ui::GestureRecognizer::State::Began || !std::dynamic_pointer_cast<User>(shown)) {
        return;
    }
    const auto hub = Tovik::getClient();
    if (hub->maxOfflineAlertsFor(shown)) {
        alertMessage(SystemHelper::localize("max_offline_alerts_for_contact"));
        return;
    }
    TLOG_DEBUG("[TS]Long press of call alert button -- send default call alert");
    hub->sendUserAlert(shown, "", nullptr, false);
    kit::audio::SystemSound::vibrate();
    showToast(SystemHelper::localize("toast_alert_sent"));
}

// The composer is dismissed by whoever presented it.
void TalkViewController::alertMessageViewController(AlertMessageViewController& composer) {
    // The composer is normally the root of its own navigation stack, and it is that stack which
    // was presented, so the stack is asked for its presenter first.
    const auto presenter = composer.navigationController() ? composer.navigationController()->presentingViewController()
                                                           : composer.presentingViewController();
    if (presenter) presenter->dismissViewControllerAnimated(true);
}

// ---- Camera -------------------------------------------------------------------------------

void TalkViewController::cameraPressed() {
    const auto hub = Tovik::getClient();
    const auto shown = contact();
    if (!shown) return;
    // Signed in, the contact must be online; signed out, available history is enough. So an
    // offline contact is refused while signed in, but may be accepted while signed out.
    const bool reachable = hub->signedIn() ? shown->isOnline() : hub->isHistoryAvailable();
    if (!reachable) return;
    if (hub->maxOfflineImagesFor(shown)) {
        alertMessage(SystemHelper::localize("max_offline_images_for_contact"));
        return;
    }
    if (const auto channel = std::dynamic_pointer_cast<Channel>(shown); channel && channel->amIMuted()) {
        alertMessage(SystemHelper::localize("cant_send_messages_when_muted"));
        return;
    }
    // The moderator sub-channel stays while the camera shows.
    stayOnSubchannel_ = true;
    auto camera = CameraViewController::initWithContact(shown);
    camera->delegate = std::static_pointer_cast<CameraViewControllerDelegate>(self());
    // The push makes this screen disappear, and viewWillDisappear reads stayOnSubchannel_, so the
    // flag has to be set by now. viewWillAppear clears it on return.
    if (const auto navigation = navigationController()) navigation->pushViewController(camera, true);
}

// The image is not used here; the answer only takes the camera off the stack and brings the
// navigation bar back.
void TalkViewController::cameraViewController(CameraViewController&, std::shared_ptr<const kit::Image>) {
    if (const auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        navigation->popViewControllerAnimated(true);
    }
}

// If the delegate is the side menu, it picks the next screen and the stack is left alone.
// Otherwise the stack goes back to its root, not just one step.
void TalkViewController::onConversationLeft() {
    if (auto menu = std::dynamic_pointer_cast<LeftNavigationViewController>(delegate())) {
        menu->selectController(3, 2);
        return;
    }
    if (const auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        navigation->popToRootViewControllerAnimated(true);
    }
}

}  // namespace tovik
