#include "requests/NetworkChannelCheckPath.h"

#include "foundation/JsonHelper.h"
#include "wire/TovikProtocol.h"

namespace tovik {

NetworkChannelCheckPath::NetworkChannelCheckPath(std::shared_ptr<RequestClient> client, const std::string& path)
    : NetworkDialogueToProfileServer(std::move(client)) {
    setClassName("Tovik_NetworkCheckChannelPath");
    setJsonBody({{TovikProtocol::command(), TovikProtocol::channelCheckPath()}, {TovikProtocol::path(), path}});
}

bool NetworkChannelCheckPath::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogueToProfileServer::onReadComplete(context)) return false;
    const auto reply = jsonResponse();
    setSuccess(reply && JsonHelper::boolForKey(*reply, TovikProtocol::available()));
    return true;
}

}  // namespace tovik
