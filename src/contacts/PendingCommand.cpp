/*
 * Makes the records of unconfirmed contact edits: each specialised factory starts from the plain
 * one and fills in a single original value, leaving the others at their defaults.
 */
#include "contacts/PendingCommand.h"

#include <utility>

namespace tovik {

std::shared_ptr<PendingCommand> PendingCommand::initWithCommand(std::string command) {
    auto record = std::make_shared<PendingCommand>();
    record->command = std::move(command);
    return record;
}

std::shared_ptr<PendingCommand> PendingCommand::initWithCommandAndFullName(
    std::string command, std::optional<std::string> fullName) {
    auto record = initWithCommand(std::move(command));
    // A missing name is kept as missing, distinct from an empty one.
    record->fullNameOriginal = std::move(fullName);
    return record;
}

std::shared_ptr<PendingCommand> PendingCommand::initWithCommandPasswordOnlyHash(
    std::string command, std::optional<std::string> passwordOnlyHash) {
    auto record = initWithCommand(std::move(command));
    record->passwordOnlyHashOriginal = std::move(passwordOnlyHash);
    return record;
}

std::shared_ptr<PendingCommand> PendingCommand::initWithCommandImageSupport(std::string command,
                                                                            bool imageSupport) {
    auto record = initWithCommand(std::move(command));
    // False is also the default, so the flag has to be read together with the command.
    record->imageSupportOriginal = imageSupport;
    return record;
}

}  // namespace tovik
