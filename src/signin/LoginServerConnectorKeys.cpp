// The public keys the login-server connector obtains: the login server's own, users'
// and supernodes' (through the SnKey cache).
#include "config/Customization.h"
#include "foundation/Constants.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "requests/NetworkPublicKeyGet.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

std::shared_ptr<RsaKeyPublic> LoginServerConnector::getLoginServerPublicKey(bool mesh, const NetworkAddress& address,
                                                                           bool tls) {
    if (mesh) return getMeshLoginServerPublicKey(address, tls);
    auto key = AccountEntry::consumerServerPublicKey();
    if (!key) TLOG_ERROR("[LSC] getServerPublicKey - missing consumer public key - should not happen!!!");
    return key;
}

std::shared_ptr<RsaKeyPublic> LoginServerConnector::getMeshLoginServerPublicKey(const NetworkAddress& address,
                                                                               bool tls) {
    // A key fetched in plain could come from anybody on the path, and it would
    // then wrap every body key: the server's own key comes over TLS only.
    if (!tls) {
        TLOG_ERROR("[LSC] the login server's own key is asked for over TLS only");
        return nullptr;
    }
    auto server = std::make_shared<NetworkAddress>(address);
    server->setTls(true);
    auto request = std::make_shared<NetworkPublicKeyGet>(nullptr, std::nullopt, std::string(), false, false, server);
    return request->fetchKeySync();
}

std::shared_ptr<RsaKeyPublic> LoginServerConnector::getPublicKey(const std::string& username,
                                                                 const std::optional<std::string>& network) {
    const auto customization = TovikClient::getCustomization();
    const bool tls = tls_ && customization && !customization->tlsRealm().value_or("").empty();
    const auto server = Constants::getLoginServer();
    if (!server) return nullptr;
    // No second try in plain when TLS fails: the answer would not be authenticated.
    auto address =
        std::make_shared<NetworkAddress>(*server, tls, customization ? customization->tlsRealm() : std::nullopt);
    auto request =
        std::make_shared<NetworkPublicKeyGet>(client(), username.empty() ? std::nullopt : std::optional(username),
                                             network.value_or(""), false, false, address);
    return request->fetchKeySync();
}

std::shared_ptr<RsaKeyPublic> LoginServerConnector::getPublicKeyForIp(const std::string& host) {
    auto request = std::make_shared<NetworkPublicKeyGet>(client(), host);
    return request->fetchKeySync();
}

std::shared_ptr<RsaKeyPublic> LoginServerConnector::getSupernodePublicKeyByAddr(
    const std::shared_ptr<NetworkAddress>& address) {
    if (!address || !address->isValidHost()) return nullptr;
    return snKeysByAddr_.get(address->host());
}

}  // namespace tovik
