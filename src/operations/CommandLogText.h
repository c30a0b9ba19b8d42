#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tovik {

// The text of a list-edit command for a log line, with its secrets left out:
// password hashes ("passwordOnlyHash", "passhash", "ph", "passwordhash") and
// invitation codes ("code"), at any depth. Any thread.
std::string commandLogText(const nlohmann::json& command);

}  // namespace tovik
