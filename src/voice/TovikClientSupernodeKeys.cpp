// The hub's supernode key look-ups: the cache it owns and the fetches behind it.
#include "hub/TovikClient.h"

#include "requests/NetworkPublicKeyGet.h"
#include "voice/SupernodeKeyCache.h"

namespace tovik {

std::shared_ptr<RsaKeyPublic> TovikClient::getSupernodePublicKey(const std::string& host, bool fromNetworkAddress) {
    std::call_once(supernodeKeyCacheMade_, [this] {
        // The hub owns the cache, so the cache never outlives the hub it calls.
        supernodeKeyCache_ = std::make_shared<SupernodeKeyCache>([this](const std::string& text, bool byAddress) {
            return byAddress ? getSupernodePublicKeyFromIp(text) : getSupernodePublicKeyFromName(text);
        });
    });
    return supernodeKeyCache_->getSupernodePublicKey(host, fromNetworkAddress);
}

std::shared_ptr<RsaKeyPublic> TovikClient::getSupernodePublicKeyFromIp(const std::string& address) {
    return NetworkPublicKeyGet(weak_from_this().lock(), address).fetchKeySync();
}

std::shared_ptr<RsaKeyPublic> TovikClient::getSupernodePublicKeyFromName(const std::string& name) {
    return NetworkPublicKeyGet(weak_from_this().lock(), name, "", true).fetchKeySync();
}

}  // namespace tovik
