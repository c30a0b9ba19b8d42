// Connecting and disconnecting channels.
#include "hub/TovikClient.h"

namespace tovik {

void TovikClient::connectChannel(const std::string& name) { connectChannel(name, false); }

void TovikClient::connectChannel(const std::string& name, bool readOnly) {
    if (name.empty()) {
        TLOG_ERROR("[QC] ConnectChannel: Name is nil!");
        return;
    }
    queueCommand(std::make_shared<Command>(InternalCommandId::CONNECT_CHANNEL,
                                           CommandValue::Dictionary{{"name", name}, {"readOnly", readOnly}}));
}

void TovikClient::disconnectChannel(const std::string& name) {
    queueCommand(std::make_shared<Command>(InternalCommandId::DISCONNECT_CHANNEL, CommandValue(name)));
}

}  // namespace tovik
