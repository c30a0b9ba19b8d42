#include "transport/Network.h"

#include "kit/log/Log.h"
#include "kit/net/Interfaces.h"
#include "transport/Server.h"

namespace tovik {

std::shared_ptr<Queue<std::shared_ptr<NetworkAddress>>> Network::getLocations() {
    auto locations = std::make_shared<Queue<std::shared_ptr<NetworkAddress>>>();
    const auto& server = Server::get();
    auto local = server->localAddress();
    if (!local) return locations;
    if (local->isValidClientAddress()) {
        locations->add(local);
        TLOG_INFO("Local address: {}", local->toString(true));
        return locations;
    }
    const std::string host = getLocalIpAddress();
    // An address without a host reaches nobody.
    if (host.empty()) return locations;
    auto address = std::make_shared<NetworkAddress>();
    address->setHost(host);
    address->setPort(server->localPort());
    locations->add(address);
    TLOG_INFO("Local address: {}", address->toString());
    return locations;
}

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
