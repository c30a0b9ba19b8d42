#pragma once

#include "drivers/ControlledProgram.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace tovik::test {

// The "history_entry" lines the client writes for a "history" op about that user.
std::vector<nlohmann::json> historyOf(ControlledProgram& client, const std::string& user);
// The same about a user or a channel: {"user": name} or {"channel": name}.
std::vector<nlohmann::json> historyAbout(ControlledProgram& client, const nlohmann::json& contact);

// The entries of that kind ("ai", "ao", "am") and direction, in their order.
std::vector<nlohmann::json> entriesOfKind(const std::vector<nlohmann::json>& history, const std::string& kind,
                                          bool incoming);

// Waits (real time, bounded) until the user's history at the client passes the check.
bool historyShows(ControlledProgram& client, const std::string& user,
                  const std::function<bool(const std::vector<nlohmann::json>&)>& check, double seconds = 30);

}  // namespace tovik::test
