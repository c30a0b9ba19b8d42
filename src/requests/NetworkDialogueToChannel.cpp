/*
 * Sends one stored body to the locations of a channel and judges each reply. The constructor adds
 * the contexts, getMessage builds a packet for each of them from the same body, and onReadComplete
 * accepts or refuses the answer. The body, user name and network are read when a packet is built,
 * so they have to be set before the run.
 */
#include "requests/NetworkDialogueToChannel.h"

#include "contacts/Channel.h"
#include "foundation/Constants.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "transport/TovikConnection.h"

namespace tovik {

NetworkDialogueToChannel::NetworkDialogueToChannel(std::shared_ptr<RequestClient> client,
                                                   std::shared_ptr<Channel> channel)
    : NetworkDialogue(std::move(client)), channel_(std::move(channel)) {
    // Reads the member because the parameter has already been moved from. Virtual calls made
    // during construction do not reach a subclass's overrides.
    addContextWithContact(channel_);
    setClassName("Tovik_NetworkDialogueToChannel");
}

std::vector<uint8_t> NetworkDialogueToChannel::packetData() const {
    std::lock_guard lock(dataMutex_);
    return packetData_;
}

void NetworkDialogueToChannel::setPacketData(std::vector<uint8_t> data) {
    std::lock_guard lock(dataMutex_);
    packetData_ = std::move(data);
}

std::optional<std::vector<uint8_t>> NetworkDialogueToChannel::getMessage(const std::shared_ptr<Context>& context) {
    const auto conn = context ? context->conn() : nullptr;
    if (!conn) return std::nullopt;
    // A null key comes from encrypt being off, from a missing channel or from a channel without a
    // key, and the packet is still built.
    const auto channelKey = encrypt_ && channel_ ? channel_->publicKey() : nullptr;
    return TovikProtocol::getEncryptedPacket(0, packetData(), username(), conn->connectionId().value_or(""),
                                             conn->confirmationId().value_or(""), true, network(), "", -1, "", "", "",
                                             channelKey, nullptr, compress_);
}

int64_t NetworkDialogueToChannel::getTimeout() const { return Constants::toChannelTimeout(); }

bool NetworkDialogueToChannel::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogue::onReadComplete(context)) return false;
    const auto parser = context->parser();
    // A missing parser counts as ContentTypeNone, so it fails the next test and the log still has
    // a number to show. Past that test the parser is known to exist.
    const int contentType = parser ? static_cast<int>(parser->contentType()) : static_cast<int>(ContentTypeNone);
    if (contentType != ContentTypeJson) {
        TLOG_ERROR("[NDTC] onReadComplete - Invalid contentType {}", contentType);
        return false;
    }
    // A reply typed json whose body is not a JSON object carries no answer.
    const auto json = parser->getJson();
    // An array such as [1] is valid JSON but is refused here, so a subclass can look up members
    // once this check has passed.
    if (!json || !json->is_object()) {
        TLOG_ERROR("[NDTC] onReadComplete - The reply is not a JSON object");
        return false;
    }
    // Neither success nor finished is set, so the other locations' replies are still awaited.
    return true;
}

}  // namespace tovik
