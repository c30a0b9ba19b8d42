#include "testnet/LoginServer.h"

#include "protocol/ProtocolParser.h"
#include "protocol/TovikProtocol.h"
#include "testnet/Supernode.h"

namespace tovik::testnet {

LoginServer::LoginServer() : server_([this](ProtocolParser& packet) { return answer(packet); }) {}

void LoginServer::setOwnKey(std::string publicKeyText) {
    std::lock_guard lock(mutex_);
    ownKey_ = std::move(publicKeyText);
}

void LoginServer::setUserKey(const std::string& username, std::string publicKeyText, std::optional<int64_t> clts) {
    std::lock_guard lock(mutex_);
    userKeys_[username] = {std::move(publicKeyText), clts};
}

void LoginServer::setIpKey(const std::string& ip, std::string publicKeyText) {
    std::lock_guard lock(mutex_);
    ipKeys_[ip] = std::move(publicKeyText);
}

std::vector<LoginServer::KeyRequest> LoginServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<std::vector<uint8_t>> LoginServer::answer(ProtocolParser& packet) {
    const auto json = packet.getJson();
    if (!json || !json->is_object()) return std::nullopt;
    nlohmann::json reply;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({json->dump(), !packet.signature().empty()});
        if (json->value(TovikProtocol::command(), "") != TovikProtocol::publicKeyGet()) {
            reply = {{TovikProtocol::commandError(), TovikProtocol::errorUnknown()}};
        } else if (json->contains(TovikProtocol::ip())) {
            const auto it = ipKeys_.find(json->value(TovikProtocol::ip(), ""));
            if (it == ipKeys_.end()) reply = {{TovikProtocol::commandError(), TovikProtocol::notFound()}};
            else reply = {{TovikProtocol::publicKey(), it->second}};
        } else if (json->contains(TovikProtocol::userName())) {
            const auto it = userKeys_.find(json->value(TovikProtocol::userName(), ""));
            if (it == userKeys_.end()) {
                reply = {{TovikProtocol::commandError(), TovikProtocol::notFound()}};
            } else {
                reply = {{TovikProtocol::publicKey(), it->second.first}};
                if (it->second.second) reply[TovikProtocol::contactListTimestamp()] = *it->second.second;
            }
        } else {
            reply = {{TovikProtocol::publicKey(), ownKey_}};
        }
    }
    return Supernode::replyTo(packet, reply.dump());
}

}  // namespace tovik::testnet
