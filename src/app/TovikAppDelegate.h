#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tovik {

class WatchKitManager;

// The application shell as the lower subsystems reach it through Tovik::getApp().
// Least form: the crash-reporting hand-over, the radio rank, the background
// period, the watch companion, the push-to-talk entry points, the automatic
// sign-in and what the audio session manager asks of the shell. Any thread.
class TovikAppDelegate {
public:
    // Makes the watch service and hands it the watch link's requests.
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

    // The watch service, made at launch; never nullptr.
    const std::shared_ptr<WatchKitManager>& getWatchKitManager() const { return watchKitManager_; }
    // Queues the push for the watch (WatchKitManager::notifyWatch).
    void notifyWatch(const nlohmann::json& message);

    // The push-to-talk input of the named source pressed or released; once it has
    // moved the hub announces the message state. Returns at once.
    void onPttDown(const std::string& source);
    void onPttUp(const std::string& source);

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
    // Audio: headset and Bluetooth media buttons work the talk button (YES) or not.
    void startRemoteControlEvents(bool start) { remoteControlEvents_.store(start); }
    bool isReceivingRemoteControlEvents() const { return remoteControlEvents_.load(); }

    // Shows or hides the status-bar notice that the user is talking: shown while an
    // outgoing message is sent and the talk screen is not the visible one. Any
    // thread; the notice changes on the main queue.
    void showHideStatusRecording();
    bool isStatusRecordingShown() const { return statusRecordingShown_.load(); }

private:
    mutable std::mutex mutex_;
    std::optional<double> backgroundStart_;
    const std::shared_ptr<WatchKitManager> watchKitManager_;
    std::function<void()> autoSignIn_;  // under mutex_
    std::atomic<bool> leftNavigationVisible_{false};
    std::atomic<bool> routeViewVisible_{false};
    // Monotonic time the route chooser stopped being the key window.
    std::atomic<double> routeViewHiddenAt_{-1e9};
    std::atomic<bool> remoteControlEvents_{false};
    std::atomic<bool> statusRecordingShown_{false};
};

}  // namespace tovik
