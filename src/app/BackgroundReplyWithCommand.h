#pragma once

#include "signin/BackgroundTaskHandler.h"

#include <memory>
#include <string>

namespace tovik {

class TovikConnection;

// Sends the hub's reply over the connection its command came on, inside a
// background task, so that it leaves while the application is in the background.
// Any number run at once.
class BackgroundReplyWithCommand : public BackgroundTaskHandler {
public:
    BackgroundReplyWithCommand(std::string commandString, std::shared_ptr<TovikConnection> connection)
        : BackgroundTaskHandler("BackgroundReplyWithCommand"),
          commandString_(std::move(commandString)),
          connection_(std::move(connection)) {}

    // Starts the task (returns at once); NO when refused.
    bool run() override;

private:
    const std::string commandString_;
    const std::shared_ptr<TovikConnection> connection_;
};

}  // namespace tovik
