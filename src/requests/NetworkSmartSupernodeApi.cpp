#include "requests/NetworkSmartSupernodeApi.h"

#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

#include <array>

namespace tovik {

NetworkSmartSupernodeApi::NetworkSmartSupernodeApi(std::shared_ptr<RequestClient> client,
                                                   const nlohmann::json& commandData)
    : NetworkDialogueSupernodeOverTcp(std::move(client)) {
    setTrace(false);
    const auto command = commandData.is_object()
                             ? JsonHelper::stringForKey(commandData, TovikProtocol::command(), std::nullopt)
                             : std::nullopt;
    setClassName("Tovik_NetworkSmartSupernodeApi_" + command.value_or(""));
    if (verifyCommand(command))
        setNetworkData(JsonHelper::JSONData(commandData).value_or(std::vector<uint8_t>{}));
    else
        TLOG_ERROR("[NSSA] Refusing to send command [{}]: not a contact-list edit", command.value_or(""));
}

bool NetworkSmartSupernodeApi::verifyCommand(const std::optional<std::string>& command) {
    if (!command) return false;
    const std::array<const std::string*, 11> allowed = {
        &TovikProtocol::addContact(),       &TovikProtocol::removeContact(),     &TovikProtocol::blockContact(),
        &TovikProtocol::unBlockContact(),   &TovikProtocol::renameContact(),     &TovikProtocol::channelConnect(),
        &TovikProtocol::channelDisconnect(), &TovikProtocol::declineContact(),   &TovikProtocol::editMutedList(),
        &TovikProtocol::editBuddyList(),    &TovikProtocol::editList()};
    for (const auto* name : allowed)
        if (*command == *name) return true;
    return false;
}

std::optional<std::vector<uint8_t>> NetworkSmartSupernodeApi::getMessage(const std::shared_ptr<Context>& context) {
    if (packetData().empty()) return std::nullopt;
    return NetworkDialogueSupernodeOverTcp::getMessage(context);
}

int64_t NetworkSmartSupernodeApi::getTimeout() const { return Constants::findNearestTimeout(); }

}  // namespace tovik
