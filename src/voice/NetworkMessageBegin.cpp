#include "voice/NetworkMessageBegin.h"

#include "contacts/ContactList.h"
#include "contacts/Contact.h"
#include "foundation/AesKey.h"
#include "foundation/CryptoImpl.h"
#include "foundation/RsaKeys.h"
#include "foundation/Text.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "foundation/NetworkAddress.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace tovik {

namespace {
using P = TovikProtocol;

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }
}  // namespace

std::shared_ptr<NetworkMessageBegin> NetworkMessageBegin::initWithClient(std::shared_ptr<TovikClient> client,
                                                                         std::shared_ptr<Contact> contact,
                                                                         Message message) {
    if (!hasContact(contact)) return nullptr;
    auto request = std::make_shared<NetworkMessageBegin>(std::move(client), std::move(contact), std::move(message));
    request->addContextLive();
    const auto contexts = request->contexts();
    if (!contexts || contexts->empty()) return nullptr;
    request->buildCommand();
    return request;
}

std::shared_ptr<NetworkMessageBegin> NetworkMessageBegin::initWithOfflineLocation(
    std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact, Message message,
    const std::shared_ptr<NetworkAddress>& location) {
    if (!hasContact(contact) || !location) return nullptr;
    message.retrying = false;
    auto request = std::make_shared<NetworkMessageBegin>(std::move(client), std::move(contact), std::move(message));
    request->addContextWithLocation(location);
    if (!location->tcp() && location->rank() > 10)
        request->addContextWithLocation(std::make_shared<NetworkAddress>(*location, true));
    request->buildCommand();
    return request;
}

NetworkMessageBegin::NetworkMessageBegin(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact,
                                         Message message)
    : NetworkDialogueToContact(client, std::move(contact)), message_(std::move(message)), hub_(std::move(client)) {
    setClassName("Tovik_NetworkMessageBegin");
    setMessageId(message_.messageId);
}

std::shared_ptr<NetworkMessageBegin> NetworkMessageBegin::underNewId(int32_t messageId) const {
    Message message = message_;
    message.messageId = messageId;
    auto request = std::make_shared<NetworkMessageBegin>(hub_, contact(), std::move(message));
    request->attempt_ = attempt_ + 1;
    for (const auto& address : addresses_->queue()) request->addContextWithLocation(address);
    request->buildCommand();
    return request;
}

void NetworkMessageBegin::addContextWithLocation(const std::shared_ptr<NetworkAddress>& address) {
    NetworkDialogueToContact::addContextWithLocation(address);
    if (address) addresses_->add(address);
}

void NetworkMessageBegin::addContextLive() {
    const auto& user = contact();
    if (message_.retrying && user->status() != ContactStatusStandby && !user->supportsOfflineAudio()) {
        if (auto alternate = user->getAltLocation()) addContextWithLocation(alternate);
    }
    const auto list = contexts();
    if (list && list->empty()) addContextWithContact(user);
}

void NetworkMessageBegin::buildCommand() {
    const auto& user = contact();
    // A user's key is fetched from the login server; only do that on the request's
    // own thread, which getMessage() runs on.
    if (message_.key && !user->publicKey() && user->cType() == ContactTypeUser) return;
    if (auto bytes = generateMessage()) setPacketData(std::move(*bytes));
    commandBuilt_ = true;
}

std::optional<std::vector<uint8_t>> NetworkMessageBegin::getMessage(const std::shared_ptr<Context>& context) {
    if (!commandBuilt_.exchange(true)) {
        const auto& user = contact();
        if (message_.key && !user->publicKey() && user->cType() == ContactTypeUser && hub_) {
            TLOG_DEBUG("[NMB]->createCommand MISSING PUBLIC KEY - SHOULD NEVER HAPPEN");
            if (auto key = hub_->getPublicKey(user, std::nullopt)) user->setPublicKey(std::move(key));
        }
        if (auto bytes = generateMessage()) setPacketData(std::move(*bytes));
    }
    // Without a command (the key could not be wrapped) there is nothing to send.
    if (packetData().empty()) return std::nullopt;
    return NetworkDialogueToContact::getMessage(context);
}

std::optional<std::vector<uint8_t>> NetworkMessageBegin::generateMessage() {
    const auto& user = contact();
    if (!user) return std::nullopt;
    std::optional<std::string> wrappedKey;
    const auto publicKey = user->publicKey();
    if (message_.key) {
        std::optional<std::vector<uint8_t>> wrapped;
        if (publicKey) wrapped = publicKey->encrypt(message_.key->getKeyData());
        if (!wrapped || wrapped->empty()) {
            TLOG_ERROR("[NMB] Failed to serialize encryption key");
            return std::nullopt;
        }
        wrappedKey = CryptoImpl::instance()->encodeBase64(*wrapped);
    }
    nlohmann::json body{{P::command(), P::messageBegin()},
                        {P::to(), user->name().value_or("")},
                        {P::messageId(), std::to_string(message_.messageId)},
                        {P::duration(), message_.duration},
                        {P::codecHeader(), message_.header ? CryptoImpl::instance()->encodeBase64(*message_.header)
                                                           : std::string()}};
    if (message_.codec) body[P::codec()] = *message_.codec;
    if (wrappedKey) {
        body[P::messageKey()] = *wrappedKey;
        if (user->status() == ContactStatusStandby) body[P::publicKey()] = publicKey->serialize().value_or("");
    }
    if (message_.channelUser && !message_.channelUser->empty()) body[P::isFor()] = *message_.channelUser;
    if (message_.subChannel && !message_.subChannel->empty()) body[P::subchannel()] = *message_.subChannel;
    addCrosslinkData(body);
    if (user->isEcho()) {
        nlohmann::json locations = nlohmann::json::array();
        if (hub_) {
            for (const auto& address : hub_->getPublicLocations()->queue()) locations.push_back(address->toString());
        }
        body[P::location()] = std::move(locations);
    } else if (message_.retrying && message_.timeSent > 0) {
        body[P::sendTimeStamp()] = static_cast<int64_t>(std::trunc(message_.timeSent));
        TLOG_INFO("[NMB] Timestamp: {} - {}", "Client", static_cast<int64_t>(message_.timeSent));
    }
    if (message_.uid && !message_.uid->empty()) body[P::uid()] = *message_.uid;
    return bytesOf(body.dump());
}

