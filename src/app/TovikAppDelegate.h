#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/RecentsCycling.h"
#include "app/AlertReview.h"
#include "hub/ApplicationShell.h"
#include "hub/events/Event.h"
#include "ptt/AddressBookDelegate.h"
#include "ptt/AddressBookEntry.h"
#include "kit/app/Application.h"
#include "kit/clock/Clock.h"
#include "kit/notify/LocalNotifications.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ProgressHud.h"
#include "kit/watch/WatchSession.h"
#include "ui/account/AccountScreens.h"
#include "ui/common/Glimbar.h"
#include "ui/common/InformationAlert.h"
#include "ui/common/ToastView.h"

namespace tovik {

class AddressbookHelper;
class Contact;
class BlueToothAllowedRcEntry;
class ErrorEvent;
class ServiceAlertEvent;
class PendingMessageEvent;
class RemoteControlTalk;
class TovikConnection;
class Slydeck;
class ToastEvent;
class UrlCommandHandler;
class WatchKitManager;

namespace kit::ui {
struct Notification;
class ImageView;
class NavigationController;
class Window;
}  // namespace kit::ui

// The application shell: the launch and the automatic sign-in, the lifecycle
// transitions with kill protection and their timers, the pushes, the background tasks
// it starts, the crash-reporting hand-over, the radio rank, the watch companion, the
// push-to-talk entry points, what the audio session manager asks of the shell, the
// displays that belong to the window rather than to one screen, the reactions to the
// hub's events, and the local notifications with their dialogs. The client reaches
// what it needs of it as its ApplicationShell (Tovik::getApp()), the top layer
// through sharedInstance(). Its definitions are split by concern into
// TovikAppDelegate*.cpp. The platform's callbacks come on the main thread; the rest
// may be called from any thread unless its section says main thread.
class TovikAppDelegate : public ApplicationShell,
                         public kit::ApplicationDelegate,
                         public AlertReviewDelegate,
                         public AddressBookDelegate,
                         public GlimbarDelegate,
                         public kit::ui::ProgressHudDelegate,
                         public kit::ui::AlertViewDelegate,
                         public AccountScreensDelegate,
                         public EventListener {
public:
    // Makes the watch service and hears the taps on the status-bar overlay; no
    // launch work, since the first sharedInstance() may come on any thread.
    TovikAppDelegate();

    // The process's delegate, made on the first call and installed then as the
    // client's application shell; it lives for the process.
    static TovikAppDelegate& sharedInstance();

    // This delegate, which lives for the process, for the holders that want a
    // shared or weak pointer.
    const std::shared_ptr<TovikAppDelegate>& handle() const { return handle_; }

    // ---- Launch (app/TovikAppDelegateLaunch.cpp; main thread) ----
    static constexpr int kSignInScreen = 23;
    static constexpr int kStoredAccount = 1;
    // The launch steps in their order; always YES.
    bool didFinishLaunchingWithOptions(const nlohmann::json& launchOptions) override;
    // From platform version 8 on, the VoIP push registry hands its token and pushes
    // to this delegate; before, nothing.
    void registerForVoIPPushes();
    // When the launch ran (seconds since 2001-01-01), and the seconds since.
    double timeStarted() const { return timeStarted_; }
    double timeRunning() const override;
    // "MM/dd/yy" of the first call ever (kept in the user defaults as "installDate").
    std::string getInstallDate();
    // Trims the picture cache's disk use on a background queue.
    void cleanImageCache();
    // The side menu is still building its screens (delayed notifications wait).
    bool creatingRoot() const { return creatingRoot_; }
    void setCreatingRoot(bool creating) { creatingRoot_ = creating; }

    // When the tracked background period started (seconds since 2001-01-01), or
    // nothing outside one.
    std::optional<double> backgroundStart() const override;
    void setBackgroundStart(std::optional<double> start);

    // ---- Background tasks (app/TovikAppDelegateBackgroundTasks.cpp; any thread) ----
    // Sends the hub's reply on the connection from a background task, so that it
    // leaves while the application is in the background.
    void backgroundReplyWithCommand(const std::string& reply,
                                    const std::shared_ptr<TovikConnection>& connection) override;
    // Stays awake until the supernode has answered one keep-alive.
    void backgroundKeepAlive();
    // A watch request: in the background answered inside a background task, else
    // by the watch service at once (app/TovikAppDelegateEvents.cpp).
    void handleWatchKitExtensionRequest(const nlohmann::json& request, kit::WatchSession::Reply reply);

    // ---- Transitions (app/TovikAppDelegateLifecycle.cpp; main thread) ----
    static constexpr double kReviewTimerSeconds = 300;
    static constexpr double kWorkTimerSeconds = 120;
    void applicationWillResignActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationDidBecomeActive() override;
    void applicationWillTerminate() override;
    // The review, work and recording-bar timers: a start while one runs does nothing.
    // Any thread.
    void startReviewTimer();
    void stopReviewTimer();
    void startWorkTimer();
    void stopWorkTimer();
    bool reviewTimerRunning() const;
    bool workTimerRunning() const;
    // The review timer fired: evaluates the prompt unless one is under way.
    void rateApp();
    // The prompt is done: forgotten, and asked again 300 s later when rescheduled.
    void alertReview(AlertReview& review, bool reschedule) override;
    const std::shared_ptr<AlertReview>& review() const { return review_; }
    // Each tick: the waiting contact invitations are added again; while signed in
    // the recents, the profile list and the configuration are saved.
    void workTimer();
    // A screen other than the main lists shows, so the screens stay in the
    // background; the list screen to restore is kept in lastActiveScreen().
    bool otherWindowsVisible();
    void unLoadViews();
    void reloadViews();
    bool uiUnloadedInBackground() const { return uiUnloadedInBackground_; }
    int lastActiveScreen() const { return lastActiveScreen_; }
    // The left menu clears it once it has installed the default list screen.
    void setLastActiveScreen(int screen) { lastActiveScreen_ = screen; }
    bool shouldLoadTalkScreenAfterReloadViews();
    // The speaker as the override says, not by the user.
    void resetAudio();

    // ---- Kill protection (app/TovikAppDelegateKillProtection.cpp; main thread) ----
    // The timer ticks every kKillProtectionTick s in the background; a longer gap
    // than the threshold means the system suspended the process in between. Nine
    // resumes inside kResumeWindowSeconds mean it is about to kill it: a
    // BackgroundWait keeps it awake.
    static constexpr double kKillProtectionTick = 0.1;
    static constexpr double kSuspendThreshold = 0.25;
    static constexpr double kSuspendThresholdBefore8 = 0.125;
    static constexpr double kResumeWindowSeconds = 320;
    static constexpr std::size_t kResumeSlots = 9;
    void setupKillProtection();
    void stopKillProtectionTimer();
    void suspendTimer();
    void addResumeEntry();
    bool killProtectionRunning() const { return killProtectionArming_ != 0; }
    int suspendCount() const { return suspendCount_; }
    // Seconds since 2001-01-01 of the resumes, 0 for a free slot; kept as doubles,
    // since single precision is 64 s coarse at present times.
    const std::array<double, kResumeSlots>& resumeTimes() const { return arrayResumes_; }

    // ---- Pushes (app/TovikAppDelegatePushes.cpp; main thread) ----
    // The VoIP token: stored as hex text, sent with the settings.
    void pushRegistryDidUpdatePushCredentials(const std::vector<uint8_t>& token);
    void pushRegistryDidReceiveIncomingPush(const nlohmann::json& payload);
    // "command" "check_user" (exact): while signed in, a keep-alive in the background.
    void handlePushKitPayload(const nlohmann::json& payload);
    void didRegisterUserNotificationSettings();
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token);
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& error);
    // A remote notification while running: the offline messages are fetched.
    void didReceiveRemoteNotification(const nlohmann::json& payload);
    // "declineAction" and "answerAction" do nothing; the completion is always called.
    void handleActionWithIdentifier(const std::string& identifier, const nlohmann::json& payload,
                                    const std::function<void()>& completion);
    // The launch's remote notification, kept until the automatic sign-in is done.
    void storeLaunchPushPayload(const nlohmann::json& payload);
    // After the automatic sign-in (any thread): selects the sender of an alert, or
    // hands a picture's sender to the hub; forgets the payload in every case.
    void applyLaunchPushPayload() override;
    std::optional<std::string> alertUsername() const;
    std::optional<std::string> alertType() const;
    std::optional<std::string> pushNotificationUsername() const;
    bool remoteNotificationReceived() const { return remoteNotificationReceived_; }
    void setRemoteNotificationReceived(bool received) { remoteNotificationReceived_ = received; }
    // The contact of the launch push, when it was one.
    std::shared_ptr<Contact> contactAlertFrom() const;
    // Selects the user when the contact list has it.
    void showUser(const std::string& name);

    // ---- Invitations and follow-ups (app/TovikAppDelegateInvitations.cpp; main thread) ----
    static constexpr double kInvitationChannelsDelaySeconds = 1;
    static constexpr double kShowDelaySeconds = 0.3;
    static constexpr double kContactCheckDays = 7;
    static constexpr double kServiceAlertCheckSeconds = 3600;
    // The invitation lookups run on a background queue; what they found is
    // carried out on the main thread.
    void handleInvitationCode(const std::string& code);
    void handleInvitationCode(const std::string& code, const std::vector<std::string>& channelHashes);
    void addChannelsFromInvitationHash(const std::vector<std::string>& names);
    void addChannelsFromInvitation(const nlohmann::json& channels);
    void addOrShowChannel(const std::string& name);
    void addOrShowUser(const std::string& name);
    void showChannel(const std::string& name);
    void handleReport(const std::string& text);
    void showReport(const std::string& text);
    void checkForInvitationsUsingEmailAndPhone(const std::string& email, const std::string& phone);
    // The channel added from a link, shown once the hub reports it added.
    const std::string& showAddedChannel() const { return showAddedChannel_; }
    // Matches the address book against the service at most once a week.
    void checkTovikUsers();
    void addressbookHelper(AddressbookHelper& helper, int32_t event, const std::string& message) override;
    // The matching ended: announces the users not known yet, and keeps the known list.
    void processNewUsers();
    std::optional<std::vector<AddressBookEntry>> getNewContacts();
    // The contacts list on show at the root took its new address-book users when it
    // loaded, before the news was found: the news goes to it now, once, for its
    // prompt. Whether the contacts list was on show. Main thread.
    bool offerNewContactsToTheContactsOnShow();
    bool findingTovikUsers() const { return findingTovikUsers_; }
    void setFindingTovikUsers(bool finding) { findingTovikUsers_ = finding; }
    bool remindUpdateProfileOk() const { return remindUpdateProfileOk_; }
    void askUserToUpdateProfile();
    void checkForServiceAlerts();
    void getChannelCategories();
    const std::shared_ptr<AddressbookHelper>& addressBookHelper() const { return addressBookHelper_; }

    // ---- Connectivity (app/TovikAppDelegateConnectivity.cpp; any thread) ----
    // From now on every change the reachability reports reaches the hub.
    void startWatchingReachability();
    void stopWatchingReachability();
    // Re-reads the network state and tells the hub what changed: the radio
    // technology, the network type while it stays reachable, or the availability.
    void reachabilityChanged() override;
    // The watch was last told "wake" resp. "sleep".
    void setWatchKitWake() override;
    void setWatchKitSleep() override;
    // The application was launched into the background.
    bool startedInBackground() const override { return startedInBackground_; }
    void setStartedInBackground(bool value) { startedInBackground_ = value; }
    // The watch service, made at launch; never nullptr.
    const std::shared_ptr<WatchKitManager>& getWatchKitManager() const override { return watchKitManager_; }
    // Queues the push for the watch (WatchKitManager::notifyWatch).
    void notifyWatch(const nlohmann::json& message) override;

    // Bluetooth remote-control devices whose commands may work the push-to-talk
    // button: appends each name not held yet (exact comparison; RemoteControlTalk).
    void updateBluetoothRemoteControlAllowedList(const std::vector<BlueToothAllowedRcEntry>& list) override;
    std::vector<std::string> bluetoothRemoteControlAllowedList() const;
    // The headset and media keys, the magic tap and the volume keys
    // (app/TovikAppDelegateRemoteControl.cpp); made at launch.
    const std::shared_ptr<RemoteControlTalk>& remoteControlTalk() const { return remoteControlTalk_; }
    // The recents cycling of the next and previous keys, with its speech.
    RecentsCycling& recentsCycling() { return recentsCycling_; }
    // The links of the "tovik" scheme, made on first use with the hub's actions.
    std::shared_ptr<UrlCommandHandler> urlCommands();

    // Signs in with the stored active account when auto-logon is on and its user
    // name and password hash are stored (then waits for it in a BackgroundLogonStart),
    // else shows the welcome screen; nothing while the sign-in screen shows. A test
    // may install its own form instead. Any thread.
    void autoSignIn() override;
    void setAutoSignIn(std::function<void()> autoSignIn);

    // Audio: the side menu's left navigation view is shown (the screens set it).
    bool isLeftNavigationVisible() const override { return leftNavigationVisible_.load(); }
    void setLeftNavigationVisible(bool visible) { leftNavigationVisible_.store(visible); }
    // Audio: the audio route chooser is the key window, or stopped being it less
    // than 2.0 s ago (its choice arrives as a route change just after it closes).
    bool isRouteViewVisible() const override;
    void setRouteViewVisible(bool visible);
    // A window became the key one (the notification's payload): the route chooser
    // counts as shown while one of the windows holds its list (main thread).
    void onDidBecomeKeyNotification(const kit::ui::Notification& notification);
    // Audio: headset and Bluetooth media buttons work the talk button (RemoteControlTalk).
    void startRemoteControlEvents(bool force) override;
    bool isReceivingRemoteControlEvents() const;

    // ---- Window-level displays (app/TovikAppDelegateDisplays.cpp; main thread) ------
    static constexpr int kSnapshotTag = 23110;
    static constexpr int kSettingsAlertTag = kInformationAlertSettingsTag;
    static constexpr double kRecordingBarSeconds = 2;
    static constexpr double kPendingMessageSeconds = 3;

    const std::shared_ptr<kit::ui::Window>& window();
    // Made on first use, on the main thread (the delegate itself may be made elsewhere).
    ToastView& toastView() {
        if (!toastView_) toastView_ = ToastView::initWithFrame();
        return *toastView_;
    }

    // The toast of the event's type, also passed to the watch.
    void handleToastEvent(const ToastEvent& event);
    // Any thread: the toast shows on the main queue.
    void showToastMessage(const std::string& text) override;
    void clearToastMessage() override;

    // The status-bar overlay's messages; dropped in the background except the
    // dictionary form.
    void showStatusBarMessage(const std::string& text, const std::string& imageName,
                              const std::shared_ptr<Contact>& contact);
    void showStatusBarMessage(const std::string& text, const std::optional<std::string>& imageName,
                              const std::string& stringData, int function, double duration);
    void showStatusBarMessage(const std::string& text, double seconds, const std::string& imageName);
    void showStatusBarMessage(const std::string& text, double seconds, const std::string& imageName,
                              const std::shared_ptr<Contact>& contact);
    void showStatusBarMessage(const nlohmann::json& message);
    void statusBarOverlayHide();
    void statusBarOverlayPressed(const nlohmann::json& message) override;

    // The recording indicator: shown while an outgoing message is sent and the talk
    // screen is not the visible one, checked again every kRecordingBarSeconds. Any
    // thread; the indicator changes on the main queue.
    void showHideStatusRecording() override;
    void showHideStatusRecordingMain();
    void startRecordingBarTimer();
    void stopRecordingBarTimer();
    // Who talks now. Inline on the main thread; from another thread it runs there
    // and is waited for.
    void showTalking();
    void showTalkingMain();
    void showPendingMessage(const PendingMessageEvent& event);

    // The busy HUD over the window: a second show keeps the first; a hide removes it.
    std::shared_ptr<kit::ui::ProgressHud> showBusyHud(bool show, const std::string& text);
    void updateBusyHudText(const std::string& text);
    // A text HUD hidden after the seconds; a busy HUD may replace it meanwhile.
    void showTextHud(int seconds, const std::string& text);
    void hudWasHidden(kit::ui::ProgressHud& hud) override;
    const std::shared_ptr<kit::ui::ProgressHud>& hud() const { return hud_; }
    bool hudBusy() const { return hudBusy_; }

    // Information alerts: the first form is never dismissed by a later one; the
    // others replace the one they showed before.
    void alertMessage(const std::string& message, const std::string& title, const std::string& cancelButtonText);
    void alertMessage(const std::string& message, bool showSettingsButton);
    void alertMessage(const std::string& message);

    // The window's picture that covers it while the application is inactive.
    std::shared_ptr<kit::ui::ImageView> viewSnapshot();
    void addSnapshotView();
    void removeSnapshotView();

    // The window's root: the welcome and sign-in stack, or the side menu.
    void addNavBar();
    void removeNavBar();
    void showWelcomeScreen();
    void showExisting(bool animated);
    void showMeshLoginScreen(bool animated);
    void showSignUpScreen(bool animated);
    void welcomeViewController(WelcomeViewController& screen, int accountType) override;
    void signInViewController(SignInViewController& screen, bool result,
                              const std::shared_ptr<AccountEntry>& account) override;
    void createAccountViewController(CreateAccountViewController& screen, bool result,
                                     const std::shared_ptr<AccountEntry>& account) override;
    void updateUserInfoViewController(UpdateUserInfoViewController& screen, bool accountDeleted) override;
    const std::shared_ptr<kit::ui::NavigationController>& navController();
    const std::shared_ptr<Slydeck>& menuController();
    int accountType() const { return accountType_; }

    // ---- Event reactions (app/TovikAppDelegateEvents.cpp; main thread) ----
    static constexpr double kCheckUsersDelaySeconds = 2;
    static constexpr double kProfileReminderDelaySeconds = 10;
    static constexpr double kServiceAlertDelaySeconds = 1.5;
    static constexpr double kWatchTaskSeconds = 4;
    // The application-wide reaction to each hub event; types without one are ignored.
    void onEvent(const std::shared_ptr<const Event>& event) override;
    // A failed smart-supernode edit as a "command failed" toast; nothing when the
    // edit has no text to show.
    void showSmartSupernodeApiError(const ErrorEvent& event);
    // Asks the hub for the user's information, whose answer feeds the e-mail and
    // phone invitation check.
    void getUserInfo();
    bool needUserInfoResponse() const { return needUserInfoResponse_; }
    // The last service alert, shown kServiceAlertDelaySeconds after it came.
    std::shared_ptr<const ServiceAlertEvent> serviceAlert() const { return serviceAlert_; }
    bool talkScreenVisible() const { return talkScreenVisible_; }
    // Logs the memory in use; the system's low-memory warning asks for it.
    void report_memory();
    // The system clock was set: the server-time helper takes the new clock.
    void onSysTimeChanged();
    // Registers the two above for the system's notices.
    void observeSystemNotices();

    // ---- Local notifications and dialogs (app/TovikAppDelegateNotifications.cpp; main thread) ----
    static constexpr int kCallAlertTag = 1;
    static constexpr int kServiceAlertTag = 2;
    static constexpr int kChannelAlertTag = 3;
    static constexpr double kLinkDelaySeconds = 0.2;
    // From now on the device's local notifications are delivered here.
    void listenForLocalNotifications();
    // A notification posted in the foreground, or tapped: held back until the side
    // menu has its screens, then the contact or a dialog.
    void didReceiveLocalNotification(const kit::notify::LocalNotification& notification);
    // The screens exist: the held notifications are handled in arrival order.
    void checkForDelayedAlerts();
    const std::vector<kit::notify::LocalNotification>& delayedAlerts() const { return arrayDelayedAlerts_; }
    void handleCallAlert(const kit::notify::LocalNotification& notification);
    void handleChannelAlert(const kit::notify::LocalNotification& notification);
    void handleImageMessageAlert(const kit::notify::LocalNotification& notification);
    void handleLocationMessageAlert(const kit::notify::LocalNotification& notification);
    // Nothing shown when the alert offers no answer at all.
    void handleServiceAlert(const ServiceAlertEvent& alert);
    void clickedButtonAtIndex(kit::ui::AlertView& alert, int index) override;
    // Cancels the scheduled notifications of exactly that type, or all of them.
    void cancelAllAlerts(const std::string& type);
    void cancelAllAlerts();
    // Cancels the scheduled notifications of the type, newest first; for a text
    // alert, picture or location the newest is handled and the older ones stay.
    void checkForAlerts(const std::string& type);
    static std::optional<std::string> urlInMessage(const std::string& text);
    void gotoUrl(const std::string& url);
    // The text-alert dialog shown, at most one.
    const std::shared_ptr<kit::ui::AlertView>& alertConfirm() const { return alertConfirm_; }

    // ---- Links and audio notices (app/TovikAppDelegateLinks.cpp; main thread) ----
    // A link opened by another application: the social network's own links go to
    // it, the rest to the "tovik" scheme. Always YES.
    bool openURL(const std::string& url, const std::string& sourceApplication) override;
    // Runs the link kept in the configuration until a completed sign-in.
    void checkForInviteFromConfig() override;
    // The audio session's route changes and ended interruptions reach the
    // remote-control keys; key-window changes tell whether the route chooser shows.
    void observeAudioNotices();

