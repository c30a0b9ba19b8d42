#include "requests/NetworkDialogueToMediaServer.h"

#include "foundation/Constants.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"
#include "wire/CurrentSupernode.h"
#include "transport/ConnectionTcp.h"
#include "foundation/NetworkAddress.h"

namespace tovik {
namespace {
std::string listText(const std::vector<std::shared_ptr<NetworkAddress>>& addresses) {
    std::string text = "(";
    for (const auto& address : addresses) text += (text.size() > 1 ? ", " : "") + address->toString();
    return text + ")";
}
}  // namespace

NetworkDialogueToMediaServer::NetworkDialogueToMediaServer(std::shared_ptr<RequestClient> client,
                                                           const std::vector<std::string>& mediaServers)
    : NetworkDialogue(std::move(client)) {
    setTrace(false);
    setError(false);
    addServerAddresses(mediaServers);
    addContext();
    setClassName("NetworkDialogueToMediaServer");
}

void NetworkDialogueToMediaServer::addServerAddresses(const std::vector<std::string>& servers) {
    const auto supernode = CurrentSupernode::installed();
    const auto location = supernode ? supernode->currentLocation() : nullptr;
    std::vector<std::shared_ptr<NetworkAddress>> addresses;
    for (const auto& text : servers) {
        NetworkAddress parsed(text, true);
        addresses.push_back(std::make_shared<NetworkAddress>(parsed, location && location->tls(),
                                                             location ? location->tlsRealm() : std::nullopt));
    }
    TLOG_INFO("[NDTMS] addServerAddresses:  {}", listText(addresses));
    std::lock_guard lock(fieldsMutex_);
    serverAddresses_ = std::move(addresses);
}

void NetworkDialogueToMediaServer::addContext() {
    std::shared_ptr<NetworkAddress> next;
    {
        std::lock_guard lock(fieldsMutex_);
        if (serverAddresses_.empty()) return;
        next = serverAddresses_.front();
        serverAddresses_.erase(serverAddresses_.begin());
    }
    TLOG_INFO("[NDTMS] addContext: trying {}", next->toString());
    addContextWithLocation(next);
}

std::vector<std::shared_ptr<NetworkAddress>> NetworkDialogueToMediaServer::serverAddresses() const {
    std::lock_guard lock(fieldsMutex_);
    return serverAddresses_;
}

std::vector<uint8_t> NetworkDialogueToMediaServer::packetData() const {
    std::lock_guard lock(fieldsMutex_);
    return packetData_;
}

void NetworkDialogueToMediaServer::setPacketData(std::vector<uint8_t> data) {
    std::lock_guard lock(fieldsMutex_);
    packetData_ = std::move(data);
}

std::shared_ptr<TovikConnection> NetworkDialogueToMediaServer::createConnection(const std::shared_ptr<Context>&) {
    return std::make_shared<ConnectionTcp>();
}

std::optional<std::vector<uint8_t>> NetworkDialogueToMediaServer::getMessage(const std::shared_ptr<Context>& context) {
    const auto conn = context ? context->conn() : nullptr;
    if (!conn) return std::nullopt;
    return TovikProtocol::getEncryptedUncompressedPacket(0, packetData(), username(), conn->connectionId().value_or(""),
                                                         conn->confirmationId().value_or(""), true, network(), "", -1,
                                                         "", "", "", nullptr);
}

int64_t NetworkDialogueToMediaServer::getTimeout() const { return Constants::findNearestTimeout(); }

void NetworkDialogueToMediaServer::onConnectError(const std::shared_ptr<Context>& context) {
    onContextError(context, TovikProtocol::errorConnect());
}

void NetworkDialogueToMediaServer::onSendError(const std::shared_ptr<Context>& context) {
    onContextError(context, TovikProtocol::errorSend());
}

void NetworkDialogueToMediaServer::onReadError(const std::shared_ptr<Context>& context) {
    onContextError(context, TovikProtocol::errorRead());
}

void NetworkDialogueToMediaServer::onContextError(const std::shared_ptr<Context>& context, const std::string& info) {
    setErrorString(info);
    const auto address = context ? context->address() : nullptr;
    TLOG_ERROR("[NDTMS] {} onContextError {}: {}", toString(), info, address ? address->toString() : std::string("?"));
    addContext();
}

}  // namespace tovik
