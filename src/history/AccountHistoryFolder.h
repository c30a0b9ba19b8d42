#pragma once

#include <optional>
#include <string>

namespace tovik {

// Where an account's history lives: a folder named after the account under the
// histories' base folder, holding the database, the media folder and the ring file.
class AccountHistoryFolder {
public:
    // "" without a user name; else md5hex of the lower-cased user name, with "\n"
    // and the lower-cased network appended first when there is a network.
    static std::string usernameHash(const std::optional<std::string>& username,
                                    const std::optional<std::string>& network);
    // The base folder, "/" when it lacks one, the hash and "/"; nothing without a
    // base folder or a user name.
    static std::optional<std::string> path(const std::optional<std::string>& base,
                                           const std::optional<std::string>& username,
                                           const std::optional<std::string>& network);
};

}  // namespace tovik