private:
    mutable std::mutex mutex_;
    std::optional<double> backgroundStart_;
    const std::shared_ptr<WatchKitManager> watchKitManager_;
    std::function<void()> autoSignIn_;  // under mutex_
    std::atomic<bool> leftNavigationVisible_{false};
    std::atomic<bool> routeViewVisible_{false};
    // Monotonic time the route chooser stopped being the key window.
    std::atomic<double> routeViewHiddenAt_{-1e9};
    const std::shared_ptr<RemoteControlTalk> remoteControlTalk_;
    RecentsCycling recentsCycling_;
    std::shared_ptr<UrlCommandHandler> urlCommands_;  // under mutex_
    // The network state the hub was last told of, under mutex_.
    int lastReachability_ = -1;
    std::string lastRadioTechnology_;
    std::atomic<uint64_t> reachabilityListener_{0};
    std::atomic<bool> startedInBackground_{false};

    // Launch and transitions, main thread.
    void signInStoredAccount();
    void listenForRemoteNotifications();
    void observeSystemNotifications();
    std::atomic<double> timeStarted_{0};
    bool creatingRoot_ = false;
    bool uiUnloadedInBackground_ = false;
    int lastActiveScreen_ = 0;
    bool talkScreenVisible_ = false;
    // The timers, under mutex_.
    std::optional<kit::Clock::TimerId> timerRate_;
    std::optional<kit::Clock::TimerId> detailWorkTimer_;
    // Each arming of a timer has its number: a firing of an earlier one does nothing.
    uint64_t reviewTimerArming_ = 0;
    uint64_t workTimerArming_ = 0;
    void armReviewTimerLocked();
    void armWorkTimerLocked(uint64_t arming);
    std::shared_ptr<AlertReview> review_;
    std::shared_ptr<AddressbookHelper> addressBookHelper_;
    // Kill protection, main thread: the running timer's arming (0 when stopped).
    uint64_t killProtectionArming_ = 0;
    uint64_t lastKillProtectionArming_ = 0;
    int suspendCount_ = 0;
    double lastTime_ = 0;
    std::array<double, kResumeSlots> arrayResumes_{};
    // The launch push, under mutex_.
    std::optional<std::string> alertUsername_;
    std::optional<std::string> alertType_;
    std::optional<std::string> pushNotificationUsername_;
    // The notification's listed contact, kept as the one the last alert came from.
    std::shared_ptr<Contact> rememberAlertContact(const nlohmann::json& info);
    std::shared_ptr<Contact> contactAlertFrom_;
    std::atomic<bool> remoteNotificationReceived_{false};
    // Invitations and follow-ups, main thread (the flags also from the matching's queue).
    std::atomic<bool> findingTovikUsers_{false};
    bool displayNewContacts_ = false;
    std::atomic<bool> remindUpdateProfileOk_{true};
    std::string showAddedChannel_;

    // The window displays' state, main thread only.
    void pushAccountScreen(const std::shared_ptr<AccountScreen>& screen, bool animated);
    // Lends this delegate, which lives for the process, to its weak holders.
    const std::shared_ptr<TovikAppDelegate> handle_{this, [](TovikAppDelegate*) {}};
    std::shared_ptr<kit::ui::Window> window_;
    std::shared_ptr<kit::ui::NavigationController> navController_;
    std::shared_ptr<Slydeck> menuController_;
    std::shared_ptr<ToastView> toastView_;
    std::shared_ptr<kit::ui::ProgressHud> hud_;
    bool hudBusy_ = false;
    std::shared_ptr<kit::ui::AlertView> alertConfirm_;
    std::optional<kit::Clock::TimerId> recordingBarTimer_;

    // Event reactions and notifications, main thread (the watch lock also from the
    // watch's request thread).
    std::atomic<bool> needUserInfoResponse_{false};
    std::shared_ptr<const ServiceAlertEvent> serviceAlert_;
    std::vector<kit::notify::LocalNotification> arrayDelayedAlerts_;
    // Watch requests and notifications to the watch do not interleave; a request's
    // handler may notify the watch on the same thread.
    std::recursive_mutex watchMutex_;
    // A newer text alert's dialog replaces the one shown.
    void showTextAlertDialog(const Contact& contact, const std::string& message, const std::string& title, int tag);
    int accountType_ = 0;
};

}  // namespace tovik
