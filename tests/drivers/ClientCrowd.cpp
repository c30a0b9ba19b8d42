/*
 * Drives a set of client child processes, kept by name in one map, through sign-in, befriending,
 * parallel work and shutdown. Requests go out through askAll, one client after another, and the
 * events that follow are gathered by awaitEach, which repeats a check while it reads on the whole
 * crowd. The steps that can fail return text that is empty on success, so they can be chained and
 * stopped at the first failure. No lock guards the map or the clients, so eachAtOnce leaves each
 * named client to its worker alone.
 */
#include "drivers/ClientCrowd.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace tovik::test {

ClientCrowd::ClientCrowd(const std::string& resources, const std::vector<std::string>& names,
                         const std::string& program)
    : resources_(resources), program_(program), names_(names) {
    // On this first pass the map has no entry for the name, so restart only launches the client. A
    // name listed twice would end its first client and start it again.
    for (const auto& name : names_) restart(name);
}

void ClientCrowd::restart(const std::string& name) {
    if (clients_.count(name) > 0) {
        // Destroying the old client closes its input and reaps it, so its process is gone before
        // the log is moved and the data folder is used again.
        clients_[name].reset();
        // The next run writes its own log; the run before keeps its own.
        const auto log = dataFolder() / (name + ".log");
        // The move has to come before the new client is made, because its constructor truncates
        // the log. The counter starts at 0 and is raised first: "anna.log" becomes "anna.log.1",
        // and on the next restart "anna.log.2". A failed move does not stop the restart.
        std::error_code ignored;
        std::filesystem::rename(log, dataFolder() / (name + ".log." + std::to_string(++restarts_[name])), ignored);
    }
    clients_[name] = std::make_unique<ClientProgram>(name, resources_, std::vector<std::string>{}, program_);
}

std::string ClientCrowd::signInAll() {
    // Takes the op and returns the per-name request builder that askAll expects. The inner lambda
    // copies op because it is used after the outer call has returned.
    const auto credentials = [](const std::string& op) {
        return [op](const std::string& name) {
            return nlohmann::json{{"op", op}, {"username", name}, {"password", "pw-" + name}};
        };
    };
    // Each step answers at once; what it brings comes as an event, waited for on all.
    const auto stepOfAll = [&](const std::string& op, const std::string& event) -> std::string {
        if (auto refused = askAll(names_, credentials(op)); !refused.empty()) return refused;
        // An event that was already read while askAll waited for replies still counts, since told
        // looks through all the lines kept so far.
        const auto missing =
            awaitEach(names_, [&](const std::string&, ClientProgram& client) { return client.told(event); });
        return missing.empty() ? "" : missing[0] + " had no " + event + "; its log ends:\n" + at(missing[0]).logEnd();
    };
    if (auto failed = stepOfAll("register", "EVENT_ACCOUNT_CREATED"); !failed.empty()) return failed;
    if (auto failed = stepOfAll("signin", "EVENT_SIGN_IN_COMPLETED"); !failed.empty()) return failed;
    return askAll(names_, [](const std::string&) { return nlohmann::json{{"op", "history"}, {"enable", true}}; });
}

std::string ClientCrowd::befriend(const std::string& one, const std::vector<std::string>& users) {
    const auto adding = [](const std::string& name) {
        return [name](const std::string&) { return nlohmann::json{{"op", "add"}, {"username", name}}; };
    };
    if (auto refused = askAll(users, adding(one)); !refused.empty()) return refused;
    for (const auto& user : users)
        if (!ok(at(one).send({{"op", "add"}, {"username", user}}))) return one + " could not add " + user;
    // A talk to a user is refused until his presence has come.
    const auto deaf =
        awaitEach(users, [&](const std::string&, ClientProgram& client) { return client.tookPresenceOf(one); });
    if (!deaf.empty()) return deaf[0] + " never heard " + one + "'s presence; its log ends:\n" + at(deaf[0]).logEnd();
    // The list holds a single name, so the result is either empty or just that name; the check
    // passes only when every user's presence is in.
    const auto unheard = awaitEach({one}, [&](const std::string&, ClientProgram& client) {
        return std::all_of(users.begin(), users.end(),
                           [&](const std::string& user) { return client.tookPresenceOf(user); });
    });
    return unheard.empty() ? "" : one + " never heard the presence of them all";
}

std::string ClientCrowd::askAll(const std::vector<std::string>& names,
                                const std::function<nlohmann::json(const std::string& name)>& request) {
    // A client is asked only after the one before it has replied. The first refusal ends the loop,
    // so the clients after it are never asked.
    for (const auto& name : names) {
        const auto reply = at(name).send(request(name));
        // The request is built a second time for the message, so the builder should give the same
        // result twice. The text lacks the id, which send adds to its own copy.
        if (!ok(reply)) return name + ": " + request(name).dump() + " -> " + reply.dump();
    }
    return "";
}

std::vector<std::string> ClientCrowd::eachAtOnce(const std::vector<std::string>& names, const Work& work) {
    // Sized in advance so that each thread writes only its own slot, with no lock and no
    // reallocation under it.
    std::vector<std::string> errors(names.size());
    std::atomic<size_t> done{0};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < names.size(); ++i)
        threads.emplace_back([&, i] {
            // The names must be distinct, or two threads would share one client. The work must not
            // restart clients either, as the map is read by several threads meanwhile.
            errors[i] = work(names[i], at(names[i]));
            ++done;
        });
    // The others' output must not fill while they wait for what the workers send them.
    while (done < names.size()) {
        // The named clients are skipped because their workers are reading the same output and kept
        // events.
        for (auto& [name, client] : clients_)
            if (std::find(names.begin(), names.end(), name) == names.end()) client->readWritten();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (auto& thread : threads) thread.join();
    // Only the failures stay, so positions no longer match the names: {"", "x", ""} becomes {"x"}.
    std::erase(errors, "");
    return errors;
}

void ClientCrowd::readAllFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        readAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> ClientCrowd::awaitEach(const std::vector<std::string>& names, const Check& check,
                                                double seconds) {
    std::vector<std::string> waiting = names;
    eventually(
        [&] {
            readAll();
            // A name is dropped the first time its check holds and is not looked at again, so the
            // checks need not all hold at the same moment.
            std::erase_if(waiting, [&](const std::string& name) { return check(name, at(name)); });
            if (!waiting.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return waiting.empty();
        },
        seconds);
    return waiting;
}

void ClientCrowd::readAll() {
    for (auto& [name, client] : clients_) client->readWritten();
}

std::vector<std::pair<std::string, nlohmann::json>> ClientCrowd::eventsNamed(const std::string& event) const {
    std::vector<std::pair<std::string, nlohmann::json>> found;
    // The result is grouped by client in the map's name order; only within one client does it
    // follow the order of reading.
    for (const auto& [name, client] : clients_)
        for (const auto& line : client->events())
            if (line.value("event", "") == event) found.emplace_back(name, line);
    return found;
}

std::vector<std::string> ClientCrowd::quitAll() {
    // All are told to quit before any exit is waited for, so they can shut down side by side. A
    // client that has already been finished gives -1 below and is listed as failed.
    for (auto& [name, client] : clients_) client->send({{"op", "quit"}});
    std::vector<std::string> failed;
    for (auto& [name, client] : clients_)
        if (client->finish() != 0) failed.push_back(name);
    return failed;
}

}  // namespace tovik::test
