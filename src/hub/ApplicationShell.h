#pragma once

#include "kit/ProcessSlot.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class BlueToothAllowedRcEntry;
class TovikConnection;
class WatchKitManager;

// What the client asks of the application shell, reached through Tovik::getApp():
// its background period and launch follow-ups, the watch companion, the window's
// toasts and recording indicator, the screen state the audio session manager reads,
// the remote-control keys and the background reply task. The application delegate
// installs itself when it is made and lives for the process. While none is
// installed, this base answers: the virtual calls do nothing and answer the neutral
// value given beside them. The non-virtual members need nothing of the shell and
// answer the same either way. Any thread unless a member says otherwise.
class ApplicationShell {
public:
    virtual ~ApplicationShell() = default;

    // ---- Answered here, with or without a shell ----
    // The network is reachable now.
    static bool isConnected();
    // The connection rank of the current mobile radio technology.
    int radioTechnologyRank() const;
    // 0 for GPRS, EDGE and CDMA 1x, 40 for LTE, 20 for any other technology or
    // none. The name may carry the platform's "CTRadioAccessTechnology" prefix.
    static int rankFromRadioTechnology(const std::string& technology);
    // Reports a caught exception with the caller's text to the crash reporting.
    void sendException(const std::exception& exception, const std::string& error);
    // The push-to-talk input of the named source pressed or released; once it has
    // moved the hub announces the message state. Returns at once.
    void onPttDown(const std::string& source);
    void onPttUp(const std::string& source);
    void onPttToggle(const std::string& source);

    // ---- Lifecycle and launch ----
    // When the tracked background period started (seconds since 2001-01-01);
    // nothing.
    virtual std::optional<double> backgroundStart() const { return std::nullopt; }
    // The application was launched into the background; NO.
    virtual bool startedInBackground() const { return false; }
    // The shell's entry into the background (main thread).
    virtual void applicationDidEnterBackground() {}
    // After the automatic sign-in: the launch push's sender is selected.
    virtual void applyLaunchPushPayload() {}
    // Runs the link kept in the configuration (main thread).
    virtual void checkForInviteFromConfig() {}
    // Signs in with the stored active account, or shows the welcome screen.
    virtual void autoSignIn() {}
    // Re-reads the network state and tells the hub what changed.
    virtual void reachabilityChanged() {}
    // Seconds since the launch ran; 0.
    virtual double timeRunning() const { return 0; }

    // ---- The watch ----
    // The watch is told "wake" resp. "sleep".
    virtual void setWatchKitWake() {}
    virtual void setWatchKitSleep() {}
    // The watch service; nullptr.
    virtual const std::shared_ptr<WatchKitManager>& getWatchKitManager() const;
    // Queues the push for the watch.
    virtual void notifyWatch(const nlohmann::json& /*message*/) {}

    // ---- The window ----
    // The toast over the window, shown or hidden on the main queue.
    virtual void showToastMessage(const std::string& /*text*/) {}
    virtual void clearToastMessage() {}
    // The recording indicator follows whether an outgoing message is sent.
    virtual void showHideStatusRecording() {}

    // ---- Audio and the remote-control keys ----
    // The side menu's left navigation view is shown; NO.
    virtual bool isLeftNavigationVisible() const { return false; }
    // The audio route chooser is the key window or just stopped being it; NO.
    virtual bool isRouteViewVisible() const { return false; }
    // Headset and Bluetooth media buttons work the talk button.
    virtual void startRemoteControlEvents(bool /*force*/) {}
    // Bluetooth remote-control devices whose commands may work the talk button.
    virtual void updateBluetoothRemoteControlAllowedList(const std::vector<BlueToothAllowedRcEntry>& /*list*/) {}

    // ---- Background tasks ----
    // Sends the hub's reply on the connection from a background task, so that it
    // leaves while the application is in the background.
    virtual void backgroundReplyWithCommand(const std::string& /*reply*/,
                                            const std::shared_ptr<TovikConnection>& /*connection*/) {}

    // Installs the process-wide shell once. It must live for the process (the
    // application delegate does): Tovik::getApp() hands out references to it.
    static void install(std::shared_ptr<ApplicationShell> shell) { kit::ProcessSlot<ApplicationShell>::set(std::move(shell)); }
    static std::shared_ptr<ApplicationShell> installed() { return kit::ProcessSlot<ApplicationShell>::get(); }
};

}  // namespace tovik
