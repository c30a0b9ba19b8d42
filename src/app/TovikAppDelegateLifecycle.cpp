// The transitions between active, inactive, background and terminated, the
// screens dropped and rebuilt over the background, and the delegate's timers.
#include "app/TovikAppDelegate.h"

#include "app/AlertReview.h"
#include "hub/Recents.h"
#include "audio/AudioHelperEx.h"
#include "config/TovikConfig.h"
#include "contacts/ProfileList.h"
#include "foundation/Constants.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/background/BackgroundTasks.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/ui/Window.h"
#include "media/Pixstash.h"
#include "ptt/AddressbookHelper.h"
#include "signin/AccountManager.h"
#include "signin/BackgroundSignin.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/Slydeck.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {

namespace {

constexpr double kAudioReturnDelaySeconds = 0.3;

// The visible-screen code of a list screen that may be dropped and restored:
// recents 29, contacts 16, channels 13; 0 for any other screen.
int screenTypeFromViewController(const std::shared_ptr<kit::ui::ViewController>& screen) {
    if (std::dynamic_pointer_cast<RecentsViewController>(screen)) return 29;
    if (std::dynamic_pointer_cast<ContactsViewController>(screen)) return 16;
    if (std::dynamic_pointer_cast<ChannelViewController>(screen)) return 13;
    return 0;
}

bool activeAccountOnline() {
    const auto account = AccountManager::getActiveAccount();
    return account && account->onlineStatus() != 0;
}

}  // namespace

void TovikAppDelegate::applicationWillResignActive() {
    TLOG_INFO("[QAD] applicationWillResignActive");
    if (!otherWindowsVisible()) addSnapshotView();
    Tovik::getClient()->willResignActive();
    stopReviewTimer();
    stopWorkTimer();
}

void TovikAppDelegate::applicationDidEnterBackground() {
    TLOG_INFO("[QAD] applicationDidEnterBackground");
    // The hub counts as in the background from now on, before its own entry runs.
    if (!backgroundStart()) setBackgroundStart(kit::Clock::nowSinceReferenceDate());
    setupKillProtection();
    Recents::saveRecents();
    stopWorkTimer();
    Tovik::saveAppEnteredForeground(0);
    Tovik::setAppBadge(true);
    const auto& hub = Tovik::getClient();
    if (!activeAccountOnline()) {
        const auto account = AccountManager::getActiveAccount();
        TLOG_INFO("[QAD] Entering background, active account [{}] is offline just leave.",
                  account ? account->username() + "@" + account->network() : std::string());
        hub->onBackground();
        return;
    }
    hub->saveContactList();
    AudioHelperEx::instance().configureMixWithOthers();
    const bool installed = kit::BackgroundTasks::setKeepAliveTimeout(
        static_cast<double>(Constants::getSnkaIntervalMobile()),
        [] { std::make_shared<BackgroundKeepAliveTimeout>()->run(); });
    if (installed) TLOG_INFO("[QAD] Successfully installed keep-alive handler");
    else TLOG_ERROR("[QAD] Failed to install keep-alive handler");
    unLoadViews();
    std::make_shared<BackgroundSignin>()->run();
}

void TovikAppDelegate::applicationWillEnterForeground() {
    removeSnapshotView();
    reloadViews();
    setStartedInBackground(false);
    setBackgroundStart(std::nullopt);
    startRemoteControlEvents(true);
    TLOG_INFO("[QAD] applicationWillEnterForeground");
    Tovik::saveAppEnteredForeground(kit::Clock::nowSinceReferenceDate());
    startReviewTimer();
    startWorkTimer();
    reachabilityChanged();
    kit::BackgroundTasks::clearKeepAliveTimeout();
    const auto& hub = Tovik::getClient();
    const auto account = AccountManager::getActiveAccount();
    const int networkStatus = static_cast<int>(isConnected());
    TLOG_INFO("[QAD] signingIn: {} signedIn {} networkStatus: {} accountStatus: {}", hub->signingIn(), hub->signedIn(),
              networkStatus, account ? account->onlineStatus() : 0);
    if (!hub->signingIn() && hub->isUserConfigured() && isConnected() && account && account->onlineStatus() != 0 &&
        account->everSuccessfullyLoggedIn() && !hub->signedIn())
        hub->signIn();
    hub->onForeground();
    checkForAlerts("alert");
    resetAudio();
    AudioHelperEx::instance().configureMixWithOthers();
}

void TovikAppDelegate::applicationDidBecomeActive() {
    Tovik::saveAppEnteredForeground(kit::Clock::nowSinceReferenceDate());
    startReviewTimer();
    startWorkTimer();
    Tovik::setAppBadgeChannelAndContactRequests();
    removeSnapshotView();
    kit::DispatchQueue::main()->after(kAudioReturnDelaySeconds, [] { AudioHelperEx::instance().returnFromBackground(); });
}

void TovikAppDelegate::applicationWillTerminate() {
    TLOG_INFO("[QAD] applicationWillTerminate");
    Tovik::saveAppEnteredForeground(0);
    stopReviewTimer();
    stopWorkTimer();
    stopKillProtectionTimer();
    TovikConfig::get()->removeApnToken();
    TovikConfig::get()->saveConfig();
    AccountManager::saveAccountList();
    Recents::saveRecents(true);
    const auto& hub = Tovik::getClient();
    if (hub->signedIn()) {
        TLOG_ERROR("[QAD] Tovik Signing out");
        hub->signOut();
    }
    startRemoteControlEvents(false);
}

// ---- Timers --------------------------------------------------------------------------

