// The background tasks the shell starts for the hub, the transport and the watch.
#include "app/TovikAppDelegate.h"

#include "app/BackgroundKeepAlive.h"
#include "app/BackgroundReplyWithCommand.h"

namespace tovik {

void TovikAppDelegate::backgroundReplyWithCommand(const std::string& reply,
                                                  const std::shared_ptr<TovikConnection>& connection) {
    std::make_shared<BackgroundReplyWithCommand>(reply, connection)->run();
}

void TovikAppDelegate::backgroundKeepAlive() { std::make_shared<BackgroundKeepAlive>()->run(); }

}  // namespace tovik
