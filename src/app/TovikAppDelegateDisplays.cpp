// The application delegate's window-level displays: the status-bar overlay, the
// talking and recording indicators, HUDs, information alerts, the snapshot and the
// window's root.
#include "app/TovikAppDelegate.h"

#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/ScreenNameTable.h"
#include "hub/StatusBarFunction.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/MessageEvents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/SnapshotView.h"
#include "kit/ui/Window.h"
#include "ui/account/CreateAccountViewController.h"
#include "ui/account/SignInViewController.h"
#include "ui/account/WelcomeViewController.h"
#include "ui/common/InformationAlert.h"
#include "ui/common/Slydeck.h"
#include "voice/MessageManager.h"

namespace tovik {

using nlohmann::json;

namespace {

// The visible-screen numbers these displays look at.
constexpr int kRecentsScreen = 29;
constexpr int kMediaViewerScreen = 50;
constexpr int kLocationScreen = 80;

bool inBackground() { return Tovik::getClient()->background(); }

// Gives 0 when the message is not an object, the key is missing or the value is not an integer; a
// value of 2.0 also gives 0, because it is held as a floating-point number.
int integerOf(const json& message, const char* key) {
    auto found = message.is_object() ? message.find(key) : message.end();
    return found != message.end() && found->is_number_integer() ? found->get<int>() : 0;
}

// Follows the same pattern as integerOf: whatever is missing or not a string comes back as empty
// text, so callers test for empty and need no error handling.
std::string textOf(const json& message, const char* key) {
    auto found = message.is_object() ? message.find(key) : message.end();
    return found != message.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

// ---- Window, root and account screens ---------------------------------------------

const std::shared_ptr<kit::ui::Window>& TovikAppDelegate::window() {
    // Built on first use, like the navigation stack and the side menu below. Reach all three
    // through their accessors, as the members are null until then.
    if (!window_) window_ = std::make_shared<kit::ui::Window>();
    return window_;
}

const std::shared_ptr<kit::ui::NavigationController>& TovikAppDelegate::navController() {
    // The welcome screen is pushed while the stack is built, so it lies at the bottom and the
    // account screens return to it when they are popped.
    if (!navController_) {
        navController_ = std::make_shared<kit::ui::NavigationController>();
        auto welcome = std::make_shared<WelcomeViewController>();
        welcome->delegate = handle_;
        navController_->pushViewController(welcome);
        // Black under the status bar on every account screen, as on the welcome screen
        // and behind the side menu: the stack's own view shows above its bar.
        navController_->view()->backgroundColor = kit::Color::blackColor();
    }
    return navController_;
}

const std::shared_ptr<Slydeck>& TovikAppDelegate::menuController() {
    if (!menuController_) menuController_ = Slydeck::withEmptyRoot();
    return menuController_;
}

void TovikAppDelegate::addNavBar() {
    // The root is set only when it differs, so repeated calls do not install the same controller
    // again. addNavBar and removeNavBar switch the one window between the account stack and the
    // side menu.
    if (window()->rootViewController() != navController()) window()->setRootViewController(navController());
}

void TovikAppDelegate::removeNavBar() {
    if (window()->rootViewController() != menuController()) window()->setRootViewController(menuController());
}

void TovikAppDelegate::showWelcomeScreen() { addNavBar(); }

void TovikAppDelegate::pushAccountScreen(const std::shared_ptr<AccountScreen>& screen, bool animated) {
    // The delegate is set before the push, so the screen can already report its result here when
    // it appears.
    screen->delegate = handle_;
    navController()->pushViewController(screen, animated);
}

void TovikAppDelegate::showExisting(bool animated) {
    pushAccountScreen(SignInViewController::init(), animated);
}

void TovikAppDelegate::showMeshLoginScreen(bool animated) {
    pushAccountScreen(SignInViewController::initWithMesh(true), animated);
}

void TovikAppDelegate::showSignUpScreen(bool animated) {
    pushAccountScreen(std::make_shared<CreateAccountViewController>(), animated);
}

// The account type is stored even when it opens no screen: 0 opens sign-up, 1 the sign-in to an
// existing account, 2 the mesh sign-in, and any other number leaves the welcome screen in place.
void TovikAppDelegate::welcomeViewController(WelcomeViewController&, int accountType) {
    window()->makeKeyAndVisible();
    accountType_ = accountType;
    switch (accountType) {
        case 0: showSignUpScreen(true); break;
        case 1: showExisting(true); break;
        case 2: showMeshLoginScreen(true); break;
        default: break;
    }
}

void TovikAppDelegate::signInViewController(SignInViewController&, bool result, const std::shared_ptr<AccountEntry>&) {
    // The sign-in screen is popped before the root changes, so the stack does not show it again
    // when addNavBar brings the stack back. The side menu becomes the root whatever the result;
    // only the invitation check depends on success.
    navController()->popViewControllerAnimated(true);
    removeNavBar();
    if (result) checkForInviteFromConfig();
}

void TovikAppDelegate::createAccountViewController(CreateAccountViewController&, bool,
                                                   const std::shared_ptr<AccountEntry>& account) {
    navController()->popViewControllerAnimated(true);
    removeNavBar();
    // The left controller is told after the side menu has become the root, so its profile prompt
    // appears in a window that already shows the menu.
    const auto& left = menuController()->leftViewController();
    left->showUpdateNewUserProfile();
    left->newAccountCreated(account);
}

void TovikAppDelegate::updateUserInfoViewController(UpdateUserInfoViewController&, bool) {
    navController()->popViewControllerAnimated(true);
    removeNavBar();
}

// ---- Status-bar overlay -------------------------------------------------------------

void TovikAppDelegate::showStatusBarMessage(const std::string& text, const std::string& imageName,
                                            const std::shared_ptr<Contact>& contact) {
    // The name and type shown come from the contact, so without one nothing is posted. Like most
    // overloads here, it is also silent in the background.
    if (inBackground() || !contact) return;
    Glimbar::sharedInstance().postFinishMessage(text, true, imageName, contact->name().value_or(""), contact->cType());
}

void TovikAppDelegate::showStatusBarMessage(const std::string& text, const std::optional<std::string>& imageName,
                                            const std::string& stringData, int function, double duration) {
    if (inBackground()) return;
    Glimbar::sharedInstance().postFinishMessageWithStringData(text, true, imageName, stringData, function, duration);
}

void TovikAppDelegate::showStatusBarMessage(const std::string& text, double seconds, const std::string& imageName) {
    if (inBackground()) return;
    Glimbar::sharedInstance().postFinishMessage(text, seconds, true, imageName);
}

void TovikAppDelegate::showStatusBarMessage(const std::string& text, double seconds, const std::string& imageName,
                                            const std::shared_ptr<Contact>& contact) {
    if (inBackground() || !contact) return;
    Glimbar::sharedInstance().postFinishMessage(text, true, imageName, contact->name().value_or(""), contact->cType(),
                                                seconds);
}

void TovikAppDelegate::showStatusBarMessage(const json& message) {
    // The dictionary is passed on as it is, with no background check of its own.
    Glimbar::sharedInstance().postMessageDictionary(message);
}

void TovikAppDelegate::statusBarOverlayHide() {
    if (inBackground()) return;
    Glimbar::sharedInstance().clear();
}

// Turns a press on the overlay into an action. The contact is looked up by name and type, and may
// stay null when the name is empty or the list does not hold it. Each path then ends by hiding the
// overlay, except a press on the recording bar.
void TovikAppDelegate::statusBarOverlayPressed(const json& message) {
    const std::string name = textOf(message, "MessageContactName");
    const int function = integerOf(message, "MessageFunction");
    const int type = integerOf(message, "MessageContactType");
    const auto& hub = Tovik::getClient();
    std::shared_ptr<Contact> contact;
    if (!name.empty()) contact = hub->getContactList()->getContact(name, type);
    // A contact message needs only the selection, and returns once the overlay is hidden. If no
    // contact was found, control goes on to the switch.
    if (function == StatusBarContactMessage && contact) {
        hub->selectContact(contact);
        statusBarOverlayHide();
        return;
    }
    switch (function) {
        // The name travels beside the contact because the contact can be null here, for example
        // when the request comes from someone who is not in the list.
        case 1:
        case 2:
        case 3: hub->statusBarNotificationEvent(function, contact, name); break;
        case StatusBarPictureMessage:
        case StatusBarLocationMessage: {
            const int screen = function == StatusBarPictureMessage ? kMediaViewerScreen : kLocationScreen;
            // If the matching viewer is already on screen there is nothing to open. The break
            // still reaches the hide at the end, so the overlay goes away.
            if (Tovik::getVisibleScreen() == screen) break;
            if (contact) hub->selectContact(contact);
            hub->statusBarNotificationEvent(function, contact, textOf(message, "MessageString"));
            break;
        }
        // Returning here skips the hide: the recording bar stays up while sending lasts, and
        // showHideStatusRecordingMain removes it.
        case StatusBarRecording: return;
        default: break;
    }
    statusBarOverlayHide();
}

// ---- Recording and talking ------------------------------------------------------------

void TovikAppDelegate::showHideStatusRecording() {
    // On the main thread the work runs before this returns; from another thread it is queued and
    // the caller does not wait.
    if (kit::RunLoop::isMainThread()) {
        showHideStatusRecordingMain();
        return;
    }
    kit::DispatchQueue::main()->async([this] { showHideStatusRecordingMain(); });
}

// Brings the recording bar in line with the current state. The bar belongs on screen only while a
// message is being sent and the talk screen is not visible. In both other cases it is cleared if
// showing, and no new timer is started, so the repeated check ends there.
void TovikAppDelegate::showHideStatusRecordingMain() {
    auto& glimbar = Glimbar::sharedInstance();
    const auto& hub = Tovik::getClient();
    if (!hub->getMessageManager()->isSending()) {
        if (glimbar.isRecordShowing()) glimbar.clear();
        return;
    }
    if (Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen) {
        if (glimbar.isRecordShowing()) glimbar.clear();
        return;
    }
    // The bar is posted once and left alone by later checks. In the background
    // showStatusBarMessage posts nothing, but the timer below still runs, so a later check can
    // post the bar after the return to the foreground.
    if (!glimbar.isRecordShowing()) {
        const auto contact = hub->getMessageManager()->getOutgoingContact();
        const std::string name = contact ? contact->displayName() : std::string();
        showStatusBarMessage(SystemHelper::localize("statusbar_you_are_talking_to", "%contact%", name),
                             std::string("microphone_w.png"), "", StatusBarRecording, 0);
    }
    // The old timer is cancelled before a new one starts. Calls also come from message events, and
    // without this each of them would add its own chain of repeating checks.
    stopRecordingBarTimer();
    startRecordingBarTimer();
}

void TovikAppDelegate::startRecordingBarTimer() {
    recordingBarTimer_ = kit::DispatchQueue::main()->after(kRecordingBarSeconds, [this] {
        // This timer has fired, so its number is forgotten before the next check; otherwise
        // stopRecordingBarTimer would try to cancel a timer that is already spent.
        recordingBarTimer_.reset();
        showHideStatusRecording();
    });
}

void TovikAppDelegate::stopRecordingBarTimer() {
    if (recordingBarTimer_) kit::Clock::cancel(*recordingBarTimer_);
    recordingBarTimer_.reset();
}

void TovikAppDelegate::showTalking() {
    // Its caller, the event reaction, runs on the main thread: waiting there for the
    // main queue would never return.
    if (kit::RunLoop::isMainThread()) {
        showTalkingMain();
        return;
    }
    // Off the main thread the caller waits until the display work is done, unlike
    // showHideStatusRecording, which only queues it.
    kit::DispatchQueue::main()->sync([this] { showTalkingMain(); });
}

void TovikAppDelegate::showTalkingMain() {
    const int screen = Tovik::getVisibleScreen();
    // No notice is posted on the talk screen or the recents screen.
    if (screen == ScreenNameTable::kTalkScreen || screen == kRecentsScreen) return;
    const auto& manager = Tovik::getClient()->getMessageManager();
    if (!manager->isReceiving()) return;
    const auto contact = manager->getIncomingContact();
    if (!contact) return;
    std::string text;
    if (contact->cType() == ContactTypeUser) {
        const std::string speaker = contact->name().value_or("");
        // A user without a name would leave a gap in the sentence, so nothing is posted.
        if (speaker.empty()) return;
        text = SystemHelper::localize("statusbar_contact_talking", "%user%", speaker);
    } else {
        // The speaker of a channel comes with the message's author, which the voice
        // engine does not hand out yet: without one nothing is posted.
        return;
    }
    showStatusBarMessage(text, "history_play.png", contact);
}

void TovikAppDelegate::showPendingMessage(const PendingMessageEvent& event) {
    const auto contact = event.contact();
    if (!contact) return;
    // A pending message from the contact that is already active is not announced.
    const auto active = Tovik::getClient()->activeContact();
    if (active && active->equals(contact)) return;
    const auto author = event.author();
    std::string text;
    if (contact->cType() != ContactTypeUser && author) {
        // The text has two placeholders and is filled in two steps: localize puts in the author,
        // then replace puts in the channel. With author Ann and channel Ops, %user% becomes Ann
        // and %contact% becomes Ops.
        text = text::replace(SystemHelper::localize("statusbar_contact_talking_to", "%user%", author->getDisplayName()),
                             "%contact%", contact->displayName());
    } else if (const std::string name = contact->displayName(); !name.empty()) {
        text = SystemHelper::localize("statusbar_contact_talking", "%user%", name);
    }
    showStatusBarMessage(text, kPendingMessageSeconds, "incoming.png", contact);
}

// ---- HUDs ---------------------------------------------------------------------------

std::shared_ptr<kit::ui::ProgressHud> TovikAppDelegate::showBusyHud(bool show, const std::string& text) {
    if (show) {
        // hudBusy_ marks a HUD in progress. A second request gets the HUD that is already up, and
        // its own text is ignored; use updateBusyHudText to change the details line.
        if (hudBusy_) return hud_;
        hudBusy_ = true;
        hud_ = kit::ui::ProgressHud::showHUDAddedTo(window());
        hud_->delegate = handle_;
        hud_->setLabelText(text);
        return hud_;
    }
    // The flag falls at once while the HUD is still fading. hud_ is kept until hudWasHidden lets
    // it go, so the returned pointer may be a HUD on its way out, or null if none was shown.
    if (hud_) hud_->hide(true, 0.1);
    hudBusy_ = false;
    return hud_;
}

void TovikAppDelegate::updateBusyHudText(const std::string& text) {
    // showTextHud lowers hudBusy_ before it returns, so this does not overwrite the text of such a
    // HUD.
    if (hudBusy_ && hud_) hud_->setDetailsLabelText(text);
}

void TovikAppDelegate::showTextHud(int seconds, const std::string& text) {
    // A text HUD gives way to a busy one: while hudBusy_ is set, the text is dropped and not
    // queued.
    if (hudBusy_) return;
    hudBusy_ = true;
    hud_ = std::make_shared<kit::ui::ProgressHud>();
    hud_->setFrame(window()->bounds());
    window()->addSubview(hud_);
    hud_->delegate = handle_;
    hud_->mode = kit::ui::ProgressHud::Mode::CustomView;
    auto busy = std::make_shared<kit::ui::ImageView>();
    busy->image = ThemeSettings::imageNamed("busy.png");
    hud_->customView = busy;
    hud_->setLabelText("");
    hud_->setDetailsLabelText(text);
    hud_->detailsLabel()->font = kit::Font::boldSystemFont(16);
    hud_->show(true);
    // The hide is scheduled right after the show, so the HUD goes away by itself after the given
    // seconds and no caller has to close it.
    hud_->hide(true, seconds);
    // A busy HUD may take its place before it hides.
    hudBusy_ = false;
}

void TovikAppDelegate::hudWasHidden(kit::ui::ProgressHud& hud) {
    hud.removeFromSuperview();
    // Compared by address, because hud_ may already hold a newer HUD when an older one finishes
    // hiding; dropping it unconditionally would lose the newer one.
    if (hud_.get() == &hud) hud_.reset();
    hudBusy_ = false;
}

// ---- Information alerts ----------------------------------------------------------------

void TovikAppDelegate::alertMessage(const std::string& message, const std::string& title,
                                    const std::string& cancelButtonText) {
    // An empty title or button text falls back to the localized default. This alert is not kept in
    // a member, so it does not replace an earlier one.
    auto alert = kit::ui::AlertView::make(title.empty() ? SystemHelper::localize("alert_information") : title, message,
                                          handle_,
                                          cancelButtonText.empty() ? SystemHelper::localize("button_dismiss")
                                                                   : cancelButtonText,
                                          {});
    alert->show();
}

void TovikAppDelegate::alertMessage(const std::string& message, bool showSettingsButton) {
    // At most one alert is held in alertConfirm_. The old one loses its delegate before it is
    // dismissed, so closing it by code is not reported here as a button press by the user.
    if (alertConfirm_) {
        alertConfirm_->delegate.reset();
        alertConfirm_->dismissWithClickedButtonIndex(0, false);
        alertConfirm_.reset();
    }
    alertConfirm_ = makeInformationAlert(message, handle_, showSettingsButton);
    alertConfirm_->show();
}

void TovikAppDelegate::alertMessage(const std::string& message) { alertMessage(message, false); }

// ---- Snapshot -------------------------------------------------------------------------

std::shared_ptr<kit::ui::ImageView> TovikAppDelegate::viewSnapshot() {
    auto snapshot = kit::ui::snapshotView(*window());
    // The tag is how addSnapshotView and removeSnapshotView find the view again; no member holds
    // it.
    snapshot->tag = kSnapshotTag;
    return snapshot;
}

void TovikAppDelegate::addSnapshotView() {
    // A snapshot that is already up stays, so repeated calls do not stack copies and one removal
    // is enough.
    if (window()->viewWithTag(kSnapshotTag)) return;
    window()->addSubview(viewSnapshot());
}

void TovikAppDelegate::removeSnapshotView() {
    if (auto snapshot = window()->viewWithTag(kSnapshotTag)) snapshot->removeFromSuperview();
}

}  // namespace tovik
