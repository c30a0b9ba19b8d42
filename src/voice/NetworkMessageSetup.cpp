#include "voice/NetworkMessageSetup.h"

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
#include "voice/MessageTunnel.h"

#include <nlohmann/json.hpp>

namespace tovik {

namespace {
using P = TovikProtocol;

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }
}  // namespace

// ---- NetworkMessageSetup ----------------------------------------------------------

std::shared_ptr<NetworkMessageSetup> NetworkMessageSetup::initWithClient(std::shared_ptr<TovikClient> client,
                                                                         std::shared_ptr<Contact> contact,
                                                                         std::string codec, std::vector<uint8_t> header,
                                                                         int32_t duration, std::shared_ptr<AesKey> key,
                                                                         std::string uid) {
    if (!hasContact(contact)) return nullptr;
    auto request = std::make_shared<NetworkMessageSetup>(std::move(client), std::move(contact), std::move(codec),
                                                         std::move(header), duration, std::move(key), std::move(uid));
    request->addContextWithContact(request->contact());
    if (auto body = request->generateMessage()) request->setPacketData(std::move(*body));
    return request;
}

NetworkMessageSetup::NetworkMessageSetup(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact,
                                         std::string codec, std::vector<uint8_t> header, int32_t duration,
                                         std::shared_ptr<AesKey> key, std::string uid)
    : NetworkDialogueToContact(std::move(client), std::move(contact)),
      codec_(std::move(codec)),
      header_(std::move(header)),
      duration_(duration),
      key_(std::move(key)),
      uid_(std::move(uid)) {
    setClassName("Tovik_NetworkMessageSetup");
    setSuccess(false);
}

std::optional<std::vector<uint8_t>> NetworkMessageSetup::generateMessage() const {
    nlohmann::json body{{P::command(), P::messageSetup()},
                        {P::to(), contact()->name().value_or("")},
                        {P::codec(), codec_},
                        {P::duration(), duration_},
                        {P::codecHeader(), header_.empty() ? std::string() : CryptoImpl::instance()->encodeBase64(header_)}};
    if (!uid_.empty()) body[P::uid()] = uid_;
    if (key_) {
        std::optional<std::vector<uint8_t>> wrapped;
        if (const auto publicKey = contact()->publicKey()) wrapped = publicKey->encrypt(key_->getKeyData());
        if (!wrapped || wrapped->empty()) {
            TLOG_ERROR("NetworkMessageSetup: Failed to serialize encryption key");
            return std::nullopt;
        }
        body[P::messageKey()] = CryptoImpl::instance()->encodeBase64(*wrapped);
    }
    return bytesOf(body.dump());
}

bool NetworkMessageSetup::onReadComplete(const std::shared_ptr<Context>& context) {
    setSuccess(false);
    if (!NetworkDialogueToContact::onReadComplete(context)) {
        TLOG_ERROR("[NMS] onReadComplete Error: {}", errorString());
        return false;
    }
    const auto parser = context->parser();
    const auto json = parser ? parser->getJson() : nullptr;
    int64_t id = -1;
    if (json && json->is_object()) {
        const auto found = json->find(P::messageId());
        if (found != json->end() && found->is_number_integer()) id = found->get<int64_t>();
    }
    if (id < 0 || id > INT32_MAX) {
        setErrorString("Invalid ID");
        return false;
    }
    setMessageId(static_cast<int>(id));
    address_.set(context->address());
    setSuccess(true);
    TLOG_INFO("[NMS] Sent tunnel out [{}] {} setup to {})", id, contactText(), addressText(context));
    return true;
}

// ---- NetworkMessageKeepAlive ------------------------------------------------------

std::shared_ptr<NetworkMessageKeepAlive> NetworkMessageKeepAlive::initWithClient(
    std::shared_ptr<TovikClient> client, const std::shared_ptr<MessageTunnelOut>& tunnel,
    const std::shared_ptr<NetworkAddress>& location) {
    if (!tunnel || !hasContact(tunnel->contact()) || !location) return nullptr;
    auto request = std::make_shared<NetworkMessageKeepAlive>(std::move(client), tunnel->contact(), tunnel->tunnelId());
    request->addContextWithLocation(location);
    const nlohmann::json body{{P::command(), P::messageKeepAlive()}, {P::messageId(), tunnel->tunnelId()}};
    request->setPacketData(bytesOf(body.dump()));
    return request;
}

NetworkMessageKeepAlive::NetworkMessageKeepAlive(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact,
                                                 int32_t tunnelId)
    : NetworkDialogueToContact(std::move(client), std::move(contact)) {
    setClassName("Tovik_NetworkMessageKeepAlive");
    setMessageId(tunnelId);
}

bool NetworkMessageKeepAlive::onReadComplete(const std::shared_ptr<Context>& context) {
    setSuccess(false);
    if (!NetworkDialogueToContact::onReadComplete(context)) {
        TLOG_ERROR("[NMKA] errorMessage: {}", errorString());
        return false;
    }
    setSuccess(true);
    TLOG_INFO("[NMKA] to [{}] ({}) MessageId: {}", contactText(), addressText(context), messageId());
    return true;
}

// ---- NetworkMessageCancel ---------------------------------------------------------

std::shared_ptr<NetworkMessageCancel> NetworkMessageCancel::initWithClient(std::shared_ptr<TovikClient> client,
                                                                           std::shared_ptr<Contact> contact,
                                                                           bool cancelAll) {
    if (!hasContact(contact)) return nullptr;
    auto request = std::make_shared<NetworkMessageCancel>(std::move(client), std::move(contact), cancelAll);
    request->addContextWithContact(request->contact());
    const nlohmann::json body{{P::command(), cancelAll ? P::messageCancelAll() : P::messageCancel()}};
    request->setPacketData(bytesOf(body.dump()));
    return request;
}

NetworkMessageCancel::NetworkMessageCancel(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact, bool)
    : NetworkDialogueToContact(std::move(client), std::move(contact)) {
    setClassName("Tovik_NetworkMessageCancel");
    setIgnoreReply(true);
}

// ---- NetworkMessagePause ----------------------------------------------------------

std::shared_ptr<NetworkMessagePause> NetworkMessagePause::initWithClient(std::shared_ptr<TovikClient> client,
                                                                         std::shared_ptr<Contact> contact,
                                                                         const std::shared_ptr<NetworkAddress>& location,
                                                                         int32_t tunnelId, const std::string& uid,
                                                                         int32_t packets) {
    if (!hasContact(contact) || !location) return nullptr;
    auto request = std::make_shared<NetworkMessagePause>(std::move(client), std::move(contact), tunnelId);
    request->addContextWithLocation(location);
    const nlohmann::json body{{P::command(), P::messagePause()}, {P::uid(), uid}, {P::size(), packets}};
    request->setPacketData(bytesOf(body.dump()));
    return request;
}

NetworkMessagePause::NetworkMessagePause(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact,
                                         int32_t tunnelId)
    : NetworkDialogueToContact(std::move(client), std::move(contact)) {
    setClassName("Tovik_NetworkMessagePause");
    setMessageId(tunnelId);
}

bool NetworkMessagePause::onReadComplete(const std::shared_ptr<Context>& context) {
    setSuccess(false);
    if (NetworkDialogueToContact::onReadComplete(context)) {
        setSuccess(true);
        return true;
    }
    TLOG_ERROR("[NMP] TunnelPause Error {} [{}] to {} {}", errorString(), messageId(), contactText(),
               addressText(context));
    lostPackets_ = text::equalsIgnoreCase(errorString(), P::errorLostPackets());
    return false;
}

}  // namespace tovik
