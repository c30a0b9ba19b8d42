#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tovik {

// An edit of the contact list that was sent to the supernode and is not confirmed
// yet, with the value it overwrote, so that the contact can be put back when the
// edit fails. Made once by the sender of the edit and never changed afterwards, so
// any thread may read it.
struct PendingCommand {
    std::string command;  // wire name of the unconfirmed edit
    std::optional<std::string> fullNameOriginal;          // full name before a rename
    std::optional<std::string> passwordOnlyHashOriginal;  // password-only hash before a change
    bool imageSupportOriginal = false;                    // image support before an "images" change

    static std::shared_ptr<PendingCommand> initWithCommand(std::string command);
    static std::shared_ptr<PendingCommand> initWithCommandAndFullName(
        std::string command, std::optional<std::string> fullName);
    static std::shared_ptr<PendingCommand> initWithCommandPasswordOnlyHash(
        std::string command, std::optional<std::string> passwordOnlyHash);
    static std::shared_ptr<PendingCommand> initWithCommandImageSupport(std::string command,
                                                                       bool imageSupport);
};

}  // namespace tovik
