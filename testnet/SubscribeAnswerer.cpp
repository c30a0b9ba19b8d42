#include "testnet/SubscribeAnswerer.h"

#include "foundation/JsonHelper.h"
#include "foundation/RsaKeysImpl.h"
#include "kit/clock/Clock.h"
#include "wire/TovikProtocol.h"
#include "testnet/UserNames.h"

namespace tovik::testnet {

using P = TovikProtocol;

SubscribeAnswerer::SubscribeAnswerer(Supernode& supernode, std::string username)
    : supernode_(supernode),
      username_(std::move(username)),
      keys_(std::make_shared<RsaKeyPairImpl>(1024)),
      forger_(std::make_shared<RsaKeyPairImpl>(1024)),
      subscribeReply_({{P::location(), {"UDP 198.51.100.7:40000 40"}},
                       {P::mediaKey(), "MDEyMzQ1Njc4OWFiY2RlZg=="},
                       {P::serverFeatures(), 3}}) {
    supernode_.setKeyPair(keys_);
    answererNumber_ = supernode_.addRequestAnswerer([this](const ReceivedRequest& request) { return answer(request); });
    pipeOpenedNumber_ = supernode_.addPipeOpenedListener([this](const std::string& username) {
        std::optional<bool> anew;
        {
            std::lock_guard lock(mutex_);
            if (const auto found = accepted_.find(lowerCase(username)); found != accepted_.end()) {
                anew = found->second;
                accepted_.erase(found);
            }
        }
        if (anew) subscribed_(username, *anew);
    });
}

SubscribeAnswerer::~SubscribeAnswerer() {
    supernode_.removePipeOpenedListener(pipeOpenedNumber_);
    supernode_.removeRequestAnswerer(answererNumber_);
    supernode_.setKeyPair(nullptr);
}

std::string SubscribeAnswerer::publicKeyText() const { return keys_->getKeyPublic()->serialize().value_or(""); }

std::shared_ptr<RsaKeyPublic> SubscribeAnswerer::publicKey() const { return keys_->getKeyPublic(); }

void SubscribeAnswerer::setSubscribeReply(nlohmann::json body) {
    std::lock_guard lock(mutex_);
    subscribeReply_ = std::move(body);
}

void SubscribeAnswerer::setOwnLocation(std::function<std::string(const std::string& username)> locate) {
    std::lock_guard lock(mutex_);
    locate_ = std::move(locate);
}

void SubscribeAnswerer::setSubscribed(Subscribed subscribed) {
    subscribed_.set(std::move(subscribed));
}

std::vector<nlohmann::json> SubscribeAnswerer::subscribes() const {
    std::lock_guard lock(mutex_);
    return subscribes_;
}

void SubscribeAnswerer::setReconnectAnswer(ReconnectAnswer answer) {
    std::lock_guard lock(mutex_);
    reconnectAnswer_ = answer;
}

void SubscribeAnswerer::setReconnectReply(nlohmann::json body) {
    std::lock_guard lock(mutex_);
    reconnectReply_ = std::move(body);
}

int SubscribeAnswerer::reconnects() const {
    std::lock_guard lock(mutex_);
    return reconnects_;
}

std::vector<std::vector<uint8_t>> SubscribeAnswerer::answerReconnect(const ReceivedRequest& request) {
    std::string reply;
    {
        std::lock_guard lock(mutex_);
        ++reconnects_;
        if (reconnectAnswer_ == ReconnectAnswer::Hang) return {};
        const bool accepted = reconnectAnswer_ == ReconnectAnswer::Accept;
        reply = accepted ? reconnectReply_.dump() : nlohmann::json{{"error", "unknown connection"}}.dump();
        if (accepted && !request.sender.empty()) accepted_.emplace(lowerCase(request.sender), false);
    }
    return {signedPacket(keys_.get(), username_, request.connectionId, request.confirmationId, reply)};
}

std::vector<uint8_t> SubscribeAnswerer::signedPacket(const nlohmann::json& body, const std::string& connectionId,
                                                     const std::string& confirmationId, bool forged) const {
    return signedPacket(forged ? forger_.get() : keys_.get(), username_, connectionId, confirmationId, body.dump());
}

std::vector<uint8_t> SubscribeAnswerer::signedPacket(const RsaKeyPairImpl* signer, const std::string& username,
                                                     const std::string& connectionId,
                                                     const std::string& confirmationId, const std::string& body) {
    return packetSignedOver(signer, username, connectionId, confirmationId, body, body);
}

std::vector<uint8_t> SubscribeAnswerer::alteredPacket(const nlohmann::json& signedBody, const nlohmann::json& carried,
                                                      const std::string& connectionId) const {
    return packetSignedOver(keys_.get(), username_, connectionId, "", signedBody.dump(), carried.dump());
}

SubscribeAnswerer::SignedBody SubscribeAnswerer::signedBody(const nlohmann::json& body) const {
    SignedBody made{body.dump(), ""};
    const std::vector<uint8_t> bytes(made.text.begin(), made.text.end());
    made.signature = keys_->getKeyPrivate()->sign(bytes).value_or("");
    return made;
}

std::vector<uint8_t> SubscribeAnswerer::packetOf(const SignedBody& body, const std::string& connectionId) const {
    return packetWithSignature(username_, connectionId, "", body.signature, body.text);
}

std::vector<uint8_t> SubscribeAnswerer::packetWithSignature(const std::string& username,
                                                            const std::string& connectionId,
                                                            const std::string& confirmationId,
                                                            const std::optional<std::string>& signature,
                                                            const std::string& body) {
    std::vector<std::pair<std::string, std::string>> headers = {
        {"ct", "json"}, {"un", username}, {"cid", connectionId}, {"rid", confirmationId}};
    if (signature) headers.emplace_back("sign", *signature);
    return Supernode::textPacket(headers, body);
}

std::vector<uint8_t> SubscribeAnswerer::packetSignedOver(const RsaKeyPairImpl* signer, const std::string& username,
                                                         const std::string& connectionId,
                                                         const std::string& confirmationId,
                                                         const std::string& signedBody, const std::string& body) {
    std::optional<std::string> signature;
    if (signer) {
        const std::vector<uint8_t> bytes(signedBody.begin(), signedBody.end());
        signature = signer->getKeyPrivate()->sign(bytes).value_or("");
    }
    return packetWithSignature(username, connectionId, confirmationId, signature, body);
}

SubscribeAnswerer::PushTokens SubscribeAnswerer::pushTokens(const std::string& username) const {
    std::lock_guard lock(mutex_);
    const auto found = pushTokens_.find(lowerCase(username));
    return found == pushTokens_.end() ? PushTokens{} : found->second;
}

void SubscribeAnswerer::rememberPushTokens(const std::string& username, const nlohmann::json& body) {
    auto& tokens = pushTokens_[lowerCase(username)];
    if (const auto apn = JsonHelper::stringForKey(body, P::apnToken()); apn && !apn->empty()) tokens.apnToken = *apn;
    if (const auto voip = JsonHelper::stringForKey(body, P::apnVoipToken()); voip && !voip->empty())
        tokens.voipToken = *voip;
}

std::optional<std::vector<std::vector<uint8_t>>> SubscribeAnswerer::answer(const ReceivedRequest& request) {
    // The contact-list "subscribe" through the pipe shares the command name; only
    // the client's own subscription carries its connection cookie.
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (request.viaPipe && body.is_object() &&
        JsonHelper::stringForKey(body, P::command()).value_or("") == P::reconnect()) {
        return answerReconnect(request);
    }
    if (!request.viaPipe || !request.to.empty() || !body.is_object() ||
        JsonHelper::stringForKey(body, P::command()).value_or("") != P::subscribe() ||
        !body.contains(P::connectionCookie())) {
        return std::nullopt;
    }
    nlohmann::json reply;
    std::function<std::string(const std::string&)> locate;
    {
        std::lock_guard lock(mutex_);
        subscribes_.push_back(body);
        if (!request.sender.empty()) rememberPushTokens(request.sender, body);
        reply = subscribeReply_;
        locate = locate_;
        if (!reply.contains("error") && !request.sender.empty()) accepted_[lowerCase(request.sender)] = true;
    }
    if (locate && !request.sender.empty())
        if (const std::string own = locate(request.sender); !own.empty()) reply[P::location()] = nlohmann::json::array({own});
    // The service tells its own time, which the client corrects its clock by.
    if (!reply.contains("error") && !reply.contains(P::timeStamp()))
        reply[P::timeStamp()] = static_cast<int64_t>(kit::Clock::now());
    return std::vector<std::vector<uint8_t>>{
        signedPacket(keys_.get(), username_, request.connectionId, request.confirmationId, reply.dump())};
}

}  // namespace tovik::testnet
