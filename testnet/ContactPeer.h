#pragma once

#include "testnet/Supernode.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {
class ProtocolParser;
class RsaKeyPairImpl;
class RsaKeyPublic;
}  // namespace tovik

namespace tovik::testnet {

// Another client as the network shows it: a location of its own (a UDP endpoint on
// the loopback) that answers the client's requests to it, and the same answers
// for the requests a supernode's pipe routes to its address (see routing()). It
// holds its own key pair: bodies enciphered for its key are opened with it, and
// replies can be signed with it.
//
// Its own I/O thread answers; every operation may be called from any thread.
class ContactPeer {
public:
    enum class Behaviour {
        Reply,        // the reply body ({} unless set)
        Authorize,    // {"error":"authorize"}
        NonJson,      // a reply whose body is not JSON
        ConfirmOnly,  // confirms delivery, never answers
        Nothing,      // neither confirms nor answers
    };

    // A request it received; body is nullopt when it could not be opened.
    struct Request {
        bool routed = false;
        std::string connectionId;
        std::string replyTo;
        bool signedBySender = false;
        bool enciphered = false;
        std::optional<nlohmann::json> body;
    };

    // Without a key pair it makes one of its own; locations of one channel share the
    // channel's pair.
    explicit ContactPeer(std::string username, std::shared_ptr<RsaKeyPairImpl> keys = nullptr);
    virtual ~ContactPeer();

    bool start();
    void stop();

    const std::string& username() const { return username_; }
    std::shared_ptr<RsaKeyPublic> publicKey() const;
    // "UDP 127.0.0.1:<port> <rank>"; rank above 10 gets a TCP twin through the pipe.
    std::string location(int rank = 20) const;
    int port() const;

    void setBehaviour(Behaviour behaviour);
    // Seconds (on kit::Clock) before each answer goes out.
    void setAnswerDelay(double seconds);
    void setReplyBody(nlohmann::json body);

    // Sends the client at the host and port a json command of this peer's, signed
    // with its key, with its location as the reply-to address; the client's answer
    // arrives among requests().
    void sendCommand(const std::string& host, int port, const nlohmann::json& body, const std::string& connectionId);

    std::vector<Request> requests() const;
    // Waits (real time, bounded) until this many requests have come.
    bool waitForRequests(size_t count, double boundSeconds = 5.0) const;

    // An answerer for a supernode: requests routed to one of the peers' addresses
    // are answered by that peer through the pipe; the rest are left to the supernode.
    static Supernode::RequestAnswerer routing(std::vector<std::shared_ptr<ContactPeer>> peers);

    // The plain body of a request packet, opened with the private key when it was
    // enciphered and inflated when it was deflated; nullopt when that fails.
    static std::optional<std::string> openBody(const std::vector<uint8_t>& packet,
                                               const std::shared_ptr<RsaKeyPairImpl>& keys);
    // The same for a packet a parser has read, with the private key set before.
    static std::optional<std::string> openBody(ProtocolParser& parser);

    ContactPeer(const ContactPeer&) = delete;
    ContactPeer& operator=(const ContactPeer&) = delete;

protected:
    // The packets that answer one request (empty: no answer at all). The default
    // follows the behaviour. Runs on the I/O thread, so a peer that overrides it
    // stops in its own destructor, before its part of the object goes.
    virtual std::vector<std::vector<uint8_t>> answerRequest(const ReceivedRequest& request,
                                                            const std::optional<nlohmann::json>& body);
    // A json reply from this peer with the request's ids; the n-th further packet of
    // one answer gets a confirmation id of its own (n > 0), so that the client does
    // not take it for a repeat. Signed with the given key pair, if any.
    std::vector<uint8_t> reply(const ReceivedRequest& request, const std::string& body, int n = 0,
                               const RsaKeyPairImpl* signer = nullptr, const std::string& signerName = "") const;
    const RsaKeyPairImpl& keys() const { return *keys_; }
    Behaviour behaviour() const;
    // The peer's own location: what arrived there directly (voice among it).
    const Supernode& endpoint() const { return endpoint_; }
    // Each voice datagram that reaches the peer's own location, on the I/O thread.
    void listenForVoice(Supernode::VoiceListener listener) { endpoint_.setVoiceListener(std::move(listener)); }
    // Sends a datagram from the peer's own location.
    void sendDatagram(const std::string& host, int port, std::vector<uint8_t> data) {
        endpoint_.sendDatagram(host, port, std::move(data));
    }

private:
    std::optional<std::vector<std::vector<uint8_t>>> onRequest(const ReceivedRequest& request, bool routed);
    bool isAddressedBy(const ReceivedRequest& request) const;

    const std::string username_;
    const std::shared_ptr<RsaKeyPairImpl> keys_;
    Supernode endpoint_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Behaviour behaviour_ = Behaviour::Reply;
    nlohmann::json replyBody_ = nlohmann::json::object();
    std::vector<Request> requests_;
};

}  // namespace tovik::testnet
