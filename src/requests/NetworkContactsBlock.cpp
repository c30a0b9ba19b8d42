#include "requests/NetworkContactsBlock.h"

#include "wire/TovikProtocol.h"

namespace tovik {

NetworkContactsBlock::NetworkContactsBlock(std::shared_ptr<RequestClient> client, const std::string& username)
    : NetworkContactsSubscribe(std::move(client)) {
    startCommands(singleNameKeepingExisting(username, TovikProtocol::ignoreList(), true));
}

NetworkContactsBlock::NetworkContactsBlock(std::shared_ptr<RequestClient> client, const std::shared_ptr<Names>& userList)
    : NetworkContactsSubscribe(std::move(client)) {
    startCommands(getContactDecline(userList));
}

std::shared_ptr<NetworkContactSubscribe::Commands> NetworkContactsBlock::getContactDecline(
    const std::shared_ptr<Names>& userList) {
    return namePartsKeepingExisting(userList, TovikProtocol::ignoreList(), true);
}

}  // namespace tovik
