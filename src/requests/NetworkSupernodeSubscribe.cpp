#include "requests/NetworkSupernodeSubscribe.h"

#include "config/DeviceFacts.h"
#include "config/TovikConfig.h"
#include "contacts/Contact.h"
#include "foundation/AesKeyImpl.h"
#include "foundation/CryptoImpl.h"
#include "foundation/JsonHelper.h"
#include "foundation/TimeHelper.h"
#include "foundation/Version.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "requests/ClientLocations.h"
#include "requests/NetworkPublicKeyGet.h"
#include "wire/ProtocolParser.h"
#include "requests/PushRegistration.h"
#include "requests/RequestClient.h"
#include "requests/RequestEnvironment.h"
#include "wire/TovikProtocol.h"
#include "transport/AddressRank.h"
#include "transport/ConnectionTcp.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

bool NetworkSupernodeSubscribe::isOfferedRank(int rank) {
    return rank != AddressRank::FullCone && rank != AddressRank::Relay && rank != AddressRank::Public;
}

NetworkSupernodeSubscribe::NetworkSupernodeSubscribe(std::shared_ptr<RequestClient> client,
                                                     std::shared_ptr<NetworkAddress> supernode,
                                                     const std::string& /*username*/,
                                                     std::shared_ptr<Addresses> originalLocations)
    : NetworkDialogueToForeignSupernode(std::move(client), std::move(supernode), true),
      originalLocations_(originalLocations ? std::move(originalLocations) : std::make_shared<Addresses>()) {
    setClassName("Tovik_NetworkSupernodeSubscribe");
    const std::string body = generateMessage();
    setPacketData(std::vector<uint8_t>(body.begin(), body.end()));
}

std::string NetworkSupernodeSubscribe::generateMessage() const {
    const auto* config = TovikConfig::get();
    const auto& hub = client();
    nlohmann::json locations = nlohmann::json::array();
    for (const auto& address : originalLocations_->queue())
        if (isOfferedRank(address->rank())) locations.push_back(address->toString(false));
    nlohmann::json body = {
        {TovikProtocol::command(), TovikProtocol::subscribe()},
        {TovikProtocol::connectionCookie(), hub ? hub->connectionCookie() : std::string()},
        {TovikProtocol::deviceId(), hub ? hub->getDeviceId() : DeviceFacts::currentDeviceId()},
        {TovikProtocol::timeout(), hub ? hub->serverSnKeepAliveTimeout() : 0},
        {TovikProtocol::udpTimeout(), hub ? hub->rlkaTimeout() : 0},
        {TovikProtocol::version(), RequestEnvironment::serverProtocolVersion()},
        {TovikProtocol::featureFlags(), hub ? hub->getFeatureFlags() : 0},
        {TovikProtocol::serverFeatures(), 7},
        {TovikProtocol::enableOffline(), true},
        {TovikProtocol::images(), config->allowImageMessage()},
        {TovikProtocol::location(), std::move(locations)},
    };
    PushRegistration::addPushTexts(body);
    PushRegistration::addVoipToken(body);
    return body.dump();
}

bool NetworkSupernodeSubscribe::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogue::onReadComplete(context)) {
        TLOG_ERROR("[NSS] Super onReadComplete failed");
        return false;
    }
    const auto parser = context->parser();
    auto json = parser && parser->contentType() == ContentTypeJson ? parser->getJson() : nullptr;
    if (!json || !json->is_object()) {
        TLOG_ERROR("[NSS] Content not JSON");
        json = std::make_shared<const nlohmann::json>(nlohmann::json::object());
    }
    const std::string name = parser ? parser->username() : std::string();
    setSupernodeUsername(name);
    if (name.empty()) {
        TLOG_ERROR("[NSS] supernodeUsername empty");
        return false;
    }
    // Only a supernode's user may answer a subscription: the name picks the key the
    // signature is checked with, and the pipe is installed for that supernode.
    if (!Contact::isSnName(name)) {
        TLOG_ERROR("[NSS] supernodeUsername not a supernode: {}", name);
        return false;
    }
    NetworkPublicKeyGet keyRequest(client(), name, Version::isMesh() ? parser->network() : std::string(), false, true);
    setSupernodePublicKey(keyRequest.fetchKeySync());
    if (!supernodePublicKey()) TLOG_ERROR("[NSS] Failed to get supernode key");
    const auto address = context->address();
    if (!(address && address->tls())) {
        const auto key = supernodePublicKey();
        if (!key || !parser->verifySignature(key)) {
            TLOG_ERROR("[NSS] publicKey Verify failed");
            return false;
        }
    }
    ClientLocations::addFromReply(*json, *locations_);
    if (locations_->empty()) {
        TLOG_ERROR("[NSS] No locations");
        return false;
    }
    const std::string mkey = JsonHelper::stringForKey(*json, TovikProtocol::mediaKey()).value_or("");
    if (!mkey.empty()) setMediaKey(std::make_shared<AesKeyImpl>(CryptoImpl::instance()->decodeBase64(mkey)));
    const int64_t serverTime = JsonHelper::integerForKey(*json, TovikProtocol::timeStamp(), 0);
    if (serverTime != 0) {
        TLOG_INFO("[NSS] Local time - server time = {:f}", kit::Clock::now() - static_cast<double>(serverTime));
        TimeHelper::setTimeCorrection(static_cast<double>(serverTime));
    }
    setSupernodeFeatureFlags(JsonHelper::integerForKey(*json, TovikProtocol::serverFeatures(), 0));
    const auto conn = std::dynamic_pointer_cast<ConnectionTcp>(context->conn());
    if (!conn) {
        TLOG_ERROR("[NSS] No Connection {}", "(null)");
        return false;
    }
    TLOG_INFO("[NSS] settting socket {}", conn->toString());
    setSocketTcp(conn->detachSocket());
    setSuccess(true);
    return true;
}

std::string NetworkSupernodeSubscribe::supernodeUsername() const {
    std::lock_guard lock(fieldsMutex_);
    return supernodeUsername_;
}

void NetworkSupernodeSubscribe::setSupernodeUsername(std::string name) {
    std::lock_guard lock(fieldsMutex_);
    supernodeUsername_ = std::move(name);
}

std::shared_ptr<RsaKeyPublic> NetworkSupernodeSubscribe::supernodePublicKey() const {
    std::lock_guard lock(fieldsMutex_);
    return supernodePublicKey_;
}

void NetworkSupernodeSubscribe::setSupernodePublicKey(std::shared_ptr<RsaKeyPublic> key) {
    std::lock_guard lock(fieldsMutex_);
    supernodePublicKey_ = std::move(key);
}

std::shared_ptr<AesKey> NetworkSupernodeSubscribe::mediaKey() const {
    std::lock_guard lock(fieldsMutex_);
    return mediaKey_;
}

void NetworkSupernodeSubscribe::setMediaKey(std::shared_ptr<AesKey> key) {
    std::lock_guard lock(fieldsMutex_);
    mediaKey_ = std::move(key);
}

std::shared_ptr<QAsyncSocket> NetworkSupernodeSubscribe::socketTcp() const {
    std::lock_guard lock(fieldsMutex_);
    return socketTcp_;
}

void NetworkSupernodeSubscribe::setSocketTcp(std::shared_ptr<QAsyncSocket> socket) {
    std::lock_guard lock(fieldsMutex_);
    socketTcp_ = std::move(socket);
}

}  // namespace tovik
