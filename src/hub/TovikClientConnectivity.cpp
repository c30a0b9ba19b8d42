// The application's state as the hub follows it. Least form: the background entry
// moves the transport into background mode, and the pending-message notice.
#include "hub/TovikClient.h"

#include "transport/Server.h"

namespace tovik {

void TovikClient::onBackground() {
    setBackground(true);
    Server::get()->onBackground();
}

void TovikClient::onPendingMessagesCountChanged() { sendEvent(std::make_shared<Event>(EVENT_PENDING_MESSAGES_UPDATE)); }

}  // namespace tovik
