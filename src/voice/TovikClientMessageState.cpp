#include "hub/TovikClient.h"

namespace tovik {

void TovikClient::onMessageStateChanged(bool state) {
    sendEvent(Event::initWithType(EVENT_MESSAGE_STATE_CHANGED, state));
}

}  // namespace tovik
