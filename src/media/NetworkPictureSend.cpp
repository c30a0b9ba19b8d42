#include "media/NetworkPictureSend.h"

#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "wire/CurrentSupernode.h"
#include "transport/ConnectionTcp.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

namespace {
constexpr int64_t kThumbnailPacketType = 4;
constexpr int64_t kImagePacketType = 5;
}  // namespace

NetworkPictureSend::NetworkPictureSend(std::shared_ptr<TovikClient> client, std::shared_ptr<ImageMessage> im,
                                       bool thumb)
    : NetworkDialogue(std::move(client)), im_(std::move(im)), thumb_(thumb) {
    setClassName("NetworkPictureSend");
    setTrace(false);
    const auto supernode = CurrentSupernode::installed();
    const auto location = supernode ? supernode->currentLocation() : nullptr;
    if (location) addContext(std::make_shared<Context>(std::make_shared<NetworkAddress>(*location, true)));
}

std::string NetworkPictureSend::guid() const {
    std::lock_guard lock(replyMutex_);
    return guid_;
}

std::vector<std::string> NetworkPictureSend::mediaServers() const {
    std::lock_guard lock(replyMutex_);
    return mediaServers_;
}

std::shared_ptr<TovikConnection> NetworkPictureSend::createConnection(const std::shared_ptr<Context>&) {
    return std::make_shared<ConnectionTcp>();
}

std::optional<std::vector<uint8_t>> NetworkPictureSend::getMessage(const std::shared_ptr<Context>& context) {
    const auto conn = context ? context->conn() : nullptr;
    if (!conn || !im_) return std::nullopt;
    const std::vector<uint8_t> data = thumb_ ? im_->thumbnailData() : im_->imageData();
    if (thumb_ && data.empty()) {
        TLOG_ERROR("[NPS] missing data for upload");
        setErrorString("missing data");
        return std::nullopt;
    }
    // A repeated thumbnail upload names the id the server gave the first time.
    const bool namesId = !thumb_ || (im_->flags() & IF_THUMBNAIL_UPLOADED) != 0;
    const auto address = context->address();
    const bool tls = address && address->tls();
    const auto supernode = CurrentSupernode::installed();
    const auto serverKey = !tls && supernode ? supernode->currentPublicKey() : nullptr;
    return TovikProtocol::getEncryptedUncompressedPacket(
        0, data, username(), conn->connectionId().value_or(""), conn->confirmationId().value_or(""), true, network(),
        "", thumb_ ? kThumbnailPacketType : kImagePacketType, "", "image/jpeg", namesId ? im_->messageGuid() : "",
        serverKey);
}

int64_t NetworkPictureSend::getTimeout() const { return Constants::uploadImageTimeout(); }

bool NetworkPictureSend::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogue::onReadComplete(context)) return false;
    const auto parser = context->parser();
    if (!parser || parser->contentType() != ContentTypeJson) {
        TLOG_ERROR("[NPS] unknown contentType: {}", parser ? static_cast<int>(parser->contentType()) : -1);
        return false;
    }
    const auto json = parser->getJson();
    {
        std::lock_guard lock(replyMutex_);
        guid_ = json ? JsonHelper::stringForKey(*json, TovikProtocol::identifier()).value_or("") : std::string();
        mediaServers_ = json ? TovikProtocol::imageServersFromJson(*json).value_or(std::vector<std::string>{})
                             : std::vector<std::string>{};
    }
    setSuccess(true);
    return true;
}

}  // namespace tovik
