// Connecting and disconnecting channels.
#include "hub/TovikClient.h"

namespace tovik {

void TovikClient::connectChannel(const std::string& name) {
    queueCommand(std::make_shared<Command>(InternalCommandId::CONNECT_CHANNEL, CommandValue::Dictionary{{"name", name}}));
}

void TovikClient::disconnectChannel(const std::string& name) {
    queueCommand(
        std::make_shared<Command>(InternalCommandId::DISCONNECT_CHANNEL, CommandValue::Dictionary{{"name", name}}));
}

}  // namespace tovik
