#include "hub/TovikClient.h"

namespace tovik {

void TovikClient::onMessageStateChanged(bool state) {
    // NO carries no data: the screens read a number as "a message began".
    sendEvent(state ? Event::initWithType(EVENT_MESSAGE_STATE_CHANGED, true)
                    : Event::initWithType(EVENT_MESSAGE_STATE_CHANGED));
}

void TovikClient::repeatLastIncomingMessage() {
    queueCommand(std::make_shared<Command>(InternalCommandId::MESSAGE_REPEAT_LAST));
}

}  // namespace tovik
