// What follows a failed sign-in: the tear-down, the report, the reconnect countdown
// along the back-off and the new attempt; and the cancelling of a running sign-in.
#include "hub/TovikClient.h"

#include "config/Customization.h"
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "foundation/Trigger.h"
#include "foundation/Version.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/SessionEvents.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/runloop/Thread.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerError.h"
#include "signin/SignInError.h"
#include "transport/NetworkInfoImpl.h"
#include "transport/QualityOfService.h"
#include "transport/Server.h"

#include <algorithm>

namespace tovik {

namespace {

constexpr double kReconnectTickSeconds = 1.0;
constexpr const char* kHotspotMessage = "Hotspot login needed";

}  // namespace

bool TovikClient::retriesSignIn(int code) {
    static constexpr int kFinal[] = {
        CLIENT_ERROR_INVALID_USERNAME,   CLIENT_ERROR_INVALID_PASSWORD,        CLIENT_ERROR_UPDATE_REQUIRED,
        CLIENT_ERROR_NO_INTERNET,        CLIENT_ERROR_WRONG_NETWORK,           CLIENT_ERROR_NETWORK_SUSPENDED,
        CLIENT_ERROR_TOO_MANY_SIGN_INS,  CLIENT_ERROR_BANNED,                  CLIENT_ERROR_NO_LOGIN_SERVER_ADDRESS,
        CLIENT_ERROR_INVALID_USERNAME_WITH_SUGGESTIONS};
    return std::find(std::begin(kFinal), std::end(kFinal), code) == std::end(kFinal);
}

namespace {

std::string strerrorOf(const nlohmann::json& userInfo) {
    const auto it = userInfo.find("strerror");
    return it != userInfo.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void TovikClient::handleSignInError(const SignInError& error) {
    handleSignInError(LoginServerError{error.domain, error.code, nlohmann::json::object()});
}

void TovikClient::handleSignInError(const LoginServerError& error) {
    const int code = error.code;
    const std::string text = strerrorOf(error.userInfo);
    TLOG_ERROR("[QC] Sign in failed: {} ({})", error.domain, text.empty() ? "None" : text);
    const auto active = AccountManager::getActiveAccount();
    active->setLastError(code);
    if (code == CLIENT_ERROR_LOGIN_SERVER_BUSY && autoReconnect_)
        reconnectsCounter_ = static_cast<int>(kReconnectIntervals.size()) - 1;

    setMediaKey(nullptr);
    signedIn_ = false;
    working_ = false;
    signingIn_ = false;
    inRelogin_ = false;
    if (const auto qos = getQualityOfService()) qos->onSignedOut();
    setPublicLocations({});
    Server::get()->stop();

    {
        std::lock_guard lock(networkStateSync_);
        if (!NetworkInfoImpl::instance().isConnected()) {
            cancelReconnect();
            forceDisconnected_ = true;
            updateLastError(CLIENT_ERROR_NO_INTERNET);
            active->setLastError(CLIENT_ERROR_NO_INTERNET);
            sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_NO_INTERNET));
            sendEvent(Event::initWithTypeAndErrorCode(EVENT_SIGN_IN_FAILED, CLIENT_ERROR_NO_INTERNET));
            return;
        }
    }

    if (code == CLIENT_ERROR_LOGIN_SERVER_UNREACHABLE && getCustomization()->isTovikPublic() &&
        getBackupServerList()) {
        reconnectSignin();
        return;
    }

