// The launch in its order and the automatic sign-in.
#include "app/TovikAppDelegate.h"

#include "app/AlertReview.h"
#include "app/Alerts.h"
#include "app/AnalyticsTrackerImpl.h"
#include "app/RemoteControlTalk.h"
#include "audio/AudioHelperEx.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ThreadName.h"
#include "kit/app/Application.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/push/PushRegistry.h"
#include "kit/push/RemoteNotifications.h"
#include "kit/remote/VolumeKeys.h"
#include "kit/ui/ApplicationState.h"
#include "kit/ui/StatusBar.h"
#include "kit/ui/Window.h"
#include "media/Pixstash.h"
#include "ptt/AddressbookHelper.h"
#include "signin/AccountManager.h"
#include "signin/BackgroundLogonStart.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/Slydeck.h"

#include <cstdlib>
#include <ctime>

namespace tovik {

namespace {

constexpr const char* kInstallDateKey = "installDate";
// Platform 8.2 brought the watch link.
bool platformHasWatch() {
    const int major = Tovik::iOsMajorVersion();
    const int minor = Tovik::iOsMinorVersion();
    return (major > 7 && minor > 1) || major > 8;
}

}  // namespace

bool TovikAppDelegate::didFinishLaunchingWithOptions(const nlohmann::json& launchOptions) {
    kit::setCurrentThreadName("Tovik_Main");
    // The common views' interface files, before any screen loads one.
    registerCommonNibs();
    arrayResumes_.fill(0);
    startRemoteControlEvents(false);
    setRouteViewVisible(false);
    {
        std::lock_guard lock(mutex_);
        alertUsername_.reset();
        alertType_.reset();
    }
    // The hub's alerter: the application's alert sounds.
    Tovik::getClient()->setAlerter(std::make_shared<Alerts>());
    // From now on each watch request is answered inside a background task; a
    // platform without the watch link gets none.
    if (platformHasWatch()) {
        std::weak_ptr<TovikAppDelegate> weak = handle_;
        kit::WatchSession::setRequestHandler([weak](const nlohmann::json& request, kit::WatchSession::Reply reply) {
            if (const auto app = weak.lock()) app->handleWatchKitExtensionRequest(request, std::move(reply));
        });
    } else {
        kit::WatchSession::setRequestHandler(nullptr);
    }
    // Light status-bar text over the dark overlay.
    kit::ui::StatusBar::setStyle(kit::ui::StatusBar::Style::LightContent);
    Glimbar::sharedInstance().setDetailViewMode(0);
    Glimbar::sharedInstance().setDelegate(handle_);
    cleanImageCache();
    startWatchingReachability();
    startRemoteControlEvents(true);
    const bool inBackground = kit::ui::ApplicationState::state() == kit::ui::ApplicationState::State::Background;
    setStartedInBackground(inBackground);
    // The hub counts a process launched into the background as in the background.
    if (inBackground) setBackgroundStart(kit::Clock::nowSinceReferenceDate());
    timeStarted_ = kit::Clock::nowSinceReferenceDate();
    const auto config = TovikConfig::get();
    ThemeSettings::changeTheme(config->getThemeName());
    // The first root: a blank screen in the side menu, with the theme's looks.
    ThemeSettings::appearanceTovik();
    ThemeSettings::customizeSegmentControl();
    ThemeSettings::customizeTabBar();
    creatingRoot_ = true;
    menuController_ = Slydeck::withEmptyRoot();
    removeNavBar();
    Tovik::getClient()->startStopBlueToothLe();
    window()->makeKeyAndVisible();
    auto& audio = AudioHelperEx::instance();
    audio.activateAudio(!Tovik::smartAudioSession());
    const bool headset = audio.isHeadsetPluggedIn();
    const bool useSpeaker = config->getUseSpeaker();
    audio.activateSpeaker(useSpeaker, true);
    TLOG_INFO("[QAD] startup headsetPlugged: {} useSpeaker: {}", headset ? "YES" : "NO", useSpeaker ? "YES" : "NO");
    if (headset) {
        TLOG_INFO("[QAD] deactivate speaker as headset is plugged in");
        audio.activateSpeaker(false, false);
    }
    listenForRemoteNotifications();
    listenForLocalNotifications();
    observeAudioNotices();
    observeSystemNotices();
    Tovik::getClient()->addListener(handle_);
    kit::push::RemoteNotifications::registerUserNotificationSettings();
    addressBookHelper_ = AddressbookHelper::create();
    addressBookHelper_->setDelegate(handle_);
    AnalyticsTrackerImpl::get().start(getInstallDate());
    const auto account = AccountManager::getActiveAccount();
    const int status = account ? account->onlineStatus() : 0;
    TLOG_INFO("[QAD] START - status {}", status);
    Tovik::getClient()->checkHistory();
    if (account && status != 0 && account->everSuccessfullyLoggedIn()) autoSignIn();
    if (const auto push = launchOptions.find(kit::Application::kRemoteNotificationKey); push != launchOptions.end())
        storeLaunchPushPayload(*push);
    if (const auto local = launchOptions.find(kit::Application::kLocalNotificationKey); local != launchOptions.end())
        TLOG_ERROR("[QAD] Launched from a local notification: {}", local->dump());
    if (inBackground) {
        Tovik::saveAppEnteredForeground(0);
    } else {
        Tovik::saveAppEnteredForeground(kit::Clock::nowSinceReferenceDate());
        AlertReview::appLaunched();
        startReviewTimer();
        startWorkTimer();
    }
    // The volume-down key is the push-to-talk button from now on.
    std::weak_ptr<RemoteControlTalk> talk = remoteControlTalk_;
    kit::VolumeKeys::shared().setHandlers(
        [talk] {
            if (const auto keys = talk.lock()) keys->onPttDownVB();
        },
        [talk] {
            if (const auto keys = talk.lock()) keys->onPttUpVB();
        });
    ThemeSettings::customizeSegmentControl();
    SystemHelper::requestMicrophone();
    registerForVoIPPushes();
    return true;
}

void TovikAppDelegate::registerForVoIPPushes() {
    if (Tovik::iOsMajorVersion() < 8) return;
    std::weak_ptr<TovikAppDelegate> weak = handle_;
    kit::DispatchQueue::main()->async([weak] {
        kit::push::PushRegistry::registerVoIP({
            [weak](const std::vector<uint8_t>& token) {
                if (const auto app = weak.lock()) app->pushRegistryDidUpdatePushCredentials(token);
            },
            [weak](const nlohmann::json& payload) {
                if (const auto app = weak.lock()) app->pushRegistryDidReceiveIncomingPush(payload);
            },
        });
    });
}

double TovikAppDelegate::timeRunning() const { return kit::Clock::nowSinceReferenceDate() - timeStarted_; }

std::string TovikAppDelegate::getInstallDate() {
    auto* defaults = PersistentStorageImpl::getInstance();
    double date = 0;
    const std::string stored = defaults->has(kInstallDateKey) ? defaults->getString(kInstallDateKey) : "";
    char* end = nullptr;
    date = std::strtod(stored.c_str(), &end);
    if (stored.empty() || *end != '\0') {
        date = kit::Clock::nowSinceReferenceDate();
        defaults->put(kInstallDateKey, std::to_string(date));
    }
    const std::time_t since1970 = static_cast<std::time_t>(date + kit::Clock::kReferenceDateSince1970);
    std::tm parts{};
    gmtime_r(&since1970, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%m/%d/%y", &parts);
    TLOG_INFO("[QAD] Install date: {}", text);
    return text;
}

void TovikAppDelegate::cleanImageCache() {
    kit::DispatchQueue::global(kit::DispatchQueue::Priority::Background)->async([] {
        const auto& cache = Pixstash::sharedImageCache();
        TLOG_INFO("Profile cache size: {}", cache->getSize());
        cache->cleanDiskBySize();
        TLOG_INFO("Profile cache size: {} Done", cache->getSize());
    });
}

void TovikAppDelegate::signInStoredAccount() {
    if (Tovik::getVisibleScreen() == kSignInScreen) {
        TLOG_INFO("[QAD] autosignin: NO we are in the signIn screen {}", kSignInScreen);
        return;
    }
    bool signedIn = false;
    {
        std::lock_guard lock(mutex_);
        const bool autoLogon = TovikConfig::get()->getAutoLogon();
        const auto account = AccountManager::getActiveAccount();
        TLOG_INFO("[QAD] autosignin: {} OnlineStatus: {}", account ? account->username() : std::string(),
                  account ? account->onlineStatus() : 0);
        if (autoLogon && account && !account->username().empty() && !account->password().empty()) {
            accountType_ = kStoredAccount;
            Version::setMesh(account->mesh());
            Tovik::getClient()->signIn(account, true);
            std::make_shared<BackgroundLogonStart>()->run();
            signedIn = true;
        }
    }
    if (!signedIn) kit::DispatchQueue::main()->async([handle = handle_] { handle->showWelcomeScreen(); });
}

}  // namespace tovik
