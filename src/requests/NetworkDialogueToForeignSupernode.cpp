#include "requests/NetworkDialogueToForeignSupernode.h"

#include "foundation/Constants.h"
#include "wire/TovikProtocol.h"
#include "transport/ConnectionTcp.h"

namespace tovik {

NetworkDialogueToForeignSupernode::NetworkDialogueToForeignSupernode(std::shared_ptr<RequestClient> client,
                                                                     std::shared_ptr<NetworkAddress> supernode,
                                                                     bool isVoIP)
    : NetworkDialogue(std::move(client)), isVoIP_(isVoIP) {
    setClassName("Tovik_NetworkToForeignSupernode");
    addContextWithLocation(supernode);
}

std::vector<uint8_t> NetworkDialogueToForeignSupernode::packetData() const {
    std::lock_guard lock(dataMutex_);
    return packetData_;
}

void NetworkDialogueToForeignSupernode::setPacketData(std::vector<uint8_t> data) {
    std::lock_guard lock(dataMutex_);
    packetData_ = std::move(data);
}

std::optional<std::vector<uint8_t>> NetworkDialogueToForeignSupernode::getMessage(const std::shared_ptr<Context>& context) {
    const auto conn = context ? context->conn() : nullptr;
    if (!conn) return std::nullopt;
    const auto body = packetData();
    auto packet = TovikProtocol::getCommandHeader(body, username(), conn->connectionId().value_or(""),
                                                  conn->confirmationId().value_or(""), true, "", network());
    if (!packet) return std::nullopt;
    packet->insert(packet->end(), body.begin(), body.end());
    return packet;
}

std::shared_ptr<TovikConnection> NetworkDialogueToForeignSupernode::createConnection(const std::shared_ptr<Context>&) {
    auto conn = std::make_shared<ConnectionTcp>();
    conn->setIsVoIP(isVoIP_);
    return conn;
}

int64_t NetworkDialogueToForeignSupernode::getTimeout() const { return Constants::toForeignSupernodeTimeout(); }

}  // namespace tovik
