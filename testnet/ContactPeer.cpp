/*
 * Plays a remote client that answers requests from two ways in: its own UDP endpoint and, through
 * the answerer made by routing(), a supernode's pipe. Both end in onRequest, which parses the
 * packet, opens the body with the peer's key pair, asks the virtual answerRequest for the reply
 * packets and records what came. The mutex guards the behaviour, the reply body and the recorded
 * requests, which are shared between the threads that deliver requests and the callers that
 * configure or wait.
 */
#include "testnet/ContactPeer.h"

#include "foundation/RsaKeysImpl.h"
#include "kit/clock/Clock.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include <chrono>
#include <sstream>

namespace tovik::testnet {

ContactPeer::ContactPeer(std::string username, std::shared_ptr<RsaKeyPairImpl> keys)
    : username_(std::move(username)), keys_(keys ? std::move(keys) : std::make_shared<RsaKeyPairImpl>(1024)) {
    // Set before start() can open the endpoint. The false marks these requests as having come
    // directly; routing() passes true.
    endpoint_.setRequestAnswerer([this](const ReceivedRequest& request) { return onRequest(request, false); });
}

ContactPeer::~ContactPeer() { stop(); }

bool ContactPeer::start() { return endpoint_.start(); }

void ContactPeer::stop() { endpoint_.stop(); }

std::shared_ptr<RsaKeyPublic> ContactPeer::publicKey() const { return keys_->getKeyPublic(); }

int ContactPeer::port() const { return endpoint_.udpPort(); }

std::string ContactPeer::location(int rank) const {
    return "UDP " + endpoint_.host() + ":" + std::to_string(port()) + " " + std::to_string(rank);
}

void ContactPeer::setBehaviour(Behaviour behaviour) {
    std::lock_guard lock(mutex_);
    behaviour_ = behaviour;
}

void ContactPeer::setAnswerDelay(double seconds) { endpoint_.setAnswerDelay(seconds); }

ContactPeer::Behaviour ContactPeer::behaviour() const {
    std::lock_guard lock(mutex_);
    return behaviour_;
}

void ContactPeer::setReplyBody(nlohmann::json body) {
    std::lock_guard lock(mutex_);
    replyBody_ = std::move(body);
}

void ContactPeer::sendCommand(const std::string& host, int port, const nlohmann::json& body,
                              const std::string& connectionId) {
    // Serialized once, so that the signature covers exactly the bytes that are sent.
    const std::string text = body.dump();
    // If signing fails, the command still goes out, with an empty "sign" value.
    const auto signature = keys_->getKeyPrivate()->sign(std::vector<uint8_t>(text.begin(), text.end()));
    endpoint_.sendDatagram(host, port,
                           Supernode::textPacket({{"ct", "json"},
                                                  {"un", username_},
                                                  {"rt", location()},
                                                  {"cid", connectionId},
                                                  {"rid", connectionId + "-r"},
                                                  {"sign", signature.value_or("")}},
                                                 text));
}

std::vector<ContactPeer::Request> ContactPeer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Returns false when the time runs out first. Recorded requests are never removed, so the count is
// the total since construction and not since the last wait.
bool ContactPeer::waitForRequests(size_t count, double boundSeconds) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(boundSeconds),
                             [&] { return requests_.size() >= count; });
}

Supernode::RequestAnswerer ContactPeer::routing(std::vector<std::shared_ptr<ContactPeer>> peers) {
    // The lambda owns the shared pointers, so the peers live at least as long as the answerer
    // does.
    return [peers = std::move(peers)](const ReceivedRequest& request) -> std::optional<std::vector<std::vector<uint8_t>>> {
        // The first peer that matches takes the request. Its answer may be an empty list, which
        // means handled in silence, whereas nullopt means that no peer was addressed.
        for (const auto& peer : peers)
            if (peer->isAddressedBy(request)) return peer->onRequest(request, true);
        return std::nullopt;
    };
}

bool ContactPeer::isAddressedBy(const ReceivedRequest& request) const {
    const std::string own = endpoint_.host() + ":" + std::to_string(port());
    std::istringstream targets(request.to);
    for (std::string target; std::getline(targets, target, ',');)
        if (target == own) return true;
    return false;
}

