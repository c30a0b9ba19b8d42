/*
 * Answers JSON requests that a PacketServer hands to answer(), which records the request and
 * returns the bytes of the reply. A subscribe command gets the JSON body set for subscriptions,
 * and other commands get the plain reply body. The setters, the getters and answer() share mutex_,
 * so replies can be changed and records read from another thread while the server runs.
 */
#include "testnet/SubscribeSupernode.h"

#include "foundation/RsaKeysImpl.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/Supernode.h"

namespace tovik::testnet {

// The callback captures this and uses the other members; server_ is declared last in the class, so
// they all exist before it is built.
SubscribeSupernode::SubscribeSupernode(std::string username)
    : username_(std::move(username)),
      pair_(std::make_shared<RsaKeyPairImpl>(1024)),
      subscribeReply_({{TovikProtocol::location(), {"UDP 198.51.100.7:40000 40"}},
                       {TovikProtocol::mediaKey(), "MDEyMzQ1Njc4OWFiY2RlZg=="},
                       {TovikProtocol::timeStamp(), 1700000000},
                       {TovikProtocol::serverFeatures(), 3}}),
      replyUsername_(username_),
      server_([this](ProtocolParser& packet) { return answer(packet); }) {}

// Stopped here, while the members that answer() uses still exist.
SubscribeSupernode::~SubscribeSupernode() { server_.stop(); }

std::string SubscribeSupernode::publicKeyText() const { return pair_->getKeyPublic()->serialize().value_or(""); }

void SubscribeSupernode::setSubscribeReply(nlohmann::json body) {
    std::lock_guard lock(mutex_);
    subscribeReply_ = std::move(body);
}

void SubscribeSupernode::setReplyUsername(std::string name) {
    std::lock_guard lock(mutex_);
    replyUsername_ = std::move(name);
}

void SubscribeSupernode::setSignReplies(bool sign) {
    std::lock_guard lock(mutex_);
    sign_ = sign;
}

void SubscribeSupernode::setReplyBody(std::string body) {
    std::lock_guard lock(mutex_);
    replyBody_ = std::move(body);
}

std::vector<SubscribeSupernode::ReceivedPacket> SubscribeSupernode::packets() const {
    std::lock_guard lock(mutex_);
    return packets_;
}

std::vector<std::string> SubscribeSupernode::requests() const {
    std::vector<std::string> bodies;
    // packets() takes the lock and returns a copy, so no lock is needed here.
    for (const auto& packet : packets()) bodies.push_back(packet.body);
    return bodies;
}

std::optional<std::vector<uint8_t>> SubscribeSupernode::answer(ProtocolParser& packet) {
    const bool enciphered = !packet.cryptKey().empty();
    packet.setKeyPair(pair_);
    const auto json = packet.getJson();
    // A body that is no JSON object is not recorded and yields no reply.
    if (!json || !json->is_object()) return std::nullopt;
    // The bytes signed are the body as sent: kept aside when it was enciphered.
    auto signedBytes = packet.originalData();
    if (signedBytes.empty()) signedBytes = packet.getBodyCopy().value_or(std::vector<uint8_t>{});
    // Taken only now, so that deciphering and parsing do not hold up the setters.
    std::lock_guard lock(mutex_);
    packets_.push_back({json->dump(), enciphered, packet.signature(), std::move(signedBytes)});
    const bool subscribe = json->value(TovikProtocol::command(), "") == TovikProtocol::subscribe();
    const std::string body = subscribe ? subscribeReply_.dump() : replyBody_;
    return SubscribeAnswerer::signedPacket(sign_ ? pair_.get() : nullptr, replyUsername_, packet.connectionId(),
                                           packet.confirmationId(), body);
}

}  // namespace tovik::testnet
