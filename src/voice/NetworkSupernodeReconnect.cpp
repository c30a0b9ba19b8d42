#include "voice/NetworkSupernodeReconnect.h"

#include "foundation/JsonHelper.h"
#include "foundation/RsaKeys.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "wire/ContentType.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "wire/CurrentSupernode.h"
#include "transport/ConnectionTcp.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

namespace {

// nullptr without a current supernode: the request then has no context and fails.
std::shared_ptr<NetworkAddress> currentSupernodeLocation() {
    const auto stage = CurrentSupernode::installed();
    return stage ? stage->currentLocation() : nullptr;
}

}  // namespace

NetworkSupernodeReconnect::NetworkSupernodeReconnect(std::shared_ptr<TovikClient> client)
    : NetworkDialogueToForeignSupernode(client, currentSupernodeLocation(), true), hub_(std::move(client)) {
    setClassName("Tovik_NetworkSupernodeReconnect");
    setPacketData(generateMessage());
}

std::vector<uint8_t> NetworkSupernodeReconnect::generateMessage() const {
    const auto& hub = hub_;
    const nlohmann::json body = {
        {TovikProtocol::command(), TovikProtocol::reconnect()},
        {TovikProtocol::connectionCookie(), hub ? hub->connectionCookie() : std::string()},
        {TovikProtocol::lastCid(), hub ? hub->lastStatusUpdateCid() : std::string()},
    };
    const std::string text = body.dump();
    return {text.begin(), text.end()};
}

std::optional<std::vector<uint8_t>> NetworkSupernodeReconnect::getMessage(const std::shared_ptr<Context>& context) {
    const auto& hub = hub_;
    const auto pair = hub ? hub->getRSAKeyPair() : nullptr;
    if (!pair || !pair->isValid()) {
        TLOG_ERROR("[NSR] onConnectError invalid key {}", context ? context->toString() : std::string("(null)"));
        return std::nullopt;
    }
    return NetworkDialogueToForeignSupernode::getMessage(context);
}

bool NetworkSupernodeReconnect::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogue::onReadComplete(context)) return false;
    const auto parser = context->parser();
    if (!parser || parser->contentType() != ContentTypeJson) return false;
    const auto address = context->address();
    if (!(address && address->tls())) {
        // Over plain TCP only the current supernode's signature makes the socket the pipe.
        const auto stage = CurrentSupernode::installed();
        const auto key = stage ? stage->currentPublicKey() : nullptr;
        if (!key || !parser->verifySignature(key)) {
            TLOG_ERROR("[NSR] Reply signature not verified");
            return false;
        }
    }
    const auto conn = std::dynamic_pointer_cast<ConnectionTcp>(context->conn());
    if (!conn) return false;
    const auto json = parser->getJson();
    const nlohmann::json& reply = json && json->is_object() ? *json : nlohmann::json::object();
    setSocketTcp(conn->detachSocket());
    clts_ = static_cast<double>(JsonHelper::integerForKey(reply, TovikProtocol::contactListTimestamp(), 0));
    cts_ = static_cast<int32_t>(JsonHelper::integerForKey(reply, TovikProtocol::conversationsTimestamp(), 0));
    setSuccess(true);
    return true;
}

std::shared_ptr<QAsyncSocket> NetworkSupernodeReconnect::socketTcp() const {
    std::lock_guard lock(socketMutex_);
    return socketTcp_;
}

void NetworkSupernodeReconnect::setSocketTcp(std::shared_ptr<QAsyncSocket> socket) {
    std::lock_guard lock(socketMutex_);
    socketTcp_ = std::move(socket);
}

}  // namespace tovik
