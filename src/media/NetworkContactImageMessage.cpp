#include "media/NetworkContactImageMessage.h"

#include "contacts/Channel.h"
#include "foundation/AesKeyImpl.h"
#include "foundation/JsonHelper.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

namespace tovik {

NetworkContactImageMessage::NetworkContactImageMessage(std::shared_ptr<TovikClient> client, ImageMessageCommand cmdData)
    : NetworkDialogueToContact(client, cmdData.imageMessage ? cmdData.imageMessage->contact() : nullptr),
      cmdData_(std::move(cmdData)) {
    setClassName("Tovik_NetworkContactImageMessage");
    const auto mediaKey = client ? client->getMediaKey() : nullptr;
    if (disableDirectMessages() && mediaKey) setAesKey(mediaKey);
    else setAesKey(AesKeyImpl::newKey());
    setEncrypt(true);
    // The notice names its picture on its envelope too: enciphered, it is known by
    // that id to the service's store, which may answer for it.
    if (cmdData_.imageMessage && text::equalsIgnoreCase(cmdData_.command, TovikProtocol::image()))
        setEnvelopeUid(cmdData_.imageMessage->messageGuid());
    addContextWithContact(contact());
    const std::string text = generateMessage().dump();
    setPacketData(std::vector<uint8_t>(text.begin(), text.end()));
}

std::string NetworkContactImageMessage::vid() const {
    std::lock_guard lock(vidMutex_);
    return vid_;
}

nlohmann::json NetworkContactImageMessage::generateMessage() const {
    const auto& im = cmdData_.imageMessage;
    if (!im) return nlohmann::json::object();
    const std::string& command = cmdData_.command;
    if (text::equalsIgnoreCase(command, TovikProtocol::image())) {
        const auto servers = im->serverAddresses();
        nlohmann::json body{{TovikProtocol::command(), TovikProtocol::image()},
                            {TovikProtocol::to(), contact() ? contact()->name().value_or("") : ""},
                            {"ct", "image/jpeg"},
                            {TovikProtocol::identifier(), im->messageGuid()},
                            {TovikProtocol::server(), servers.empty() ? std::string() : servers[0]}};
        if (servers.size() >= 2) body[TovikProtocol::altServer()] = servers[1];
        const auto picture = im->image();
        const kit::Size size = picture ? picture->size() : kit::Size{};
        body["s"] = im->imageSource();
        body["il"] = im->imageData().size();
        body["tl"] = im->thumbnailData().size();
        body["w"] = static_cast<int64_t>(size.width);
        body["h"] = static_cast<int64_t>(size.height);
        body["sts"] = im->timeSent() > 0 ? im->timeSent() : TimeHelper::getServerSystemTime();
        body["tts"] = im->timeAquired();
        if (std::dynamic_pointer_cast<Channel>(contact())) {
            if (!im->channelUser().empty()) body[TovikProtocol::isFor()] = im->channelUser();
            if (!im->subChannel().empty()) body["subchannel"] = im->subChannel();
        }
        addCrosslinkData(body);
        return body;
    }
    if (text::equalsIgnoreCase(command, TovikProtocol::receipt())) {
        return {{TovikProtocol::command(), TovikProtocol::receipt()},
                {TovikProtocol::isFor(), TovikProtocol::image()},
                {TovikProtocol::identifier(), im->messageGuid()},
                {TovikProtocol::status(), cmdData_.status.empty() ? std::string("received") : cmdData_.status},
                {"ts", TimeHelper::getServerSystemTime()}};
    }
    if (text::equalsIgnoreCase(command, TovikProtocol::imageReview())) {
        nlohmann::json body = nlohmann::json::parse(im->jsonReviewResponse(), nullptr, false);
        if (!body.is_object()) body = nlohmann::json::object();
        body[TovikProtocol::approved()] = cmdData_.approved;
        return body;
    }
    return nlohmann::json::object();
}

bool NetworkContactImageMessage::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogueToContact::onReadComplete(context)) return false;
    const auto json = context->parser() ? context->parser()->getJson() : nullptr;
    {
        std::lock_guard lock(vidMutex_);
        vid_ = json ? JsonHelper::stringForKey(*json, "vid").value_or("") : std::string();
    }
    TLOG_INFO("[NCIM] Sent Contact Image notify to {} ({})", contactText(), addressText(context));
    return true;
}

}  // namespace tovik
