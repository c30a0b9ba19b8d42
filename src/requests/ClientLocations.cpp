#include "requests/ClientLocations.h"

#include "foundation/JsonHelper.h"
#include "wire/TovikProtocol.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

void ClientLocations::addFromReply(const nlohmann::json& reply, Queue<std::shared_ptr<NetworkAddress>>& into) {
    const auto list = JsonHelper::arrayForKey(reply, TovikProtocol::location());
    if (!list) return;
    for (const auto& item : *list) {
        if (!item.is_string()) continue;
        auto address = std::make_shared<NetworkAddress>(item.get<std::string>());
        if (address->isValidClientAddress()) into.add(address);
    }
}

}  // namespace tovik
