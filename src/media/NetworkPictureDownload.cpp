#include "media/NetworkPictureDownload.h"

#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include <utility>

#include <nlohmann/json.hpp>

namespace tovik {

NetworkPictureDownload::NetworkPictureDownload(std::shared_ptr<TovikClient> client,
                                               const std::shared_ptr<ImageMessage>& im, bool thumbnail)
    : NetworkDialogueToMediaServer(std::move(client), im ? im->serverAddresses() : std::vector<std::string>{}) {
    setClassName("NetworkPictureDownload");
    setTrace(false);
    const std::string guid = im ? im->messageGuid() : std::string();
    if (guid.empty()) {
        TLOG_ERROR("[NDP] No valid messageGuid is provided, do nothing!");
        return;
    }
    const std::string body =
        nlohmann::json{{TovikProtocol::command(),
                        thumbnail ? TovikProtocol::downloadImageThumbnail() : TovikProtocol::downloadImage()},
                       {TovikProtocol::identifier(), guid},
                       {"wait", thumbnail ? 0 : 1}}
            .dump();
    setPacketData(std::vector<uint8_t>(body.begin(), body.end()));
}

std::vector<uint8_t> NetworkPictureDownload::takeJpegData() {
    std::lock_guard lock(jpegMutex_);
    return std::exchange(jpegData_, {});
}

int64_t NetworkPictureDownload::getTimeout() const { return Constants::downloadImageTimeout(); }

bool NetworkPictureDownload::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogueToMediaServer::onReadComplete(context)) {
        // A JSON reply with an error fails this server with that text.
        const std::string error = errorString();
        onContextError(context, error.empty() ? std::string("read complete") : error);
        return false;
    }
    const auto parser = context->parser();
    if (parser->contentType() == ContentTypeJpeg) {
        auto bytes = parser->getBodyCopy().value_or(std::vector<uint8_t>{});
        if (bytes.empty()) {
            TLOG_ERROR("[NDP] Missing data for Jpeg: {}", toString());
            onContextError(context, "missing info");
            return false;
        }
        {
            std::lock_guard lock(jpegMutex_);
            jpegData_ = std::move(bytes);
        }
        setSuccess(true);
        setFinished(true);
        return true;
    }
    if (parser->contentType() == ContentTypeJson) {
        const auto json = parser->getJson();
        const std::string error = json ? JsonHelper::stringForKey(*json, TovikProtocol::commandError()).value_or("") : "";
        if (!error.empty()) onContextError(context, error);
        return error.empty();
    }
    onContextError(context, "unknown content type");
    return false;
}

}  // namespace tovik
