#pragma once

#include "testnet/ContactPeer.h"

#include <map>
#include <random>
#include <set>
#include <memory>

namespace tovik {
class RsaKeyPublic;
}

namespace tovik::testnet {

// The receiving side of voice messages: a ContactPeer that unwraps the message key
// of each "message" with its private key, answers "message" and "end_message" as
// scripted, and deciphers the voice packets that reached it, over UDP at its own
// location and, when given the supernode, through the pipe. As an offline
// location it takes a set number of messages and answers "inbox full" after.
// It accepts every tunnel set-up under one tunnel id (its key kept like a
// message's, so the tunnel's packets decipher under that id) and answers the
// other tunnel commands with success.
//
// Its own I/O thread answers; every operation may be called from any thread.
class VoicePeer : public ContactPeer {
public:
    // How "message" is answered: success, or the error text of a receiving client.
    enum class MessageAnswer { Success, InboxFull, Busy, UnsupportedCodec, Invalid, Authorise, UnableToVerify };
    // Who signs an answer: this peer, another key pair (a forgery), nobody.
    enum class Signature { Own, Forged, None };
    // How "end_message" is answered: success, or "lost packets" when fewer
    // packets came than its "size".
    enum class EndAnswer { Success, FromCount };

    struct Packet {
        int64_t packetId = 0;
        std::vector<uint8_t> plain;  // deciphered when the message has a key
    };

    explicit VoicePeer(std::string username, std::shared_ptr<RsaKeyPairImpl> keys = nullptr);
    ~VoicePeer() override;

    void setMessageAnswer(MessageAnswer answer, Signature signature = Signature::Own);
    // A vote id in the success answer; empty: none.
    void setVid(std::string vid);
    void setEndAnswer(EndAnswer answer);
    // After this many accepted messages every "message" gets "inbox full"; -1: no limit.
    void setOfflineLimit(int messages);
    // The ids of the next n messages turn out held for another sender's message, as
    // a receiving client finds one now and then: each of them, at that message and
    // ever after, is answered "busy" as the client answers it.
    void holdNextIds(int messages);
    // Voice routed through this supernode's pipe counts too.
    void setPipe(const Supernode* supernode);
    // The id a set-up is answered with.
    void setTunnelId(int32_t tunnelId);
    int32_t tunnelId() const;

    // --- The sending side (VoicePeerSending.cpp) ---
    // Where a client is reached and the key its message keys are wrapped for.
    struct Destination {
        std::string host;
        int port = 0;
        std::shared_ptr<RsaKeyPublic> key;
    };
    // A voice message this peer sends to a client.
    struct OutgoingMessage {
        int32_t messageId = 0;
        std::string codec = "opus";
        std::vector<uint8_t> header;
        int32_t duration = 60;  // ms per packet
        // The message key goes wrapped with this key; nullptr: the message is in the clear.
        std::shared_ptr<RsaKeyPublic> recipientKey;
        std::string uid;
        int64_t sts = 0;
    };
    // Faults on the way out, the same for the same seed: a share of the packets
    // lost, every packet sent twice, neighbours swapped.
    struct Faults {
        double loss = 0;
        bool duplicate = false;
        bool reorder = false;
        uint32_t seed = 1;
    };
    // 16 kHz mono speech as 60 ms Opus packets (three 20 ms frames), and their header.
    static std::vector<std::vector<uint8_t>> encodeOpus(const std::vector<int16_t>& speech);
    static std::vector<uint8_t> opusHeader();
    void setFaults(Faults faults);
    // Sends the signed "message" to the client at host:port; the client's answer
    // arrives among requests().
    void sendMessage(const std::string& host, int port, const OutgoingMessage& message);
    // The packets from the first packet id on, enciphered with the message's key,
    // each behind the binary audio header, with the faults applied (their draws go
    // on from one call to the next).
    void sendVoice(const std::string& host, int port, int32_t messageId, const std::vector<std::vector<uint8_t>>& packets,
                   int64_t firstPacketId = 0);
    void sendEnd(const std::string& host, int port, int32_t messageId, int32_t size);
    // Talks live, as a client's microphone does: "message", each packet at its time
    // in the phrase (packets a duration apart) plus a lateness of 0 to latenessMs
    // (uniform, drawn from seed), then "end_message". The first packet waits for
    // the client's answer to "message", for two seconds at most. Blocks for the
    // length of the phrase; answers the lateness given to each packet, in ms.
    std::vector<double> talk(const std::string& host, int port, const OutgoingMessage& message,
                             const std::vector<std::vector<uint8_t>>& packets, double latenessMs, uint32_t seed);

    // The "message" and "end_message" bodies in arrival order.
    std::vector<nlohmann::json> messages() const;
    std::vector<nlohmann::json> ends() const;
    // "message_setup", "message_ka", "message_pause" and the cancels, in arrival order.
    std::vector<nlohmann::json> tunnelCommands() const;
    // The unwrapped key of a message; empty when it came in the clear.
    std::vector<uint8_t> messageKey(int32_t messageId) const;
    // The message's packets in arrival order, deciphered with its key.
    std::vector<Packet> voice(int32_t messageId) const;

protected:
    std::vector<std::vector<uint8_t>> answerRequest(const ReceivedRequest& request,
                                                    const std::optional<nlohmann::json>& body) override;
    // The body's message id: clients send it as text, testnet's own peers as a
    // number; -1 when it is neither.
    static int32_t messageIdOf(const nlohmann::json& body);

private:
    std::vector<uint8_t> signedReply(const ReceivedRequest& request, const std::string& body, Signature signature) const;
    std::vector<uint8_t> answerMessage(const ReceivedRequest& request, const nlohmann::json& body);
    std::vector<uint8_t> answerEnd(const ReceivedRequest& request, const nlohmann::json& body);
    std::vector<uint8_t> answerTunnelCommand(const ReceivedRequest& request, const nlohmann::json& body);
    // Unwraps the body's message key, if any, and keeps it for the id.
    void keepMessageKey(int32_t id, const nlohmann::json& body);
    // The key a message was sent with; empty when it went in the clear.
    std::vector<uint8_t> sentKey(int32_t messageId) const;

    const std::shared_ptr<RsaKeyPairImpl> forger_;
    mutable std::mutex mutex_;
    MessageAnswer messageAnswer_ = MessageAnswer::Success;
    Signature signature_ = Signature::Own;
    std::string vid_;
    EndAnswer endAnswer_ = EndAnswer::Success;
    int offlineLimit_ = -1;
    int accepted_ = 0;
    int idsToHold_ = 0;
    std::set<int32_t> heldIds_;
    const Supernode* pipe_ = nullptr;
    std::vector<nlohmann::json> messages_;
    std::vector<nlohmann::json> ends_;
    std::vector<nlohmann::json> tunnelCommands_;
    int32_t tunnelId_ = 4321;
    std::map<int32_t, std::vector<uint8_t>> keys_;
    Faults faults_;
    std::mt19937 random_{1};
    std::map<int32_t, std::vector<uint8_t>> sentKeys_;  // the keys of the messages sent
};

}  // namespace tovik::testnet
