#pragma once

#include "signin/BackgroundTaskHandler.h"

#include <atomic>
#include <memory>
#include <string>

namespace tovik {

class AccountEntry;
class TovikClient;

// Keeps the application running in the background until the network is back and
// the hub signed in (or a fast reconnect has ended), starting sign-ins itself when
// the hub is idle. Sleeps on kit::Clock; one runs at a time.
class BackgroundWaitForConnectivity : public BackgroundTaskHandler {
public:
    static constexpr double kWaitSeconds = 10;
    static constexpr double kWaitMinimumSeconds = 15;

    BackgroundWaitForConnectivity() : BackgroundTaskHandler("BackgroundWaitForConnectivity") {}

    static bool oneInstance() { return oneInstance_; }
    static void setOneInstance(bool value) { oneInstance_ = value; }

    // Starts the task (returns at once); NO when refused.
    bool run() override;
    // The state line for the label.
    void statusMessage(const std::string& label, const TovikClient& client, const AccountEntry& account) const;

private:
    void waitForConnectivity(const AccountEntry& account);
    void waitForSignIn(const AccountEntry& account);
    // The account may still sign in: no refused password, and it signed in before.
    static bool maySignIn(const AccountEntry& account);

    static std::atomic<bool> oneInstance_;
};

}  // namespace tovik