std::optional<std::string> ContactPeer::openBody(const std::vector<uint8_t>& packet,
                                                 const std::shared_ptr<RsaKeyPairImpl>& keys) {
    ProtocolParser parser;
    parser.setKeyPair(keys);
    parser.write(packet, 0, static_cast<int64_t>(packet.size()));
    return openBody(parser);
}

std::optional<std::string> ContactPeer::openBody(ProtocolParser& parser) {
    // An incomplete packet gives nullopt just as a malformed one does.
    if (!parser.isDone() || parser.isFailed()) return std::nullopt;
    // Must come before the checks below: fetching the body is what deciphers and inflates it, and
    // only then does a leftover key or inflated size tell of a failure.
    const auto body = parser.getBodyCopy();
    // A body that could not be deciphered or inflated keeps its header values.
    if (!body || !parser.cryptKey().empty() || parser.inflatedDataSize() > 0) return std::nullopt;
    return std::string(body->begin(), body->end());
}

std::optional<std::vector<std::vector<uint8_t>>> ContactPeer::onRequest(const ReceivedRequest& request, bool routed) {
    ProtocolParser parser;
    parser.setKeyPair(keys_);
    parser.write(request.packet, 0, static_cast<int64_t>(request.packet.size()));
    // The header's values are read first: opening the body clears its key line.
    Request seen{routed, request.connectionId, parser.replyTo(), !parser.signature().empty(),
                 !parser.cryptKey().empty(), std::nullopt};
    // The recorded body stays nullopt both when it cannot be opened and when its text is not JSON;
    // the parse is told not to throw. The request is answered and recorded either way.
    if (const auto text = openBody(parser)) {
        auto json = nlohmann::json::parse(*text, nullptr, false);
        if (!json.is_discarded()) seen.body = std::move(json);
    }
    // Called without the lock, because answerRequest takes the same non-recursive mutex. It also
    // runs before the request is recorded, so whoever waitForRequests() wakes can rely on
    // answerRequest having finished for that request.
    auto answer = answerRequest(request, seen.body);
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(seen));
    }
    changed_.notify_all();
    return answer;
}

std::vector<uint8_t> ContactPeer::reply(const ReceivedRequest& request, const std::string& body, int n,
                                        const RsaKeyPairImpl* signer, const std::string& signerName) const {
    // The first packet repeats the request's id and later ones add a suffix: for "c7", n = 0 gives
    // "c7" and n = 2 gives "c7.2".
    const std::string confirmationId = n == 0 ? request.confirmationId : request.confirmationId + "." + std::to_string(n);
    std::vector<std::pair<std::string, std::string>> headers{{"ct", "json"},
                                                             {"un", signer ? signerName : username_},
                                                             {"cid", request.connectionId},
                                                             {"rid", confirmationId}};
    // Without a signer the "sign" header is left out altogether, not sent empty.
    if (signer)
        headers.push_back({"sign", signer->getKeyPrivate()->sign(std::vector<uint8_t>(body.begin(), body.end())).value_or("")});
    return Supernode::textPacket(headers, body);
}

std::vector<std::vector<uint8_t>> ContactPeer::answerRequest(const ReceivedRequest& request,
                                                             const std::optional<nlohmann::json>&) {
    nlohmann::json body;
    {
        // The scope ends before behaviour() is called, which locks the same mutex and would
        // otherwise deadlock.
        std::lock_guard lock(mutex_);
        body = replyBody_;
    }
    switch (behaviour()) {
        case Behaviour::Reply:
            return {reply(request, body.dump())};
        case Behaviour::Authorize:
            return {reply(request, TovikProtocol::getErrorMessage(TovikProtocol::authorize()))};
        case Behaviour::NonJson:
            // Handed over as raw bytes, since dump() would throw on a string that is not valid
            // UTF-8.
            return {reply(request, "\xff\xd8\xff not json")};
        case Behaviour::ConfirmOnly:
            return {*TovikProtocol::getConfirm(request.connectionId, request.confirmationId)};
        case Behaviour::Nothing:
            // An empty list still reaches the caller inside a filled optional, so the request
            // counts as taken by this peer.
            return {};
    }
    return {};
}

}  // namespace tovik::testnet
