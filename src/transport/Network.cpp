#include "transport/Network.h"

#include "kit/net/Interfaces.h"

namespace tovik {

std::string Network::getLocalIpAddress() {
    auto entries = kit::net::interfaceEntries();
    if (!entries) return {};
    std::string wifi;
    std::string cellular;
    for (const auto& entry : *entries) {
        if (entry.family != kit::net::InterfaceEntry::Family::IPv4) continue;
        switch (kit::net::interfaceKind(entry.name)) {
            case kit::net::InterfaceKind::WiFi: wifi = entry.address; break;
            case kit::net::InterfaceKind::Cellular: cellular = entry.address; break;
            case kit::net::InterfaceKind::Loopback: break;
        }
    }
    return !wifi.empty() ? wifi : cellular;
}

}  // namespace tovik
