#pragma once

#include "signin/BackgroundTaskHandler.h"

#include <atomic>

namespace tovik {

// Gets the stored account signed in within the background time left and confirms
// the supernode connection with one keep-alive. Never signs in itself: the hub's
// signIn() queues the sign-in; the task polls the hub's flags, sleeping on
// kit::Clock. One runs at a time, shared with BackgroundKeepAliveTimeout.
class BackgroundSignin : public BackgroundTaskHandler {
public:
    static constexpr double kSignInWaitSeconds = 15;
    static constexpr double kSignInWaitMinimumSeconds = 15;
    static constexpr double kKeepAliveWaitSeconds = 2;
    static constexpr double kKeepAliveWaitMinimumSeconds = 7.5;

    BackgroundSignin() : BackgroundSignin("BackgroundSignin") {}

    static bool oneInstance() { return oneInstance_; }
    static void setOneInstance(bool value) { oneInstance_ = value; }

    // Starts the task (returns at once): the hub enters the background, the
    // accounts are saved and backgroundLogin() runs. NO when refused.
    bool run() override;
    // The sign-in and keep-alive procedure, on the calling thread.
    void backgroundLogin();

protected:
    explicit BackgroundSignin(std::string taskName) : BackgroundTaskHandler(std::move(taskName)) {}

private:
    // Step 6's wait; YES once the hub is signed in.
    bool waitForSignIn();
    void waitForKeepAlive();

    static std::atomic<bool> oneInstance_;
};

// Started by the periodic keep-alive handler; the same work as BackgroundSignin,
// under its one-instance flag.
class BackgroundKeepAliveTimeout : public BackgroundSignin {
public:
    BackgroundKeepAliveTimeout() : BackgroundSignin("BackgroundKeepAliveTimeout") {}
};

}  // namespace tovik
