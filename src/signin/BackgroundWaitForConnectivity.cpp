/*
 * Alternates between waiting for the network and waiting for the hub to sign in, inside one
 * background task. run() hands execute() a loop that calls waitForConnectivity() while offline and
 * waitForSignIn() while online, and logs the state after each round. Both waits sleep in fixed
 * steps and recheck the hub's flags, the expiry and maySignIn() between steps.
 */
#include "signin/BackgroundWaitForConnectivity.h"

#include "foundation/SystemHelper.h"
#include "hub/ApplicationShell.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"

namespace tovik {

std::atomic<bool> BackgroundWaitForConnectivity::oneInstance_{false};

bool BackgroundWaitForConnectivity::run() {
    auto self = std::static_pointer_cast<BackgroundWaitForConnectivity>(shared_from_this());
    return execute(&oneInstance_, [self] {
        const auto account = AccountManager::getActiveAccount();
        const auto& hub = Tovik::getClient();
        for (;;) {
            if (!ApplicationShell::isConnected()) self->waitForConnectivity(*account);
            const bool connected = ApplicationShell::isConnected();
            TLOG_INFO("[BGWFC] CONNECTED: {}", static_cast<int>(connected));
            if (connected) self->waitForSignIn(*account);
            self->statusMessage("Waiting", *hub, *account);
            // Being online here ends the task even if the sign-in did not succeed; a connection
            // lost during waitForSignIn() leads to another round unless the next line stops it.
            if (ApplicationShell::isConnected()) break;
            if (hub->signedIn() || self->endTask() || !hub->background() || !maySignIn(*account)) break;
        }
        self->statusMessage("Exit", *hub, *account);
    });
}

bool BackgroundWaitForConnectivity::maySignIn(const AccountEntry& account) {
    // Both conditions are read anew at each call, so a password refused during a wait stops the
    // retries at the next check.
    return account.lastError() != CLIENT_ERROR_INVALID_PASSWORD && account.everSuccessfullyLoggedIn();
}

void BackgroundWaitForConnectivity::waitForConnectivity(const AccountEntry& account) {
    const auto& hub = Tovik::getClient();
    // With 10 s steps and a 15 s minimum, a wait begun with 16 s left ends with about 6 s; at 15 s
    // no new one begins.
    while (hub->background() && !endTask() && platformRemainingTime() > kWaitMinimumSeconds && maySignIn(account)) {
        TLOG_INFO("[BGWFC] waiting... BkGrnd Time remaining: {:f}", remainingBackgroundTime());
        sleep(kWaitSeconds);
        if (ApplicationShell::isConnected()) return;
    }
}

void BackgroundWaitForConnectivity::waitForSignIn(const AccountEntry& account) {
    const auto& hub = Tovik::getClient();
    while ((!hub->signedIn() || hub->isFastReconnect()) && !endTask() && account.onlineStatus() != 0 &&
           hub->background() && maySignIn(account)) {
        TLOG_INFO("[BGWFC] waiting for signin BkGrnd Time remaining: {:f} onlineStatus: {}",
                  remainingBackgroundTime(), SystemHelper::statusTextFromState(account.onlineStatus()));
        sleep(kWaitSeconds);
        const bool connected = ApplicationShell::isConnected();
        // Starts a sign-in only when the hub is idle, so one in progress is not doubled; during a
        // fast reconnect with signedIn() still true the loop merely waits.
        if (!hub->signingIn() && !hub->signingOut() && !hub->signedIn() && account.onlineStatus() != 0) {
            TLOG_INFO("[BGWFC] Calling SIGNIN: {}", static_cast<int>(connected));
            hub->signIn();
        }
        if (!connected) return;
    }
}

void BackgroundWaitForConnectivity::statusMessage(const std::string& label, const TovikClient& client,
                                                  const AccountEntry& account) const {
    TLOG_INFO("[BGWFC] [{}] [connected: {}] \n[signedIn: {}] \n[fastReconnect: {}] \n[endWaitTask: {}] \n"
              "[background: {}] \nLastError: {}\n<<\n",
              label, static_cast<int>(ApplicationShell::isConnected()), static_cast<int>(client.signedIn()),
              static_cast<int>(client.isFastReconnect()), static_cast<int>(endTask()),
              static_cast<int>(client.background()), account.lastError());
}

}  // namespace tovik