    std::shared_ptr<ErrorEvent> report;
    const bool mesh = Version::isMesh();
    if (mesh && code == CLIENT_ERROR_INVALID_USERNAME && Constants::hasAlternateAddresses() &&
        AccountManager::getCurrentServersConfig().value_or("").empty()) {
        report = ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_NO_LOGIN_SERVER_ADDRESS,
                                                          SystemHelper::localize("login_server_invalid"), "");
        active->setLastError(CLIENT_ERROR_NO_LOGIN_SERVER_ADDRESS);
        setLastErrorEvent(report);
    } else if (!mesh && code == CLIENT_ERROR_LOGIN_SERVER_UNREACHABLE && isHotspot()) {
        report = ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_HOTSPOT_LOGIN_NEEDED, kHotspotMessage);
        setLastErrorEvent(report);
    } else if (!mesh && code == CLIENT_ERROR_INVALID_USERNAME_WITH_SUGGESTIONS && !error.userInfo.empty()) {
        const std::string invalid(ErrorEvent::msgInvalidUsername());
        setLastErrorEvent(ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_INVALID_USERNAME, invalid, invalid));
        active->setLastError(CLIENT_ERROR_INVALID_USERNAME);
        report = ErrorEvent::initWithError(CLIENT_ERROR_INVALID_USERNAME, error.domain, error.userInfo);
    } else {
        report = ErrorEvent::initWithErrorAndErrorMessage(code, error.domain, text);
        setLastErrorEvent(report);
    }
    sendEvent(report);
    if (code != CLIENT_ERROR_INVALID_USERNAME_WITH_SUGGESTIONS)
        sendEvent(Event::initWithTypeAndErrorCode(EVENT_SIGN_IN_FAILED, report->errorCode()));

    if (!autoReconnect_ || !retriesSignIn(code)) {
        TLOG_INFO("[QC] No reconnect after error {}", code);
        return;
    }
    const int counter = reconnectsCounter_;
    const int countdown = counter >= 0 && counter < static_cast<int>(kReconnectIntervals.size())
                              ? kReconnectIntervals[counter]
                              : kReconnectIntervals.back();
    reconnectCountdown_ = countdown;
    if (countdown > 0) {
        TLOG_INFO("[QC] Reconnecting in {} s", countdown);
        // Armed before the countdown is announced, so time that passes after the event
        // counts; it ticks on the command thread's run loop, also when this runs on the
        // status request's completion thread.
        startReconnectTimer();
    }
    ++reconnectsCounter_;
    sendEvent(CountDownEvent::initWithType(EVENT_RECONNECT_COUNT_DOWN, countdown));
}

void TovikClient::startReconnectTimer() {
    std::lock_guard lock(reconnectMutex_);
    if (reconnectTimer_) return;
    reconnectTimer_ = kit::RunLoopTimer::schedule(getClientRunloop(), kReconnectTickSeconds, true,
                                                  [weak = weak_from_this()] {
                                                      if (const auto hub = weak.lock()) hub->onReconnectTimer();
                                                  });
}

void TovikClient::stopReconnectTimer() {
    std::shared_ptr<kit::RunLoopTimer> timer;
    {
        std::lock_guard lock(reconnectMutex_);
        timer = std::move(reconnectTimer_);
    }
    if (timer) timer->invalidate();
}

bool TovikClient::hasReconnectTimer() const {
    std::lock_guard lock(reconnectMutex_);
    return reconnectTimer_ != nullptr;
}

void TovikClient::onReconnectTimer() {
    if (signingIn_ || signingOut_) return stopReconnect();
    const int left = --reconnectCountdown_;
    if (left < 1) {
        stopReconnect();
        TLOG_INFO("[QC] Reconnecting attempt # {}", reconnectsCounter_.load());
        reconnectSignin();
        return;
    }
    sendEvent(CountDownEvent::initWithType(EVENT_RECONNECT_COUNT_DOWN, left));
}

void TovikClient::reconnectSignin() {
    // In the background the background sign-in task would keep the application
    // running meanwhile; the sign-in it queues is this one.
    signIn();
}

void TovikClient::stopReconnect() {
    stopReconnectTimer();
    reconnectCountdown_ = 0;
    sendEvent(CountDownEvent::initWithType(EVENT_RECONNECT_COUNT_DOWN, 0));
}

void TovikClient::cancelReconnect() {
    const int counter = reconnectsCounter_.exchange(0);
    stopReconnect();
    if (counter >= 1) sendEvent(std::make_shared<Event>(EVENT_RECONNECT_CANCELED));
}

void TovikClient::cancelSignIn() {
    const auto cancel = triggerCancelSignIn_.get();
    if (!cancel) return;
    {
        // Two cancels at once announce it once.
        std::lock_guard lock(reconnectMutex_);
        if (cancel->getState()) return;
        cancel->setState();
    }
    sendEvent(std::make_shared<Event>(EVENT_SIGN_IN_CANCELLED));
}

bool TovikClient::isSignInCancelled() const {
    const auto cancel = triggerCancelSignIn_.get();
    return cancel && cancel->getState();
}

}  // namespace tovik
