#pragma once

#include "testnet/ReplaceableCallback.h"
#include "testnet/Supernode.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {
class RsaKeyPairImpl;
class RsaKeyPublic;
}

namespace tovik::testnet {

// A Supernode's answer to the client's "subscribe" on a TCP connection of its
// own: a reply signed with the supernode's key pair, with its user name in the
// header and the client's locations, media key, server time and feature flags
// in the body. The subscribed connection then stays the client's pipe, and the
// answerers added after this one take what comes through it. The supernode reads
// bodies enciphered to this key pair.
//
// Comes first among the supernode's answerers when made first; answers on the
// supernode's I/O thread; every operation is safe from any thread. Must not
// outlive the supernode.
class SubscribeAnswerer {
public:
    explicit SubscribeAnswerer(Supernode& supernode, std::string username = "vozudove1");
    ~SubscribeAnswerer();

    const std::string& username() const { return username_; }
    // The serialized public key, for the login server to hand out.
    std::string publicKeyText() const;
    std::shared_ptr<RsaKeyPublic> publicKey() const;
    // The subscribe reply's body (default: one location, a media key, a time stamp
    // and feature flags 3).
    void setSubscribeReply(nlohmann::json body);
    // Once set, a subscribing user's reply names as its location what this gives
    // for its name ("" keeps the reply's own).
    void setOwnLocation(std::function<std::string(const std::string& username)> locate);
    // Called with the user's name once its own subscription or an accepted
    // "reconnect" has been answered with success and the connection became its
    // pipe (Supernode::addPipeOpenedListener); `anew` for a subscription, which a
    // program makes as it signs in, not for a reconnect of its pipe. Once
    // setSubscribed returns, the one it replaced is not called any more.
    using Subscribed = std::function<void(const std::string& username, bool anew)>;
    void setSubscribed(Subscribed subscribed);
    // The subscribe bodies answered, in order.
    std::vector<nlohmann::json> subscribes() const;
    // The push tokens a user's subscribes gave last ("apn_token", "apn_voip_token";
    // an empty one was never given).
    struct PushTokens {
        std::string apnToken;
        std::string voipToken;
    };
    PushTokens pushTokens(const std::string& username) const;

    // How a "reconnect" on a connection of its own is answered: Accept signs the
    // reconnect reply, Refuse signs an "error" reply, Hang answers nothing.
    enum class ReconnectAnswer { Accept, Refuse, Hang };
    void setReconnectAnswer(ReconnectAnswer answer);
    // The accepted reply's body (default {"status":"success"}): "clts", "cts".
    void setReconnectReply(nlohmann::json body);
    // How many "reconnect" requests came.
    int reconnects() const;

    // A json packet from the supernode with these ids, its user name in the header
    // and signed over the body with its key pair; forged: with another pair.
    std::vector<uint8_t> signedPacket(const nlohmann::json& body, const std::string& connectionId = "",
                                      const std::string& confirmationId = "", bool forged = false) const;
    // The same packet for any signer.
    static std::vector<uint8_t> signedPacket(const RsaKeyPairImpl* signer, const std::string& username,
                                             const std::string& connectionId, const std::string& confirmationId,
                                             const std::string& body);
    // The packet of `carried` with the signature over `signedBody`: a copy of the
    // supernode's own command changed after it was signed.
    std::vector<uint8_t> alteredPacket(const nlohmann::json& signedBody, const nlohmann::json& carried,
                                       const std::string& connectionId) const;
    // A body signed once for many packets, each with ids of its own: a push that
    // goes to every member of a channel costs one signature, not one a member.
    struct SignedBody {
        std::string text;
        std::string signature;
    };
    SignedBody signedBody(const nlohmann::json& body) const;
    // A json packet carrying the body under the supernode's name.
    std::vector<uint8_t> packetOf(const SignedBody& body, const std::string& connectionId) const;

    SubscribeAnswerer(const SubscribeAnswerer&) = delete;
    SubscribeAnswerer& operator=(const SubscribeAnswerer&) = delete;

private:
    static std::vector<uint8_t> packetWithSignature(const std::string& username, const std::string& connectionId,
                                                    const std::string& confirmationId,
                                                    const std::optional<std::string>& signature,
                                                    const std::string& body);
    static std::vector<uint8_t> packetSignedOver(const RsaKeyPairImpl* signer, const std::string& username,
                                                 const std::string& connectionId, const std::string& confirmationId,
                                                 const std::string& signedBody, const std::string& body);
    std::optional<std::vector<std::vector<uint8_t>>> answer(const ReceivedRequest& request);
    std::vector<std::vector<uint8_t>> answerReconnect(const ReceivedRequest& request);
    // Under the mutex.
    void rememberPushTokens(const std::string& username, const nlohmann::json& body);

    Supernode& supernode_;
    const std::string username_;
    const std::shared_ptr<RsaKeyPairImpl> keys_;
    const std::shared_ptr<RsaKeyPairImpl> forger_;
    int answererNumber_ = 0;
    int pipeOpenedNumber_ = 0;
    mutable std::mutex mutex_;
    // Lower-case names of the users answered with success whose pipe has not opened
    // yet, each with whether its subscription (not a reconnect) was answered.
    std::map<std::string, bool> accepted_;
    nlohmann::json subscribeReply_;
    std::function<std::string(const std::string& username)> locate_;
    ReplaceableCallback<void(const std::string& username, bool anew)> subscribed_;
    std::vector<nlohmann::json> subscribes_;
    std::map<std::string, PushTokens> pushTokens_;
    ReconnectAnswer reconnectAnswer_ = ReconnectAnswer::Accept;
    nlohmann::json reconnectReply_ = {{"status", "success"}};
    int reconnects_ = 0;
};

}  // namespace tovik::testnet