void TovikAppDelegate::startReviewTimer() {
    std::lock_guard lock(mutex_);
    if (timerRate_ || !AlertReview::shouldStartTimer()) return;
    TLOG_INFO("[QAD] StartReviewTimer: Starting timer");
    armReviewTimerLocked();
}

void TovikAppDelegate::armReviewTimerLocked() {
    const uint64_t arming = ++reviewTimerArming_;
    timerRate_ = kit::DispatchQueue::main()->after(kReviewTimerSeconds, [handle = handle_, arming] {
        {
            std::lock_guard lock(handle->mutex_);
            // A timer stopped while its firing was on its way does nothing.
            if (arming != handle->reviewTimerArming_) return;
            handle->timerRate_.reset();
        }
        handle->rateApp();
    });
}

void TovikAppDelegate::stopReviewTimer() {
    std::lock_guard lock(mutex_);
    ++reviewTimerArming_;
    if (timerRate_) kit::Clock::cancel(*std::exchange(timerRate_, std::nullopt));
}

bool TovikAppDelegate::reviewTimerRunning() const {
    std::lock_guard lock(mutex_);
    return timerRate_.has_value();
}

void TovikAppDelegate::startWorkTimer() {
    std::lock_guard lock(mutex_);
    if (detailWorkTimer_) return;
    TLOG_INFO("[QAD] StartWorkTimer: Starting timer");
    armWorkTimerLocked(++workTimerArming_);
}

void TovikAppDelegate::armWorkTimerLocked(uint64_t arming) {
    detailWorkTimer_ = kit::DispatchQueue::main()->after(kWorkTimerSeconds, [handle = handle_, arming] {
        {
            std::lock_guard lock(handle->mutex_);
            if (arming != handle->workTimerArming_) return;
            // Repeating: the next tick is armed before this one's work.
            handle->armWorkTimerLocked(arming);
        }
        handle->workTimer();
    });
}

void TovikAppDelegate::stopWorkTimer() {
    std::lock_guard lock(mutex_);
    ++workTimerArming_;
    if (detailWorkTimer_) kit::Clock::cancel(*std::exchange(detailWorkTimer_, std::nullopt));
}

bool TovikAppDelegate::workTimerRunning() const {
    std::lock_guard lock(mutex_);
    return detailWorkTimer_.has_value();
}

void TovikAppDelegate::rateApp() {
    if (review_) return;
    review_ = std::make_shared<AlertReview>(handle_);
    review_->showReviewPrompt();
}

void TovikAppDelegate::alertReview(AlertReview&, bool reschedule) {
    // The review may still be running its last lines: it goes after them.
    kit::DispatchQueue::main()->async([review = std::move(review_)] {});
    if (!reschedule) return;
    std::lock_guard lock(mutex_);
    if (timerRate_) kit::Clock::cancel(*timerRate_);
    armReviewTimerLocked();
}

// ---- Screens over the background -------------------------------------------------------

bool TovikAppDelegate::otherWindowsVisible() {
    lastActiveScreen_ = 0;
    talkScreenVisible_ = false;
    if (const auto stack = menuController_ ? menuController_->rootViewController() : nullptr) {
        const auto& screens = stack->viewControllers();
        const auto top = stack->topViewController();
        if (const int code = screenTypeFromViewController(top); code != 0) {
            lastActiveScreen_ = code;
        } else if (std::dynamic_pointer_cast<TalkViewController>(top) && screens.size() == 2 &&
                   screenTypeFromViewController(screens.front()) != 0 &&
                   Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen) {
            lastActiveScreen_ = screenTypeFromViewController(screens.front());
            talkScreenVisible_ = true;
        } else {
            return true;
        }
    }
    // A modal screen of the left menu, such as the user's own settings, is kept; the
    // menu presents from the side-menu container it sits in.
    if (menuController_ && menuController_->leftViewController() &&
        (menuController_->leftViewController()->presentedViewController() ||
         menuController_->presentedViewController())) {
        lastActiveScreen_ = 0;
        return true;
    }
    return false;
}

void TovikAppDelegate::unLoadViews() {
    if (otherWindowsVisible()) {
        uiUnloadedInBackground_ = false;
    } else {
        uiUnloadedInBackground_ = true;
        if (menuController_) {
            if (const auto& left = menuController_->leftViewController()) left->saveTableViewOffsets();
            menuController_->setRightViewController(nullptr);
            menuController_->setLeftViewController(nullptr);
            if (const auto stack = menuController_->rootViewController()) stack->popToRootViewControllerAnimated(false);
            menuController_->setRootViewController(nullptr);
        }
        if (window()->rootViewController() == menuController_) window()->setRootViewController(nullptr);
        menuController_.reset();
    }
    Pixstash::sharedImageCache()->clearMemory();
    Tovik::getProfileList()->clearRequestedProfiles();
    if (addressBookHelper_) addressBookHelper_->unloadAddressBook();
}

void TovikAppDelegate::reloadViews() {
    if (!uiUnloadedInBackground_) return;
    uiUnloadedInBackground_ = false;
    creatingRoot_ = true;
    menuController_ = Slydeck::withEmptyRoot();
    window()->setRootViewController(menuController_);
}

bool TovikAppDelegate::shouldLoadTalkScreenAfterReloadViews() {
    if (!talkScreenVisible_ || uiUnloadedInBackground_) return false;
    talkScreenVisible_ = false;
    return true;
}

void TovikAppDelegate::resetAudio() {
    auto& audio = AudioHelperEx::instance();
    const bool speaker = audio.speakerActive();
    TLOG_INFO("reset audio: {}", speaker ? "Yes" : "No");
    audio.activateSpeaker(speaker, false);
}

}  // namespace tovik
