#include "requests/NetworkLocationGet.h"

#include "foundation/JsonHelper.h"
#include "requests/ClientLocations.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

NetworkLocationGet::NetworkLocationGet(std::shared_ptr<RequestClient> client, const std::string& username,
                                       std::shared_ptr<NetworkAddress> supernode)
    : NetworkDialogueToForeignSupernode(std::move(client), std::move(supernode)) {
    setClassName("Tovik_NetworkLocationGet");
    setUsername(username);
    setPacketData(generateMessage());
}

std::vector<uint8_t> NetworkLocationGet::generateMessage() const {
    const nlohmann::json body = {{TovikProtocol::command(), TovikProtocol::findNode()},
                                 {TovikProtocol::userName(), username()},
                                 {TovikProtocol::findChannel(), false}};
    return JsonHelper::JSONData(body).value_or(std::vector<uint8_t>{});
}

bool NetworkLocationGet::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogueToForeignSupernode::onReadComplete(context)) return false;
    const auto parser = context->parser();
    if (!parser || parser->contentType() != ContentTypeJson) return false;
    if (const auto json = parser->getJson()) ClientLocations::addFromReply(*json, *locations_);
    return true;
}

}  // namespace tovik
