/*
 * Answers the network status from a value a test has set or else from the interface list; radio
 * technology and carrier come from set values alone. One mutex guards these values and the
 * listeners, and it is released before the interfaces are read or listeners are called. Listeners
 * run only from the setters, so a change of the system's interfaces calls none by itself.
 */
#include "kit/net/Reachability.h"

#include "kit/net/Interfaces.h"

#include <map>
#include <vector>
#include <mutex>

namespace tovik::kit::net {

namespace {

struct Scripted {
    std::mutex mutex;
    // While empty, currentStatus() works the status out from the interfaces.
    std::optional<Reachability::Status> status;
    std::optional<std::string> technology;
    std::optional<Reachability::Carrier> carrier;
    uint64_t nextListener = 1;
    std::map<uint64_t, Reachability::Listener> listeners;
};

// Never destroyed: threads the process does not join (the hub's command thread) ask
// for the network's state while the process ends.
Scripted& scripted() {
    static Scripted* const instance = new Scripted;
    return *instance;
}

void notifyListeners() {
    // The listeners are copied and called without the lock, so one may add or remove listeners or
    // ask for the status without a deadlock. One removed during the round may therefore still be
    // called.
    std::vector<Reachability::Listener> listeners;
    {
        std::lock_guard lock(scripted().mutex);
        for (const auto& [number, listener] : scripted().listeners) listeners.push_back(listener);
    }
    for (const auto& listener : listeners) listener();
}

}  // namespace

uint64_t Reachability::addListener(Listener listener) {
    std::lock_guard lock(scripted().mutex);
    // Numbers count up from 1 and are not reused, so removing an old number again cannot hit a
    // newer listener.
    const uint64_t number = scripted().nextListener++;
    scripted().listeners.emplace(number, std::move(listener));
    return number;
}

void Reachability::removeListener(uint64_t number) {
    std::lock_guard lock(scripted().mutex);
    scripted().listeners.erase(number);
}

Reachability::Status Reachability::currentStatus() {
    {
        std::lock_guard lock(scripted().mutex);
        if (scripted().status) return *scripted().status;
    }
    auto entries = interfaceEntries();
    if (!entries) return Status::NotReachable;
    bool cellular = false;
    for (const auto& entry : *entries) {
        // Only IPv4 entries count: an interface with nothing but an IPv6 address leaves the status
        // at NotReachable.
        if (entry.family != InterfaceEntry::Family::IPv4 || entry.address.empty()) continue;
        switch (interfaceKind(entry.name)) {
            case InterfaceKind::WiFi: return Status::WiFi;
            // Only remembered, because a later Wi-Fi entry wins: "wwan0" followed by "wlan0" gives
            // WiFi.
            case InterfaceKind::Cellular: cellular = true; break;
            case InterfaceKind::Loopback: break;
        }
    }
    return cellular ? Status::Cellular : Status::NotReachable;
}

std::optional<std::string> Reachability::radioAccessTechnology() {
    std::lock_guard lock(scripted().mutex);
    return scripted().technology;
}

std::optional<Reachability::Carrier> Reachability::carrier() {
    std::lock_guard lock(scripted().mutex);
    return scripted().carrier;
}

void Reachability::setStatusForTesting(std::optional<Status> status) {
    // The effective status is compared, not the set value: setting WiFi while the interfaces
    // already give WiFi calls no listener. It is read before the lock is taken, as currentStatus()
    // locks the same mutex.
    const Status before = currentStatus();
    {
        std::lock_guard lock(scripted().mutex);
        scripted().status = status;
    }
    if (currentStatus() != before) notifyListeners();
}

void Reachability::setRadioAccessTechnologyForTesting(std::optional<std::string> technology) {
    {
        std::lock_guard lock(scripted().mutex);
        if (scripted().technology == technology) return;
        scripted().technology = std::move(technology);
    }
    notifyListeners();
}

// Unlike the other two setters, this one calls no listener.
void Reachability::setCarrierForTesting(std::optional<Carrier> carrier) {
    std::lock_guard lock(scripted().mutex);
    scripted().carrier = std::move(carrier);
}

}  // namespace tovik::kit::net
