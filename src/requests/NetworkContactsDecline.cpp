#include "requests/NetworkContactsDecline.h"

#include "wire/TovikProtocol.h"

namespace tovik {

NetworkContactsDecline::NetworkContactsDecline(std::shared_ptr<RequestClient> client, const std::string& username)
    : NetworkContactsSubscribe(std::move(client)) {
    startCommands(singleNameKeepingExisting(username, TovikProtocol::decline(), false));
}

NetworkContactsDecline::NetworkContactsDecline(std::shared_ptr<RequestClient> client, const std::shared_ptr<Names>& userList)
    : NetworkContactsSubscribe(std::move(client)) {
    startCommands(getContactDecline(userList));
}

std::shared_ptr<NetworkContactSubscribe::Commands> NetworkContactsDecline::getContactDecline(
    const std::shared_ptr<Names>& userList) {
    return namePartsKeepingExisting(userList, TovikProtocol::decline(), false);
}

}  // namespace tovik
