#pragma once

#include "drivers/ControlledProgram.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tovik::test {

// Many client programs on the real clock on one testnet program, as many people
// use the service at once: started together, registered and signed in side by
// side, each with history on. A client whose output nobody reads stops once its
// pipe fills, so every wait here reads on all of them.
class ClientCrowd {
public:
    ClientCrowd(const std::string& resources, const std::vector<std::string>& names,
                const std::string& program = clientProgram());

    ClientProgram& at(const std::string& name) { return *clients_.at(name); }
    const std::vector<std::string>& names() const { return names_; }
    // Starts the client anew with its data folder as it was (the one before must
    // have ended); the log of the run before is kept as "<name>.log.<n>".
    void restart(const std::string& name);

    // Every client registers and signs in, with history on: "" when all did, else
    // what failed, with the log of one that failed.
    std::string signInAll();
    // Each of the users and the one list each other, and each has heard the
    // other's presence: "" or what failed.
    std::string befriend(const std::string& one, const std::vector<std::string>& users);
    // Sends each of the clients its request at once and waits for every reply;
    // "" when all were ok, else the first refusal with its client's name.
    std::string askAll(const std::vector<std::string>& names,
                       const std::function<nlohmann::json(const std::string& name)>& request);
    // Runs the work for each of the clients at once, a thread each, while this
    // thread reads on the others; the errors the work answers ("" for none).
    using Work = std::function<std::string(const std::string& name, ClientProgram& client)>;
    std::vector<std::string> eachAtOnce(const std::vector<std::string>& names, const Work& work);
    // Reads on every client for that long (real time), as while a person talks.
    void readAllFor(double seconds);
    // Waits (real time, bounded) until the check holds for every one of the clients,
    // reading on all of them meanwhile: the names it never held for.
    using Check = std::function<bool(const std::string& name, ClientProgram& client)>;
    std::vector<std::string> awaitEach(const std::vector<std::string>& names, const Check& check,
                                       double seconds = kHangBoundSeconds);
    // Reads what every client has written by now.
    void readAll();
    // The event lines of the kind that a client wrote so far, with its name.
    std::vector<std::pair<std::string, nlohmann::json>> eventsNamed(const std::string& event) const;
    // Every client quits: the names of those that did not end with status 0.
    std::vector<std::string> quitAll();

private:
    std::string resources_;
    std::string program_;
    std::vector<std::string> names_;
    std::map<std::string, std::unique_ptr<ClientProgram>> clients_;
    std::map<std::string, int> restarts_;
};

}  // namespace tovik::test
