#include "requests/NetworkPublicKeyGet.h"

#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "foundation/RsaKeysImpl.h"
#include "kit/log/Log.h"
#include "requests/RequestClient.h"
#include "requests/RequestEnvironment.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "transport/ConnectionTcp.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

NetworkPublicKeyGet::NetworkPublicKeyGet(std::shared_ptr<RequestClient> client, std::optional<std::string> username,
                                         std::string network, bool sign, bool tls,
                                         const std::shared_ptr<NetworkAddress>& loginServer)
    : NetworkPublicKeyGet(std::move(client), std::move(username), std::move(network), sign, tls, loginServer, "") {}

NetworkPublicKeyGet::NetworkPublicKeyGet(std::shared_ptr<RequestClient> client, std::optional<std::string> username,
                                         std::string network, bool sign, bool tls)
    : NetworkPublicKeyGet(std::move(client), std::move(username), std::move(network), sign, tls,
                          Constants::getLoginServer()) {}

NetworkPublicKeyGet::NetworkPublicKeyGet(std::shared_ptr<RequestClient> client, std::optional<std::string> username,
                                         std::string network, bool tls)
    : NetworkPublicKeyGet(std::move(client), std::move(username), std::move(network), false, tls) {}

NetworkPublicKeyGet::NetworkPublicKeyGet(std::shared_ptr<RequestClient> client, const std::string& networkAddress)
    : NetworkPublicKeyGet(std::move(client), std::string(), std::string(), false, true, Constants::getLoginServer(),
                          networkAddress) {}

NetworkPublicKeyGet::NetworkPublicKeyGet(std::shared_ptr<RequestClient> client, std::optional<std::string> username,
                                         std::string network, bool sign, bool tls,
                                         const std::shared_ptr<NetworkAddress>& loginServer, std::string networkAddress)
    : NetworkDialogue(std::move(client)),
      sign_(sign),
      hasUsername_(username.has_value()),
      networkAddress_(std::move(networkAddress)) {
    setUsername(username.value_or(""));
    setNetwork(std::move(network));
    std::shared_ptr<NetworkAddress> address = loginServer;
    if (tls && loginServer) {
        address = std::make_shared<NetworkAddress>(*loginServer, this->client() && this->client()->useTLS(),
                                                   RequestEnvironment::currentTlsRealm());
    }
    addContextWithLocation(address);
    setClassName("Tovik_NetworkPublicKeyGet");
}

std::shared_ptr<TovikConnection> NetworkPublicKeyGet::createConnection(const std::shared_ptr<Context>&) {
    return std::make_shared<ConnectionTcp>();
}

std::string NetworkPublicKeyGet::getPublicKeyGet() const {
    nlohmann::json body = {{TovikProtocol::command(), TovikProtocol::publicKeyGet()}};
    if (!networkAddress_.empty())
        body[TovikProtocol::ip()] = networkAddress_;
    else if (hasUsername_)
        body[TovikProtocol::userName()] = username();
    return body.dump();
}

std::optional<std::vector<uint8_t>> NetworkPublicKeyGet::getMessage(const std::shared_ptr<Context>& context) {
    const auto conn = context ? context->conn() : nullptr;
    if (!conn) return std::nullopt;
    const std::string text = getPublicKeyGet();
    const std::vector<uint8_t> body(text.begin(), text.end());
    const bool ownKey = client() && hasUsername_ && username() == client()->username();
    const bool signHeader = sign_ && RequestEnvironment::serverProtocolVersion() > 1 && ownKey;
    auto packet = TovikProtocol::getCommandHeader(body, username(), conn->connectionId().value_or(""),
                                                  conn->confirmationId().value_or(""), signHeader, "", network());
    if (!packet) return std::nullopt;
    packet->insert(packet->end(), body.begin(), body.end());
    return packet;
}

int64_t NetworkPublicKeyGet::getTimeout() const { return Constants::findLocationsTimeout(); }

std::string NetworkPublicKeyGet::whose() const {
    const std::string name = username();
    return name.empty() ? std::string("the login server") : name;
}

void NetworkPublicKeyGet::onSendError(const std::shared_ptr<Context>& context) {
    NetworkDialogue::onSendError(context);
    TLOG_ERROR("Failed to send public key request for {}", whose());
}

void NetworkPublicKeyGet::onReadError(const std::shared_ptr<Context>& context) {
    NetworkDialogue::onReadError(context);
    TLOG_ERROR("Failed to read public key response for {}", whose());
}

bool NetworkPublicKeyGet::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogue::onReadComplete(context)) {
        TLOG_ERROR("Failed to get public key for {} ({})", username(), errorString());
        return false;
    }
    const auto parser = context->parser();
    const auto json = parser && parser->contentType() == ContentTypeJson ? parser->getJson() : nullptr;
    if (!json || !json->is_object()) {
        TLOG_ERROR("Failed to get public key for {} (invalid content type)", username());
        return false;
    }
    auto key = std::make_shared<RsaKeyPublicImpl>();
    const std::string keyText = JsonHelper::stringForKey(*json, TovikProtocol::publicKey()).value_or("");
    if (key->deserialize(keyText) && key->isValid()) {
        if (json->contains(TovikProtocol::contactListTimestamp()))
            clts_ = static_cast<double>(JsonHelper::integerForKey(*json, TovikProtocol::contactListTimestamp()));
        std::lock_guard lock(keyMutex_);
        key_ = std::move(key);
        return true;
    }
    TLOG_ERROR("Failed to deserialize public key for {} ({})", username(), keyText);
    key->clear();
    std::lock_guard lock(keyMutex_);
    key_ = nullptr;
    return false;
}

std::shared_ptr<RsaKeyPublic> NetworkPublicKeyGet::fetchKeySync() {
    runSynch();
    return key();
}

std::shared_ptr<RsaKeyPublic> NetworkPublicKeyGet::key() const {
    std::lock_guard lock(keyMutex_);
    return key_;
}

}  // namespace tovik
