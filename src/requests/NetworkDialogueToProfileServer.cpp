#include "requests/NetworkDialogueToProfileServer.h"

#include "config/Customization.h"
#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "kit/log/Log.h"
#include "requests/RequestClient.h"
#include "requests/RequestEnvironment.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "transport/ConnectionTcp.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

NetworkDialogueToProfileServer::NetworkDialogueToProfileServer(std::shared_ptr<RequestClient> client)
    : NetworkDialogueToProfileServer(std::move(client), kItemNone, false, "") {}

NetworkDialogueToProfileServer::NetworkDialogueToProfileServer(std::shared_ptr<RequestClient> client,
                                                               int profileItemType)
    : NetworkDialogueToProfileServer(std::move(client), profileItemType, false, "") {}

NetworkDialogueToProfileServer::NetworkDialogueToProfileServer(std::shared_ptr<RequestClient> client,
                                                               int profileItemType, bool isChannel,
                                                               std::string channelName)
    : NetworkDialogue(std::move(client)),
      isChannel_(isChannel),
      profileItemType_(profileItemType),
      channelName_(std::move(channelName)),
      contentType_(profileItemType == kItemProfile ? TovikProtocol::contentTypeJsonPlus() : std::string()) {
    addContext();
    shouldSign_ = !(this->client() && this->client()->useTLS());
}

void NetworkDialogueToProfileServer::addContext() {
    const auto server = Constants::getProfileServer();
    if (!server || server->host().empty()) return;
    const CustomizatonStock stock;
    addContextWithLocation(
        std::make_shared<NetworkAddress>(*server, client() && client()->useTLS(), stock.tlsRealm()));
}

std::shared_ptr<TovikConnection> NetworkDialogueToProfileServer::createConnection(const std::shared_ptr<Context>&) {
    return std::make_shared<ConnectionTcp>();
}

std::optional<std::vector<uint8_t>> NetworkDialogueToProfileServer::getMessage(
    const std::shared_ptr<Context>& context) {
    const auto conn = context ? context->conn() : nullptr;
    if (!conn) return std::nullopt;
    const auto data = packetData();
    if (data.empty()) return std::nullopt;
    const auto address = context->address();
    const bool tls = address && address->tls();
    const auto serverKey = tls ? nullptr : RequestEnvironment::serverPublicKey();
    // Off TLS the body is never sent in the clear: without the key nothing goes out.
    if (!tls && !serverKey) return std::nullopt;
    return TovikProtocol::getEncryptedPacket(
        RequestEnvironment::keyIndex(), data, username(), conn->connectionId().value_or(""),
        conn->confirmationId().value_or(""), shouldSign(), network(), "", profileItemType_,
        isChannel_ ? channelName_ : std::string(), contentType_, "", serverKey, nullptr,
        profileItemType_ != kItemProfile, jsonLength());
}

int64_t NetworkDialogueToProfileServer::getTimeout() const { return Constants::toProfileServerTimeout(); }

bool NetworkDialogueToProfileServer::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogue::onReadComplete(context)) return false;
    const auto parser = context ? context->parser() : nullptr;
    if (!parser || parser->contentType() != ContentTypeJson) return false;
    auto json = parser->getJson();
    if (!json || !json->is_object()) return false;
    {
        std::lock_guard lock(fieldsMutex_);
        jsonResponse_ = std::move(json);
    }
    setSuccess(true);
    return true;
}

std::vector<uint8_t> NetworkDialogueToProfileServer::packetData() const {
    std::lock_guard lock(fieldsMutex_);
    return packetData_;
}

void NetworkDialogueToProfileServer::setPacketData(std::vector<uint8_t> data) {
    std::lock_guard lock(fieldsMutex_);
    packetData_ = std::move(data);
}

std::optional<nlohmann::json> NetworkDialogueToProfileServer::jsonResponse() const {
    std::lock_guard lock(fieldsMutex_);
    if (!jsonResponse_) return std::nullopt;
    return *jsonResponse_;
}

std::optional<nlohmann::json> NetworkDialogueToProfileServer::replyValue(const std::string& key) const {
    std::lock_guard lock(fieldsMutex_);
    if (!jsonResponse_ || !jsonResponse_->contains(key)) return std::nullopt;
    return jsonResponse_->at(key);
}

void NetworkDialogueToProfileServer::setJsonBody(const nlohmann::json& body, const std::vector<uint8_t>& rawParts) {
    auto data = JsonHelper::JSONData(body);
    if (!data) {
        TLOG_ERROR("[NDTPS] {}: the request body cannot be written", className());
        setPacketData({});
        return;
    }
    if (profileItemType_ == kItemProfile) jsonLength_ = static_cast<uint32_t>(data->size());
    data->insert(data->end(), rawParts.begin(), rawParts.end());
    setPacketData(std::move(*data));
}

}  // namespace tovik
