// The hub's start of the transport engine: what the sign-in hands it.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "foundation/Constants.h"
#include "signin/AccountManager.h"
#include "transport/NetworkInfoImpl.h"
#include "transport/Server.h"

namespace tovik {

namespace {

int clientListeningPort() {
    auto config = TovikConfig::get()->getConfig();
    auto port = config->find("clientListeningPort");
    return port != config->end() && port->is_number_integer() ? port->get<int>() : 0;
}

}  // namespace

bool TovikClient::shouldUseTcpOnly() const {
    if (Constants::hasAlternateAddresses() || background()) return true;
    const auto* config = TovikConfig::get();
    return NetworkInfoImpl::instance().isWiFi() ? config->getTcpOnlyWiFi() : config->getTcpOnlyMobile();
}

void TovikClient::startTransport(std::weak_ptr<ServerEventsDelegate> serverEvents) {
    Server::get()->startWithUsername(AccountManager::getActiveAccount()->username(), std::move(serverEvents),
                                     getQualityOfService(), clientListeningPort(), shouldUseTcpOnly(),
                                     connectionCookie(), background(), TovikConfig::get()->enableIPQoS());
}

}  // namespace tovik
