/*
 * Answers the requests from static, process-wide sources, each read at the moment of the call, so
 * that a later change shows in the next request.
 */
#include "hub/HubRequestEnvironment.h"

#include "config/Customization.h"
#include "hub/TovikClient.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"

namespace tovik {

int64_t HubRequestEnvironment::getServerProtocolVersion() const { return LoginServerConnector::getServerProtocolVersion(); }

int64_t HubRequestEnvironment::getKeyIndex() const { return LoginServerConnector::getKeyIndex(); }

std::shared_ptr<RsaKeyPublic> HubRequestEnvironment::consumerServerPublicKey() const {
    return AccountEntry::consumerServerPublicKey();
}

// No realm comes back both without a customization and from one that has none.
std::optional<std::string> HubRequestEnvironment::tlsRealm() const {
    const auto customization = TovikClient::getCustomization();
    return customization ? customization->tlsRealm() : std::nullopt;
}

}  // namespace tovik
