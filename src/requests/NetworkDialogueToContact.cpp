/*
 * Sends one stored body to the locations of a contact and settles the request on the first good
 * answer. getMessage picks the wrapping key for the destination and builds the packet; the error
 * hooks only log, and onReadComplete decides whether the request is finished, failed or left to
 * its other locations. Body, envelope id and block key share one mutex, while the switches are
 * atomics. A subclass has to add contexts and set the body before the run, and may extend the body
 * with addCrosslinkData first.
 */
#include "requests/NetworkDialogueToContact.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/Constants.h"
#include "foundation/RsaKeys.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"
#include "requests/RequestClient.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "foundation/NetworkAddress.h"
#include "transport/TovikConnection.h"

namespace tovik {

// The contact is stored unchecked, and the methods here that use it accept null.
NetworkDialogueToContact::NetworkDialogueToContact(std::shared_ptr<RequestClient> client,
                                                   std::shared_ptr<Contact> contact)
    : NetworkDialogue(std::move(client)), contact_(std::move(contact)) {}

bool NetworkDialogueToContact::hasContact(const std::shared_ptr<Contact>& contact) {
    if (contact) return true;
    TLOG_ERROR("[NDCAA] missing contact!");
    return false;
}

std::vector<uint8_t> NetworkDialogueToContact::packetData() const {
    std::lock_guard lock(dataMutex_);
    return packetData_;
}

void NetworkDialogueToContact::setPacketData(std::vector<uint8_t> data) {
    std::lock_guard lock(dataMutex_);
    packetData_ = std::move(data);
}

std::string NetworkDialogueToContact::envelopeUid() const {
    std::lock_guard lock(dataMutex_);
    return envelopeUid_;
}

void NetworkDialogueToContact::setEnvelopeUid(std::string uid) {
    std::lock_guard lock(dataMutex_);
    envelopeUid_ = std::move(uid);
}

// A null key is allowed and returns the request to a fresh key for each packet.
void NetworkDialogueToContact::setAesKey(std::shared_ptr<AesKey> key) {
    std::lock_guard lock(dataMutex_);
    aesBlockKey_ = std::move(key);
}

std::shared_ptr<AesKey> NetworkDialogueToContact::aesBlockKey() const {
    std::lock_guard lock(dataMutex_);
    return aesBlockKey_;
}

void NetworkDialogueToContact::addCrosslinkData(nlohmann::json& body) const {
    const auto channel = std::dynamic_pointer_cast<Channel>(contact_);
    // The cast gives null for a contact that is not a channel. The object test matters because
    // indexing a JSON array or text by name throws; a default-made body is null, not an object, so
    // it is left alone too.
    if (!channel || !body.is_object()) return;
    const auto contactList = client() ? client()->getContactList() : nullptr;
    if (channel->getIncomingCrosslink()) {
        std::string company = contactList ? contactList->meshCompanyName().value_or("") : "";
        // The network name stands in for a missing company name: with no name in the contact list
        // and the network "acme", the body gets "acme". If both are empty the member is left out.
        // Assigning replaces a member of the same name already in the body.
        if (company.empty()) company = network();
        if (!company.empty()) body[TovikProtocol::companyName()] = company;
        const std::string logo = contactList ? contactList->meshCompanyLogo().value_or("") : "";
        if (!logo.empty()) body[TovikProtocol::companyLogo()] = logo;
    }
    // Independent of the crosslink test above: in a mesh version, a channel without an incoming
    // crosslink still gets the author's name when one is known.
    if (Version::isMesh()) {
        const std::string fullName = contactList ? contactList->meshFullName().value_or("") : "";
        if (!fullName.empty()) body[TovikProtocol::authorFullName()] = fullName;
    }
}

std::optional<std::vector<uint8_t>> NetworkDialogueToContact::getMessage(const std::shared_ptr<Context>& context) {
    const auto conn = context ? context->conn() : nullptr;
    if (!conn) return std::nullopt;
    std::shared_ptr<RsaKeyPublic> wrappingKey;
    if (encrypt_) {
        const auto address = context->address();
        // The supernode's key is found by the destination's host, so it can differ between
        // contexts and needs both a client and an address.
        if (encodeForSupernode_)
            wrappingKey = client() && address ? client()->getSupernodePublicKey(address->host(), true) : nullptr;
        else
            wrappingKey = contact_ ? contact_->publicKey() : nullptr;
        // With encrypt on, a missing key stops the packet, so the body is not sent in clear. With
        // encrypt off this block is skipped and the wrapping key stays null.
        if (!wrappingKey) {
            TLOG_ERROR("[NDCAA] Failed to send packet to {} ({}) no public key", contactText(),
                       addressText(context));
            return std::nullopt;
        }
    }
    const std::string replyTo = client() ? client()->getReplyToAddress().value_or("") : "";
    // Body, envelope id and block key are each read under a separate lock, so they are not one
    // snapshot; changing them during a run could mix old and new values in a packet.
    return TovikProtocol::getEncryptedPacket(0, packetData(), username(), conn->connectionId().value_or(""),
                                             conn->confirmationId().value_or(""), true, network(), replyTo, -1, "", "",
                                             envelopeUid(), wrappingKey, aesBlockKey(), false);
}

std::string NetworkDialogueToContact::messageDescription() const {
    return fmt::format("{} Contact: {}", className(), contactText());
}

int64_t NetworkDialogueToContact::getTimeout() const { return Constants::toContactTimeout(); }

std::string NetworkDialogueToContact::contactText() const {
    return contact_ ? contact_->toString() : std::string("(null)");
}

std::string NetworkDialogueToContact::addressText(const std::shared_ptr<Context>& context) const {
    const auto address = context ? context->address() : nullptr;
    return address ? address->toString() : std::string("(null)");
}

// This hook and the two other error hooks do not call the base's versions and leave the error flag
// alone, so one unreachable location does not end the request for the rest.
void NetworkDialogueToContact::onConnectError(const std::shared_ptr<Context>& context) {
    TLOG_ERROR("[NDCAA] {} onConnectError {}", className(), addressText(context));
}

void NetworkDialogueToContact::onSendError(const std::shared_ptr<Context>& context) {
    TLOG_ERROR("[NDCAA] {} onSendError {}", className(), addressText(context));
}

void NetworkDialogueToContact::onSendComplete(const std::shared_ptr<Context>&) {
    // Sets success without finished. With ignoreReply off, a send changes nothing here.
    if (ignoreReply_) setSuccess(true);
}

void NetworkDialogueToContact::onReadError(const std::shared_ptr<Context>& context) {
    TLOG_ERROR("[NDCAA] {} ReadError {}", className(), addressText(context));
}

bool NetworkDialogueToContact::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogue::onReadComplete(context)) {
        // Letter case does not matter in the comparison. After another error text the flag is not
        // set here, so the remaining locations can still answer.
        if (text::equalsIgnoreCase(errorString(), TovikProtocol::authorize())) setError(true);
        return false;
    }
    const auto parser = context->parser();
    // A reply typed json whose body is not a JSON object is no good reply either.
    const auto json = parser && parser->contentType() == ContentTypeJson ? parser->getJson() : nullptr;
    // One test covers a missing parser, another content type, an unreadable body and JSON that is
    // not an object, since the first three leave json null.
    if (!json || !json->is_object()) {
        TLOG_ERROR("[NDCAA] {} Invalid response content type from {} at {}", className(), contactText(),
                   addressText(context));
        return false;
    }
    // The first good reply from any location completes the whole request.
    setFinished(true);
    // Success is set only after the checks above, so a refused reply leaves it as it was.
    setSuccess(true);
    return true;
}

}  // namespace tovik
