/*
 * Sends the reply from a task that holds this object, and with it the command text and connection,
 * until the work is done.
 */
#include "app/BackgroundReplyWithCommand.h"

#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "transport/TovikConnection.h"

namespace tovik {

bool BackgroundReplyWithCommand::run() {
    BackgroundTaskHandler::run();
    auto self = std::static_pointer_cast<BackgroundReplyWithCommand>(shared_from_this());
    return execute(nullptr, [self] { Tovik::getClient()->replyWithCommand(self->commandString_, self->connection_); });
}

}  // namespace tovik
