#include "requests/NetworkKick.h"

#include "foundation/JsonHelper.h"
#include "wire/TovikProtocol.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

NetworkKick::NetworkKick(std::shared_ptr<RequestClient> client, const std::string& username,
                         const std::shared_ptr<Addresses>& locations, std::shared_ptr<NetworkAddress> supernode)
    : NetworkDialogueToForeignSupernode(std::move(client), std::move(supernode)) {
    setClassName("Tovik_NetworkKick");
    setUsername(username);
    setPacketData(generateMessage(locations));
}

std::vector<uint8_t> NetworkKick::generateMessage(const std::shared_ptr<Addresses>& locations) {
    nlohmann::json redirects = nlohmann::json::array();
    if (locations) {
        for (const auto& location : locations->queue()) redirects.push_back(location->toString(false));
    }
    const nlohmann::json body = {{TovikProtocol::command(), TovikProtocol::statusUpdate()},
                                 {TovikProtocol::status(), TovikProtocol::online()},
                                 {TovikProtocol::redirectTo(), std::move(redirects)}};
    return JsonHelper::JSONData(body).value_or(std::vector<uint8_t>{});
}

}  // namespace tovik
