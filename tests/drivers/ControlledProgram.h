#pragma once

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/Eventually.h"

namespace tovik::test {

// Whether a control reply says the request succeeded.
inline bool ok(const nlohmann::json& reply) { return reply.is_object() && reply.value("ok", false); }
// The run's data folder ($TOVIK_HOME), where the programs keep theirs.
std::filesystem::path dataFolder();
// The built programs the drivers start.
std::string testnetProgram();
std::string clientProgram();
// The Release programs of this checkout, which ./run.sh runs (build/release): a
// hundred of them fit in memory where a hundred sanitized ones would not.
std::string releaseTestnetProgram();
std::string releaseClientProgram();

// A program driven through its control as a child process: requests go to its
// stdin one a line, replies and events come from its stdout; its stderr (the log)
// goes to a file. Reads are bounded in real time, so a broken program fails the
// test instead of hanging it. The destructor ends the input and reaps the program,
// killing it when it does not end in time.
class ControlledProgram {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    ControlledProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const Environment& environment, std::filesystem::path logFile);
    ~ControlledProgram();

    // The next line as JSON; null when none came within the bound or it was none.
    nlohmann::json readLine(double boundSeconds = kHangBoundSeconds);
    // Sends the request with an id of its own and answers its reply (null when none
    // came); the events read meanwhile are kept.
    nlohmann::json send(nlohmann::json request, double boundSeconds = kHangBoundSeconds);
    // The event lines read so far.
    const std::vector<nlohmann::json>& events() const { return events_; }
    // Reads what the program has written by now without waiting, keeping its event
    // lines: a program that writes many events must be read on, or its output fills
    // and holds it up.
    void readWritten();
    // Ends the input and answers the exit status (-1 when killed or not started).
    int finish(double boundSeconds = kHangBoundSeconds);
    // SIGTERM, then the exit status.
    int terminate(double boundSeconds = kHangBoundSeconds);
    // SIGKILL: the program ends at once, as in a crash; then the exit status.
    int crash(double boundSeconds = kHangBoundSeconds);
    std::string log() const;
    // The log's last few thousand characters, where what went wrong shows.
    std::string logEnd() const;
    // What the running program takes: its resident memory in bytes (VmRSS) and the
    // processor time it used so far, user and system, in seconds; 0 when unknown.
    int64_t residentBytes() const;
    double processorSeconds() const;

    ControlledProgram(const ControlledProgram&) = delete;
    ControlledProgram& operator=(const ControlledProgram&) = delete;

private:
    int reap(double boundSeconds);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    int lastId_ = 0;
    std::vector<nlohmann::json> events_;
    std::filesystem::path logFile_;
};

// testnet --control with its resources folder in the test's data folder.
class TestnetProgram : public ControlledProgram {
public:
    explicit TestnetProgram(const std::vector<std::string>& options = {},
                            const std::string& program = testnetProgram());

    // The first line: {"event":"ready",...}; null when the program did not start.
    const nlohmann::json& ready() const { return ready_; }
    std::string resources() const { return ready_.value("resources", ""); }
    std::string loginServer(size_t index) const { return ready_["login_servers"].at(index); }
    // Switches of one login server (LoginServerControl); whether it took them.
    bool switchLoginServer(size_t index, nlohmann::json switches);
    nlohmann::json records();
    // Waits until the records show that user `to` was told the presence of user
    // `about`, for at most the bound (real seconds); whether it was.
    bool awaitPresence(const std::string& to, const std::string& about, double seconds = kHangBoundSeconds);
    // How often the records show that user `to` was told the presence of user `about`.
    int presenceTold(const std::string& to, const std::string& about);

private:
    nlohmann::json ready_;
};

// tovik --control --manual-clock with a data folder of its own ($TOVIK_HOME/name),
// finding the network through its resources folder.
class ClientProgram : public ControlledProgram {
public:
    ClientProgram(const std::string& name, const std::string& resources);
    // On the real clock, with further arguments (--audio-in, --audio-out, ...).
    ClientProgram(const std::string& name, const std::string& resources, const std::vector<std::string>& arguments,
                  const std::string& program = clientProgram());

    // The reply to {"op":"wait",...}: the event, or null when it did not come within
    // the guard (real seconds).
    nlohmann::json wait(const std::string& event, std::optional<int> errorCode = std::nullopt, double guard = 15);
    // Waits, for at most the bound (real seconds), until this client has taken in a
    // presence of the user: an EVENT_CONTACTS_CHANGED naming him for a change of his
    // status (the network telling it is not enough: a talk to him is refused until
    // the client has read it). Its lines are read by a "state" request now and then.
    bool awaitPresenceOf(const std::string& user, double seconds = kHangBoundSeconds);
    // Whether the lines read so far show that presence taken in, as above (a channel's
    // status too).
    bool tookPresenceOf(const std::string& user) const;
    // Whether an event line of that name was read so far.
    bool told(const std::string& event) const;
    // Registers the user (the password "pw-" and the name) and signs this client in
    // as it: "" once both have happened, else what failed, with the client's log.
    std::string registerAndSignIn(const std::string& name);
};

// Runs the client program (the testnet program) to its end with these arguments:
// its exit status and what it printed on stdout and stderr.
std::pair<int, std::string> runClient(const std::string& arguments);
std::pair<int, std::string> runTestnet(const std::string& arguments);

}  // namespace tovik::test
