#include "media/NetworkPictureRemove.h"

#include "foundation/JsonHelper.h"
#include "hub/TovikClient.h"
#include "media/ImageMessage.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include <nlohmann/json.hpp>

namespace tovik {

NetworkPictureRemove::NetworkPictureRemove(std::shared_ptr<TovikClient> client, const std::shared_ptr<ImageMessage>& im)
    : NetworkDialogueToMediaServer(std::move(client), im ? im->serverAddresses() : std::vector<std::string>{}) {
    setClassName("NetworkPictureRemove");
    setTrace(false);
    const std::string body = nlohmann::json{{TovikProtocol::command(), TovikProtocol::removeImage()},
                                            {TovikProtocol::identifier(), im ? im->messageGuid() : std::string()}}
                                 .dump();
    setPacketData(std::vector<uint8_t>(body.begin(), body.end()));
}

bool NetworkPictureRemove::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogueToMediaServer::onReadComplete(context)) {
        // A JSON reply with an error fails this server with that text.
        const std::string error = errorString();
        onContextError(context, error.empty() ? std::string("read complete") : error);
        return false;
    }
    const auto parser = context->parser();
    if (parser->contentType() != ContentTypeJson) {
        onContextError(context, "unknown content");
        return false;
    }
    const auto json = parser->getJson();
    const std::string error = json ? JsonHelper::stringForKey(*json, TovikProtocol::commandError()).value_or("") : "";
    if (!error.empty()) {
        onContextError(context, error);
        return false;
    }
    setSuccess(true);
    setFinished(true);
    return true;
}

}  // namespace tovik
