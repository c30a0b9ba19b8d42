#include "signin/BackgroundSignin.h"

#include "hub/ApplicationShell.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/log/Log.h"
#include "ptt/CallObserver.h"
#include "signin/AccountManager.h"
#include "transport/Server.h"

namespace tovik {

std::atomic<bool> BackgroundSignin::oneInstance_{false};

bool BackgroundSignin::run() {
    auto self = std::static_pointer_cast<BackgroundSignin>(shared_from_this());
    return execute(&oneInstance_, [self] {
        Tovik::getClient()->onBackgroundTask();
        AccountManager::saveAccountList();
        self->backgroundLogin();
    });
}

void BackgroundSignin::backgroundLogin() {
    Tovik::getApp().reachabilityChanged();
    const auto account = AccountManager::getActiveAccount();
    const auto& hub = Tovik::getClient();
    if (hub->signedIn()) {
        TLOG_INFO("[BL] already signed in");
    } else {
        if (hub->signingIn() || !hub->isUserConfigured() || !ApplicationShell::isConnected() ||
            account->lastError() == CLIENT_ERROR_INVALID_PASSWORD) {
            TLOG_INFO("[BL] Leaving");
            return;
        }
        if (account->onlineStatus() == 0 || !account->everSuccessfullyLoggedIn()) {
            TLOG_INFO("[BL] Account is set to offline - Leaving");
            return;
        }
        TLOG_INFO("[BL] Trying to signin");
        hub->signIn();
    }
    while (!hub->signedIn()) {
        if (!waitForSignIn()) break;
        waitForKeepAlive();
        CallObserver::instance().checkCallState();
    }
    Server::get()->setWaitBackgroundKeepAlive(false);
    TLOG_INFO("[BL] finished");
}

bool BackgroundSignin::waitForSignIn() {
    const auto& hub = Tovik::getClient();
    while (ApplicationShell::isConnected() && !endTask() && platformRemainingTime() > kSignInWaitMinimumSeconds &&
           hub->background()) {
        TLOG_INFO("[BL] Waiting... Time remaining: {:f}", remainingBackgroundTime());
        sleep(kSignInWaitSeconds);
        if (hub->signedIn() && !endTask()) return true;
        TLOG_ERROR("[BL] Failed to signed in!");
        if (hub->signedIn()) return false;
    }
    return false;
}

void BackgroundSignin::waitForKeepAlive() {
    TLOG_INFO("[BL] Calling server backgroundKeepAlive");
    const auto& server = Server::get();
    const auto& hub = Tovik::getClient();
    server->backgroundKeepAlive();
    while (server->isRunning()) {
        if (!server->waitBackgroundKeepAlive() || endTask() ||
            platformRemainingTime() <= kKeepAliveWaitMinimumSeconds || !hub->background())
            break;
        TLOG_INFO("[BL] Waiting for SN KA response - Time left {:f}", remainingBackgroundTime());
        sleep(kKeepAliveWaitSeconds);
    }
}

}  // namespace tovik
