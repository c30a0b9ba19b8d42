#include "hub/TovikClient.h"

namespace tovik {

void TovikClient::onMessageStateChanged(bool state) {
    sendEvent(Event::initWithType(EVENT_MESSAGE_STATE_CHANGED, state));
}

void TovikClient::repeatLastIncomingMessage() {
    queueCommand(std::make_shared<Command>(InternalCommandId::MESSAGE_REPEAT_LAST));
}

}  // namespace tovik
