// The application's state as the hub follows it: network loss and return, the
// radio's rank, foreground and background with "sleep" and "wake".
#include "hub/TovikClient.h"

#include "hub/Alerter.h"
#include "hub/ApplicationShell.h"
#include "hub/Tovik.h"
#include "hub/events/Event.h"
#include "kit/background/BackgroundTasks.h"
#include "kit/log/Log.h"
#include "media/GeoLocationUpdateListener.h"
#include "media/LocationHelper.h"
#include "requests/NetworkDialogueSupernodeOverTcp.h"
#include "requests/NetworkSendSettings.h"
#include "wire/TovikProtocol.h"
#include "ptt/BlueToothLE.h"
#include "ptt/PTTController.h"
#include "ptt/WatchKitManager.h"
#include "signin/BackgroundSignin.h"
#include "signin/BackgroundWaitForConnectivity.h"
#include "transport/NetworkInfoImpl.h"
#include "transport/Server.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"
#include "voice/MessageOutContext.h"

namespace tovik {

namespace {

constexpr int kWiFiRank = 80;
constexpr int kWatchAwake = 2;

const char* yesNo(bool value) { return value ? "Yes" : "No"; }

}  // namespace

void TovikClient::onNetworkTypeChanged() {
    auto& network = NetworkInfoImpl::instance();
    const bool reachable = network.isConnected();
    const bool wifi = network.isWiFi();
    const int oldRank = connectionRank_.exchange(wifi ? kWiFiRank : radioConnectionRank_.load());
    if (!reachable) {
        TLOG_INFO("[QC] Not connected to network");
        return;
    }
    TLOG_INFO("[QC] Connected to {} network, rank {}", wifi ? "WiFi" : "mobile", connectionRank_.load());
    if (!networkConnectionPresent_) {
        TLOG_INFO("[QC] onNetworkTypeChanged: should be connected but client thinks not, updating");
        onNetworkConnectivityChanged(true);
    }
    if (signedIn_ && oldRank != connectionRank_) updateStatus();
}

void TovikClient::onRadioConnectivityChanged(const std::string& technology) {
    const int rank = ApplicationShell::rankFromRadioTechnology(technology);
    if (radioConnectionRank_.exchange(rank) != rank) onNetworkTypeChanged();
}

bool TovikClient::signsInWhenNetworkReturns(int lastError) {
    // A code retrying can cure, or no network; never a refused password (which
    // repeated would lock the account) nor a kick (which would take the session
    // back from the other device).
    return lastError == CLIENT_ERROR_NO_INTERNET || (lastError != CLIENT_ERROR_KICKED && retriesSignIn(lastError));
}

void TovikClient::onNetworkConnectivityChanged(bool reachable) {
    {
        std::lock_guard lock(networkStateSync_);
        if (reachable == networkConnectionPresent_) return;
        networkConnectionPresent_ = reachable;
        const bool signedIn = signedIn_;
        const bool inBackground = background();
        TLOG_INFO("[QC] Network connection changed:\nConnected: {} signedIn: {} background: {}", yesNo(reachable),
                  yesNo(signedIn), yesNo(inBackground));
        const int lastError = lastErrorCode();
        if (!reachable) {
            if (signedIn || (lastError != CLIENT_ERROR_NONE && signsInWhenNetworkReturns(lastError))) {
                if (signedIn) {
                    if (const auto sink = alerter()) sink->onConnectionLost();
                }
                forceDisconnected_ = true;
                TLOG_INFO("[QC] Signing out until network restores");
                if (inBackground) std::make_shared<BackgroundWaitForConnectivity>()->run();
                if (signedIn) softSignOut(false);
            } else {
                TLOG_INFO("[QC] Network connection changed: {}", lastError);
            }
        } else if (forceDisconnected_) {
            if (const auto sink = alerter()) sink->onConnectionRestored();
            forceDisconnected_ = false;
            if (inBackground) {
                TLOG_INFO("[QC] Connection restored. Signing in (BG)");
                std::make_shared<BackgroundSignin>()->run();
            } else {
                TLOG_INFO("[QC] Connection restored. Signing in (FG)");
                signIn();
            }
        }
    }
    sendEvent(std::make_shared<Event>(EVENT_NETWORK_CONNECTIVITY_CHANGED));
}

void TovikClient::willResignActive() { sendEvent(std::make_shared<Event>(EVENT_WILL_ENTER_BACKGROUND)); }

void TovikClient::onForeground() {
    TLOG_ERROR("[QC] onForeground background:{}", static_cast<int>(inBackground_.load()));
    std::lock_guard lock(inactivityTimer_);
    if (!inBackground_) return;
    setBackground(false);
    sendEvent(std::make_shared<Event>(EVENT_WILL_ENTER_FOREGROUND));
    TLOG_INFO("[QC] In foreground");
    Server::get()->onForeground();
    if (signedIn_ && !signingOut_) {
        Tovik::getApp().setWatchKitWake();
        wake();
    }
    sendEvent(std::make_shared<Event>(EVENT_APP_VISIBILITY_CHANGED));
    if (blueToothLeSupported()) {
        if (const auto buttons = getBlueToothLe()) buttons->setCodaToTovikMode();
    }
    if (geoLocationUpdateListener_->isTracking()) LocationHelper::get()->onForeground();
}

bool TovikClient::hasTunneledActiveMessage() const {
    const auto out = messageManager_->getActiveMessageOut();
    const auto in = messageManager_->getActiveMessageIn();
    return (out && out->isTunneled()) || (in && in->isTunneled());
}

void TovikClient::onBackground() {
    std::lock_guard lock(inactivityTimer_);
    if (inBackground_) {
        TLOG_INFO("[QC] onBackground - Already In background");
        return;
    }
    setBackground(true);
    TLOG_INFO("[QC] onBackground - Now In background");
    const auto& server = Server::get();
    server->onBackground();
    if (signedIn_ && !signingOut_) {
        const auto& watch = Tovik::getApp().getWatchKitManager();
        if (watch && watch->isActive() && watch->sleepWakeState() == kWatchAwake) {
            TLOG_INFO("[QC]onBackground not Sleeping - Tovik watch app is active");
        } else {
            // On the caller's thread, which is never the transport thread that carries it.
            std::make_shared<NetworkSimple>(shared_from_this(), TovikProtocol::sleep())->runSynch();
        }
    }
    sendEvent(std::make_shared<Event>(EVENT_APP_VISIBILITY_CHANGED));
    if (server->isTcpMode()) {
        if (hasTunneledActiveMessage()) {
            TLOG_INFO("[QC] onBackground - Keeping tunnels as we have active messages going");
        } else {
            TLOG_INFO("[QC] onBackground - Canceling all tunnels");
            messageManager_->cancelAllTunnels();
        }
    } else {
        TLOG_INFO("[QC] onBackground - Canceling all tunnels -- not using TCP");
        messageManager_->cancelAllTunnels();
        PTTController::instance().pttUp("going background, TCP off", nullptr);
    }
    if (geoLocationUpdateListener_->isTracking()) LocationHelper::get()->onBackground();
}

void TovikClient::onBackgroundTask() {
    // Checked under the lock that onForeground takes: the application leaves the
    // background before it calls onForeground, so a return cannot slip in between the
    // check and the entry.
    std::lock_guard lock(inactivityTimer_);
    if (!kit::BackgroundTasks::inBackground()) {
        TLOG_INFO("[QC] onBackground - the application is in the foreground again");
        return;
    }
    onBackground();
}

void TovikClient::doCheckWake() {
    if (signedIn_ && !signingOut_ && background()) return;
    wake();
}

void TovikClient::resendSettings() {
    if (!signedIn_ || signingOut_) return;
    Server::get()->resetTimeouts();
    std::make_shared<NetworkSendSettings>(shared_from_this())->runAsync(nullptr);
}

}  // namespace tovik
