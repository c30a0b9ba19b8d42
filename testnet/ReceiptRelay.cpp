/*
 * Passes receipts addressed to the supernode itself down their recipient's pipe and tells the
 * sender how that went. The constructor registers answer() with the supernode, and the destructor
 * takes it out again.
 */
#include "testnet/ReceiptRelay.h"

#include "foundation/JsonHelper.h"
#include "wire/TovikProtocol.h"
#include "testnet/SubscribeAnswerer.h"

namespace tovik::testnet {

namespace {
using nlohmann::json;
using P = TovikProtocol;
}  // namespace

ReceiptRelay::ReceiptRelay(Supernode& supernode, const SubscribeAnswerer& signer)
    : supernode_(supernode), signer_(signer) {
    answererNumber_ = supernode_.addRequestAnswerer([this](const ReceivedRequest& request) { return answer(request); });
}

ReceiptRelay::~ReceiptRelay() { supernode_.removeRequestAnswerer(answererNumber_); }

std::optional<std::vector<std::vector<uint8_t>>> ReceiptRelay::answer(const ReceivedRequest& request) {
    if (!request.to.empty() || request.picture || request.sender.empty()) return std::nullopt;
    // This form of parse does not throw: unreadable text gives a value that fails is_object() and
    // is left to others.
    json body = json::parse(request.body, nullptr, false);
    if (!body.is_object() || JsonHelper::stringForKey(body, P::command()).value_or("") != P::receipt())
        return std::nullopt;
    const std::string recipient = JsonHelper::stringForKey(body, P::to()).value_or("");
    // Replaces whatever on-behalf name the client itself put in the body.
    body[P::onBehalf()] = request.sender;
    std::string connectionId;
    {
        std::lock_guard lock(mutex_);
        // The number is used up even when sending fails, so no two attempts of this relay share an
        // id; the first is "receipt-1".
        connectionId = "receipt-" + std::to_string(++relaysMade_);
    }
    const bool sent = !recipient.empty() && supernode_.sendToPipeOf(recipient, signer_.signedPacket(body, connectionId));
    if (sent) {
        std::lock_guard lock(mutex_);
        relayed_.push_back(body);
    }
    const std::string reply = sent ? P::getSuccessMessage() : P::getErrorMessage("no recipient");
    return std::vector<std::vector<uint8_t>>{Supernode::replyTo(request, reply)};
}

std::vector<json> ReceiptRelay::relayed() const {
    std::lock_guard lock(mutex_);
    return relayed_;
}

}  // namespace tovik::testnet
