#include "kit/net/Reachability.h"

#include "kit/net/Interfaces.h"

#include <mutex>

namespace tovik::kit::net {

namespace {

struct Scripted {
    std::mutex mutex;
    std::optional<Reachability::Status> status;
    std::optional<std::string> technology;
    std::optional<Reachability::Carrier> carrier;
};

Scripted& scripted() {
    static Scripted instance;
    return instance;
}

}  // namespace

Reachability::Status Reachability::currentStatus() {
    {
        std::lock_guard lock(scripted().mutex);
        if (scripted().status) return *scripted().status;
    }
    auto entries = interfaceEntries();
    if (!entries) return Status::NotReachable;
    bool cellular = false;
    for (const auto& entry : *entries) {
        if (entry.family != InterfaceEntry::Family::IPv4 || entry.address.empty()) continue;
        switch (interfaceKind(entry.name)) {
            case InterfaceKind::WiFi: return Status::WiFi;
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
    std::lock_guard lock(scripted().mutex);
    scripted().status = status;
}

void Reachability::setRadioAccessTechnologyForTesting(std::optional<std::string> technology) {
    std::lock_guard lock(scripted().mutex);
    scripted().technology = std::move(technology);
}

void Reachability::setCarrierForTesting(std::optional<Carrier> carrier) {
    std::lock_guard lock(scripted().mutex);
    scripted().carrier = std::move(carrier);
}

}  // namespace tovik::kit::net