bool NetworkMessageBegin::onReadComplete(const std::shared_ptr<Context>& context) {
    if (NetworkDialogueToContact::onReadComplete(context)) {
        const auto parser = context->parser();
        const auto json = parser ? parser->getJson() : nullptr;
        std::string vid;
        if (json && json->contains(P::vid()) && (*json)[P::vid()].is_string()) vid = (*json)[P::vid()];
        vid_.set(std::move(vid));
        location_.set(context->address());
        setSuccess(true);
        TLOG_INFO("[NMB] Sent connect [{}] to {} ({})", message_.messageId, contactText(), addressText(context));
        return true;
    }
    const std::string error = errorString();
    inboxFull_ = error == P::errorInboxFull();
    refused_ = true;
    if (error == P::errorBusy() && contact()->cType() == ContactTypeUser) idTaken_ = true;
    TLOG_ERROR("[NMB] onReadComplete connect to {} ({}, {})", contactText(), addressText(context), error);
    setSuccess(false);
    // The message outlives a taken id: the hub's handling of a refusal would let go
    // of the talk button.
    if (beginsAgain()) return false;
    const auto parser = context->parser();
    const auto json = parser ? parser->getJson() : nullptr;
    // Whether the answer truly comes from the user (or the supernode speaking for
    // it): only such an answer may take our authorization away.
    bool verified = false;
    if (parser && hub_) {
        const auto key = contact()->publicKey();
        verified = (key && parser->verifySignature(key)) || hub_->verifySupernodeSignature(*parser);
    }
    if (hub_)
        hub_->onNetworkErrorResponse(contact(), error, 0, json ? std::optional<nlohmann::json>(*json) : std::nullopt,
                                     verified);
    return false;
}

// ---- NetworkMessageEnd -----------------------------------------------------------------

std::shared_ptr<NetworkMessageEnd> NetworkMessageEnd::initWithLocation(std::shared_ptr<TovikClient> client,
                                                                       std::shared_ptr<Contact> contact,
                                                                       int32_t messageId,
                                                                       const std::shared_ptr<NetworkAddress>& location,
                                                                       int32_t packets) {
    if (!hasContact(contact)) return nullptr;
    auto request = std::make_shared<NetworkMessageEnd>(std::move(client), std::move(contact), messageId, packets);
    request->addContextWithLocation(location);
    request->setPacketData(request->generateMessage());
    return request;
}

std::shared_ptr<NetworkMessageEnd> NetworkMessageEnd::initWithAddresses(
    std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact, int32_t messageId,
    const std::shared_ptr<NetworkMessageBegin::Addresses>& addresses) {
    if (!hasContact(contact)) return nullptr;
    auto request = std::make_shared<NetworkMessageEnd>(std::move(client), std::move(contact), messageId, 0);
    if (addresses) {
        for (const auto& address : addresses->queue()) {
            TLOG_INFO("[NME] Sending disconnect [{}] to {} at [{}]", messageId, request->contactText(),
                      address->toString());
            request->addContextWithLocation(address);
        }
    }
    request->setPacketData(request->generateMessage());
    return request;
}

NetworkMessageEnd::NetworkMessageEnd(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact,
                                     int32_t messageId, int32_t packets)
    : NetworkDialogueToContact(std::move(client), std::move(contact)), packets_(packets) {
    setClassName("Tovik_NetworkMessageEnd");
    setMessageId(messageId);
    // A contact without offline messages heard the message live: no answer is awaited.
    setIgnoreReply(!this->contact()->supportsOfflineAudio());
}

std::vector<uint8_t> NetworkMessageEnd::generateMessage() const {
    const nlohmann::json body{{P::command(), P::messageEnd()},
                              {P::messageId(), std::to_string(messageId())},
                              {P::to(), contact()->name().value_or("")},
                              {P::size(), packets_}};
    return bytesOf(body.dump());
}

bool NetworkMessageEnd::onReadComplete(const std::shared_ptr<Context>& context) {
    setSuccess(false);
    if (NetworkDialogueToContact::onReadComplete(context)) {
        setSuccess(true);
        TLOG_INFO("[NME] Sent disconnect [{}] to {} ({})", messageId(), contactText(), addressText(context));
        return true;
    }
    lostPackets_ = text::equalsIgnoreCase(errorString(), P::errorLostPackets());
    TLOG_INFO("[NME] Failed to send disconnect {} to {} ({}) error: {}", messageId(), contactText(),
              addressText(context), errorString());
    return false;
}

}  // namespace tovik
