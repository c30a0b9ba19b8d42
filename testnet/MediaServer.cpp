#include "testnet/MediaServer.h"

#include "protocol/ProtocolParser.h"
#include "protocol/TovikProtocol.h"
#include "testnet/Supernode.h"

namespace tovik::testnet {

MediaServer::MediaServer() : server_([this](ProtocolParser& packet) { return answer(packet); }) {}

void MediaServer::setImage(const std::string& id, std::vector<uint8_t> jpeg) {
    std::lock_guard lock(mutex_);
    images_[id] = std::move(jpeg);
}

std::optional<std::vector<uint8_t>> MediaServer::answer(ProtocolParser& packet) {
    const auto json = packet.getJson();
    if (!answering_ || !json || !json->is_object()) return std::nullopt;
    std::lock_guard lock(mutex_);
    const auto it = images_.find(json->value(TovikProtocol::identifier(), ""));
    if (it == images_.end())
        return Supernode::replyTo(packet, TovikProtocol::getErrorMessage(TovikProtocol::notFound()));
    return Supernode::textPacket(
        {{"ct", "image/jpeg"}, {"cid", packet.connectionId()}, {"rid", packet.confirmationId()}},
        std::string(it->second.begin(), it->second.end()));
}

}  // namespace tovik::testnet
