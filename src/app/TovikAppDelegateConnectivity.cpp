// The shell's view of the network, handed on to the hub.
#include "app/TovikAppDelegate.h"

#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/net/Reachability.h"
#include "ptt/WatchKitManager.h"

#include <utility>

namespace tovik {

using kit::net::Reachability;

namespace {
constexpr int kWatchAsleep = 1;
constexpr int kWatchAwake = 2;
}

// Each call renews the stored status and radio technology, but the listener is added once; 0 in
// reachabilityListener_ means none is registered.
void TovikAppDelegate::startWatchingReachability() {
    {
        std::lock_guard lock(mutex_);
        lastReachability_ = static_cast<int>(Reachability::currentStatus());
        lastRadioTechnology_ = Reachability::radioAccessTechnology().value_or("");
    }
    if (reachabilityListener_ != 0) return;
    reachabilityListener_ = Reachability::addListener([this] { reachabilityChanged(); });
}

void TovikAppDelegate::stopWatchingReachability() {
    // exchange(0) takes the number in one step, so a second stop finds 0 and removes nothing.
    if (const auto number = reachabilityListener_.exchange(0)) Reachability::removeListener(number);
}

void TovikAppDelegate::reachabilityChanged() {
    const auto status = static_cast<int>(Reachability::currentStatus());
    const std::string technology = Reachability::radioAccessTechnology().value_or("");
    int before = 0;
    std::string technologyBefore;
    {
        std::lock_guard lock(mutex_);
        // A negative stored status means none was recorded yet. It counts as unchanged, so the
        // first call reports no network switch.
        before = lastReachability_ < 0 ? status : lastReachability_;
        technologyBefore = std::exchange(lastRadioTechnology_, technology);
        lastReachability_ = status;
    }
    // The hub is called after mutex_ is released, so a reaction that comes back to the delegate
    // does not wait on it.
    const auto& hub = Tovik::getClient();
    if (technology != technologyBefore) hub->onRadioConnectivityChanged(technology);
    const int none = static_cast<int>(Reachability::Status::NotReachable);
    const bool was = before != none;
    const bool now = status != none;
    // Moving between two reachable statuses reports a type change; entering or leaving
    // NotReachable reports connectivity. Staying unreachable reports neither.
    if (was && now) {
        if (before != status) hub->onNetworkTypeChanged();
    } else if (was != now) {
        hub->onNetworkConnectivityChanged(now);
    }
}

void TovikAppDelegate::setWatchKitWake() { watchKitManager_->setSleepWakeState(kWatchAwake); }

void TovikAppDelegate::setWatchKitSleep() { watchKitManager_->setSleepWakeState(kWatchAsleep); }

}  // namespace tovik
