#pragma once

#include "testnet/PacketServer.h"

#include <map>
#include <mutex>

namespace tovik::testnet {

// What a login server answers to "get_public_key": the key of a user by user name,
// of a supernode by its IP address ("ip"), or its own key when the body names
// neither; {"error": "not found"} for a name or address it does not know. A user's
// key comes with the contact list time stamp when one is set.
class LoginServer {
public:
    // The answer to one key request, as received.
    struct KeyRequest {
        std::string body;
        bool signedHeader = false;
    };

    LoginServer();
    // Over TLS when an identity is given.
    bool start(const std::optional<TlsIdentity>& tls = std::nullopt) { return server_.start(tls); }
    void stop() { server_.stop(); }
    std::string address() const { return server_.address(); }

    void setOwnKey(std::string publicKeyText);
    void setUserKey(const std::string& username, std::string publicKeyText, std::optional<int64_t> clts = {});
    void setIpKey(const std::string& ip, std::string publicKeyText);
    std::vector<KeyRequest> requests() const;

private:
    std::optional<std::vector<uint8_t>> answer(ProtocolParser& packet);

    mutable std::mutex mutex_;
    std::string ownKey_;
    std::map<std::string, std::pair<std::string, std::optional<int64_t>>> userKeys_;
    std::map<std::string, std::string> ipKeys_;
    std::vector<KeyRequest> requests_;
    PacketServer server_;
};

}  // namespace tovik::testnet
