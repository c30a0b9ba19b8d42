#pragma once

#include "testnet/PacketServer.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>

namespace tovik {
class RsaKeyPairImpl;
}

namespace tovik::testnet {

// A supernode as the sign-in meets it: it answers "subscribe" on a TCP connection
// of the client's own with a reply signed by its key pair (its user name in the
// header, the client's locations, media key, server time and feature flags), and
// then answers every further JSON request on that connection, which the client
// keeps as its pipe, with the reply body. Other commands before a subscribe get
// the reply body too. Bodies enciphered to the supernode's public key are read.
class SubscribeSupernode {
public:
    explicit SubscribeSupernode(std::string username = "vozudove1");
    ~SubscribeSupernode();
    // Over TLS when an identity is given.
    bool start(const std::optional<TlsIdentity>& tls = std::nullopt) { return server_.start(tls); }
    void stop() { server_.stop(); }
    std::string address() const { return server_.address(); }
    const std::string& username() const { return username_; }
    // The serialized public key, for the login server to hand out.
    std::string publicKeyText() const;

    // The subscribe reply's body (default: one location, a media key, a time stamp).
    void setSubscribeReply(nlohmann::json body);
    // The header's user name (default: the supernode's own) and whether it is signed.
    void setReplyUsername(std::string name);
    void setSignReplies(bool sign);
    void setReplyBody(std::string body);
    // A JSON request as received: its body (deciphered with the supernode's key
    // when it came enciphered) and the signature over the body as sent.
    struct ReceivedPacket {
        std::string body;
        bool enciphered = false;
        std::string signature;
        std::vector<uint8_t> signedBytes;
    };
    // The JSON requests received, in order, and just their bodies.
    std::vector<ReceivedPacket> packets() const;
    std::vector<std::string> requests() const;

private:
    std::optional<std::vector<uint8_t>> answer(ProtocolParser& packet);

    const std::string username_;
    std::shared_ptr<RsaKeyPairImpl> pair_;
    mutable std::mutex mutex_;
    nlohmann::json subscribeReply_;
    std::string replyUsername_;
    bool sign_ = true;
    std::string replyBody_ = R"({"status":"success"})";
    std::vector<ReceivedPacket> packets_;
    PacketServer server_;
};

}  // namespace tovik::testnet
