/*
 * Fetches a client's message history by sending a "history" op and picking the entry lines that
 * are read before its reply. The other functions build on that one exchange, filtering its result
 * or repeating it until a check passes.
 */
#include "drivers/ClientHistory.h"

#include <chrono>
#include <thread>

namespace tovik::test {

std::vector<nlohmann::json> historyOf(ControlledProgram& client, const std::string& user) {
    return historyAbout(client, {{"user", user}});
}

std::vector<nlohmann::json> historyAbout(ControlledProgram& client, const nlohmann::json& contact) {
    nlohmann::json request = contact;
    request["op"] = "history";
    // Marks where this request's lines begin, so entries kept from earlier requests are not
    // returned again.
    const size_t from = client.events().size();
    if (!ok(client.send(request))) return {};
    std::vector<nlohmann::json> entries;
    for (size_t i = from; i < client.events().size(); ++i)
        if (client.events()[i].value("event", "") == "history_entry") entries.push_back(client.events()[i]);
    return entries;
}

std::vector<nlohmann::json> entriesOfKind(const std::vector<nlohmann::json>& history, const std::string& kind,
                                          bool incoming) {
    std::vector<nlohmann::json> found;
    // An entry without a direction defaults to the opposite of the one asked for, so it never
    // matches.
    for (const auto& entry : history)
        if (entry.value("kind", "") == kind && entry.value("incoming", !incoming) == incoming) found.push_back(entry);
    return found;
}

bool historyShows(ControlledProgram& client, const std::string& user,
                  const std::function<bool(const std::vector<nlohmann::json>&)>& check, double seconds) {
    return eventually(
        [&] {
            // Sleeping first paces the requests, since each look asks for the whole history again.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return check(historyOf(client, user));
        },
        seconds);
}

}  // namespace tovik::test
