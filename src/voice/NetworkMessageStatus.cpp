#include "voice/NetworkMessageStatus.h"

#include "contacts/Contact.h"
#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "foundation/RsaKeys.h"
#include "history/HistoryItemKind.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "requests/ContextSx.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "signin/LoginServerConnector.h"
#include "foundation/NetworkAddress.h"
#include "transport/TovikConnection.h"

#include <fmt/format.h>

namespace tovik {

namespace {
using P = TovikProtocol;

std::string nameOf(const std::shared_ptr<Contact>& contact) {
    return contact ? contact->toString() : std::string("(null)");
}
}  // namespace

NetworkMessageStatus::NetworkMessageStatus(std::shared_ptr<TovikClient> client, int32_t statusType)
    : NetworkDialogue(client), nst_(statusType), hub_(std::move(client)) {
    setClassName(fmt::format("Tovik_{}", "NetworkMessageStatus"));
}

bool NetworkMessageStatus::add(const std::shared_ptr<HistoryItem>& item, const std::shared_ptr<Contact>& contact,
                               int32_t itemType, int32_t status, const std::string& serverId, double time,
                               bool retrying) {
    if (!contact) return false;
    auto body = getStatus(contact, itemType, status, serverId, time);
    if (!body) return false;
    auto makeContext = [&](bool forSupernode) {
        auto context = std::make_shared<ContextSx>(item, contact, itemType, *body, forSupernode);
        context->setRetrying(retrying);
        context->setServerId(serverId);
        return context;
    };
    if (const auto alternate = contact->getAltLocation(); retrying && alternate) {
        alternate->setTcp(true);
        auto context = makeContext(true);
        context->addAddress(alternate);
        addContext(std::move(context));
        return true;
    }
    const auto locations = getValidLocations(contact);
    if (locations.empty()) return false;
    auto context = makeContext(false);
    for (const auto& location : locations) context->addAddress(location);
    addContext(std::move(context));
    return true;
}

int NetworkMessageStatus::getContextCount() const {
    const auto list = contexts();
    return list ? static_cast<int>(list->size()) : 0;
}

void NetworkMessageStatus::onComplete(bool success, const std::shared_ptr<ContextSx>& context,
                                      const std::optional<std::string>& error) {
    const auto& hub = hub_;
    if (!hub || !context) return;
    if (nst_ == kBatch) hub->onNetworkMessageStatusBatchNotifyComplete(success, context, error);
    else if (nst_ == kSingle) hub->onNetworkMessageStatusNotifyComplete(success, context, error);
}

std::optional<std::string> NetworkMessageStatus::getTypeName(int32_t kind) {
    switch (kind) {
        case HistoryItemKindAudioIn:
        case HistoryItemKindAudioOut:
            return P::audio();
        case HistoryItemKindAlert:
            return P::alert();
        case HistoryItemKindImage:
            return P::image();
        case HistoryItemKindLocation:
            return P::location();
        default:
            return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> NetworkMessageStatus::getStatus(const std::shared_ptr<Contact>& contact,
                                                                   int32_t kind, int32_t status,
                                                                   const std::string& serverId, double time) {
    const auto type = getTypeName(kind);
    if (!type) return std::nullopt;
    const nlohmann::json body = {
        {P::command(), P::receipt()},
        {P::for0(), *type},
        {P::to(), contact ? contact->name().value_or("") : std::string()},
        {P::identifier(), serverId},
        {P::ts(), time},
        {P::status(), statusToProtocolString(status)},
    };
    return JsonHelper::JSONData(body);
}

std::string NetworkMessageStatus::statusToProtocolString(int32_t status) {
    switch (status) {
        case ReceiptStatusReceived:
            return P::statusReceived();
        case ReceiptStatusViewed:
            return P::statusViewed();
        case ReceiptStatusErrorFatal:
            return P::statusErrorFatal();
        case ReceiptStatusErrorResend:
            return P::errorStatusResend();
        default:
            return "";
    }
}

std::optional<std::vector<uint8_t>> NetworkMessageStatus::getMessage(const std::shared_ptr<Context>& context) {
    const auto sx = std::dynamic_pointer_cast<ContextSx>(context);
    const auto conn = sx ? sx->conn() : nullptr;
    const auto contact = sx ? sx->contact() : nullptr;
    if (!conn || !contact) return std::nullopt;
    const auto& hub = hub_;
    std::shared_ptr<RsaKeyPublic> key;
    if (sx->encodeForSuperNode()) {
        const auto connector = hub ? hub->getLoginServerConnector() : nullptr;
        key = connector ? connector->getSupernodePublicKeyByAddr(sx->address()) : nullptr;
    } else {
        key = contact->publicKey();
        if (!key && contact->cType() == ContactTypeUser && hub) {
            key = hub->getPublicKey(contact, std::nullopt);
            if (key) contact->setPublicKey(key);
        }
    }
    if (!key) {
        TLOG_ERROR("[NMS] No public key for {} status to {} ({})", getTypeName(sx->itemType()).value_or("?"),
                   nameOf(contact), sx->toString());
        return std::nullopt;
    }
    const std::string replyTo = hub ? hub->getReplyToAddress().value_or("") : "";
    return P::getEncryptedPacket(0, sx->data(), username(), conn->connectionId().value_or(""),
                                 conn->confirmationId().value_or(""), true, network(), replyTo, -1, "", "", "", key,
                                 nullptr, false);
}

int64_t NetworkMessageStatus::getTimeout() const { return Constants::statusUpdateTimeout(); }

void NetworkMessageStatus::reportFailure(const char* step, const std::shared_ptr<Context>& context) {
    const auto sx = std::dynamic_pointer_cast<ContextSx>(context);
    TLOG_ERROR("[NMS] {} {} status to {} ({})", step, sx ? getTypeName(sx->itemType()).value_or("?") : "?",
               nameOf(sx ? sx->contact() : nullptr), context ? context->toString() : std::string("(null)"));
    // Only this receipt failed: the base would fail the whole request and leave the
    // other receipts of a batch without an outcome, and so without a retry.
    onComplete(false, sx, std::nullopt);
}

void NetworkMessageStatus::onConnectError(const std::shared_ptr<Context>& context) {
    reportFailure("Cannot send", context);
}

void NetworkMessageStatus::onSendError(const std::shared_ptr<Context>& context) {
    reportFailure("Send error for", context);
}

void NetworkMessageStatus::onReadError(const std::shared_ptr<Context>& context) {
    reportFailure("Read error for", context);
}

bool NetworkMessageStatus::onReadComplete(const std::shared_ptr<Context>& context) {
    const auto sx = std::dynamic_pointer_cast<ContextSx>(context);
    if (!NetworkDialogue::onReadComplete(context)) {
        onComplete(false, sx, errorString());
        return false;
    }
    const auto parser = context ? context->parser() : nullptr;
    // A reply typed json whose body is no JSON object is no answer either.
    const auto reply = parser && parser->contentType() == ContentTypeJson ? parser->getJson() : nullptr;
    if (!reply || !reply->is_object()) {
        onComplete(false, sx, std::nullopt);
        return false;
    }
    TLOG_INFO("[NMS] Sent {} status to {} ({})", sx ? getTypeName(sx->itemType()).value_or("?") : "?",
              nameOf(sx ? sx->contact() : nullptr), context->toString());
    onComplete(true, sx, std::nullopt);
    return true;
}

}  // namespace tovik
