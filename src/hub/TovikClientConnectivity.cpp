// The application's state as the hub follows it. Least form: the background entry
// moves the transport into background mode.
#include "hub/TovikClient.h"

#include "transport/Server.h"

namespace tovik {

void TovikClient::onBackground() {
    setBackground(true);
    Server::get()->onBackground();
}

}  // namespace tovik
