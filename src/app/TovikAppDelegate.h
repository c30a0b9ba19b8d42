#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/RecentsCycling.h"
#include "kit/clock/Clock.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ProgressHud.h"
#include "ui/account/AccountScreens.h"
#include "ui/common/Glimbar.h"
#include "ui/common/ToastView.h"

namespace tovik {

class Contact;
class BlueToothAllowedRcEntry;
class PendingMessageEvent;
class RemoteControlTalk;
class TovikConnection;
class Slydeck;
class ToastEvent;
class UrlCommandHandler;
class WatchKitManager;

namespace kit::ui {
class ImageView;
class NavigationController;
class Window;
}  // namespace kit::ui

// The application shell as the lower subsystems reach it through Tovik::getApp().
// Least form: the crash-reporting hand-over, the radio rank, the background
// period, the watch companion, the push-to-talk entry points, the automatic
// sign-in and what the audio session manager asks of the shell, and the displays
// that belong to the window rather than to one screen. Any thread, except where
// the window displays say main thread.
class TovikAppDelegate : public GlimbarDelegate,
                         public kit::ui::ProgressHudDelegate,
                         public kit::ui::AlertViewDelegate,
                         public AccountScreensDelegate {
public:
    // Makes the watch service and hands it the watch link's requests; hears the
    // taps on the status-bar overlay.
    TovikAppDelegate();

    // Reports a caught exception with the caller's text to the crash reporting.
    void sendException(const std::exception& exception, const std::string& error);

    // The connection rank of the current mobile radio technology.
    int radioTechnologyRank() const;
    // 0 for GPRS, EDGE and CDMA 1x, 40 for LTE, 20 for any other technology or
    // none. The name may carry the platform's "CTRadioAccessTechnology" prefix.
    static int rankFromRadioTechnology(const std::string& technology);

    // When the tracked background period started (seconds since 2001-01-01), or
    // nothing outside one.
    std::optional<double> backgroundStart() const;
    void setBackgroundStart(std::optional<double> start);

    // Sends the hub's reply on the connection from a background task, so that it
    // leaves while the application is in the background (least form: a block on the
    // high-priority global queue, TovikAppDelegateBackgroundReply.cpp).
    void backgroundReplyWithCommand(const std::string& reply, const std::shared_ptr<TovikConnection>& connection);

    // ---- Connectivity (app/TovikAppDelegateConnectivity.cpp; any thread) ----
    // From now on every change the reachability reports reaches the hub.
    void startWatchingReachability();
    void stopWatchingReachability();
    // Re-reads the network state and tells the hub what changed: the radio
    // technology, the network type while it stays reachable, or the availability.
    void reachabilityChanged();
    // The network is reachable now.
    static bool isConnected();
    // The watch was last told "wake" resp. "sleep".
    void setWatchKitWake();
    void setWatchKitSleep();
    // The application was launched into the background.
    bool startedInBackground() const { return startedInBackground_; }
    void setStartedInBackground(bool value) { startedInBackground_ = value; }
    // The background entry's sign-in work: a background sign-in for an account not
    // set to offline, else only the hub's background entry.
    void applicationDidEnterBackground();
    // The watch service, made at launch; never nullptr.
    const std::shared_ptr<WatchKitManager>& getWatchKitManager() const { return watchKitManager_; }
    // Queues the push for the watch (WatchKitManager::notifyWatch).
    void notifyWatch(const nlohmann::json& message);

    // The push-to-talk input of the named source pressed or released; once it has
    // moved the hub announces the message state. Returns at once.
    void onPttDown(const std::string& source);
    void onPttUp(const std::string& source);
    void onPttToggle(const std::string& source);

    // Bluetooth remote-control devices whose commands may work the push-to-talk
    // button: appends each name not held yet (exact comparison; RemoteControlTalk).
    void updateBluetoothRemoteControlAllowedList(const std::vector<BlueToothAllowedRcEntry>& list);
    std::vector<std::string> bluetoothRemoteControlAllowedList() const;
    // The headset and media keys, the magic tap and the volume keys
    // (app/TovikAppDelegateRemoteControl.cpp); made at launch.
    const std::shared_ptr<RemoteControlTalk>& remoteControlTalk() const { return remoteControlTalk_; }
    // The recents cycling of the next and previous keys, with its speech.
    RecentsCycling& recentsCycling() { return recentsCycling_; }
    // The links of the "tovik" scheme, made on first use with the hub's actions.
    std::shared_ptr<UrlCommandHandler> urlCommands();

    // Signs in with the stored active account, or shows the welcome screen: the
    // sign-in owner installs what does it; without one nothing happens.
    void autoSignIn();
    void setAutoSignIn(std::function<void()> autoSignIn);

    // Audio: the side menu's left navigation view is shown (the screens set it).
    bool isLeftNavigationVisible() const { return leftNavigationVisible_.load(); }
    void setLeftNavigationVisible(bool visible) { leftNavigationVisible_.store(visible); }
    // Audio: the audio route chooser is the key window, or stopped being it less
    // than 2.0 s ago (its choice arrives as a route change just after it closes).
    bool isRouteViewVisible() const;
    void setRouteViewVisible(bool visible);
    // Audio: headset and Bluetooth media buttons work the talk button (RemoteControlTalk).
    void startRemoteControlEvents(bool force);
    bool isReceivingRemoteControlEvents() const;

    // ---- Window-level displays (app/TovikAppDelegateDisplays.cpp; main thread) ------
    static constexpr int kSnapshotTag = 23110;
    static constexpr int kSettingsAlertTag = 4;
    static constexpr double kRecordingBarSeconds = 2;
    static constexpr double kPendingMessageSeconds = 3;

    const std::shared_ptr<kit::ui::Window>& window();
    ToastView& toastView() { return toastView_; }

    // The toast of the event's type, also passed to the watch.
    void handleToastEvent(const ToastEvent& event);
    // Any thread: the toast shows on the main queue.
    void showToastMessage(const std::string& text);
    void clearToastMessage();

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
    void showHideStatusRecording();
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

    // The window displays' state, main thread only.
    void pushAccountScreen(const std::shared_ptr<AccountScreen>& screen, bool animated);
    // Lends this delegate, which lives for the process, to its weak holders.
    const std::shared_ptr<TovikAppDelegate> handle_{this, [](TovikAppDelegate*) {}};
    std::shared_ptr<kit::ui::Window> window_;
    std::shared_ptr<kit::ui::NavigationController> navController_;
    std::shared_ptr<Slydeck> menuController_;
    ToastView toastView_;
    std::shared_ptr<kit::ui::ProgressHud> hud_;
    bool hudBusy_ = false;
    std::shared_ptr<kit::ui::AlertView> alertConfirm_;
    std::optional<kit::Clock::TimerId> recordingBarTimer_;
    int accountType_ = 0;
};

}  // namespace tovik
