/*
 * Starts programs as child processes and talks to them in JSON lines over two pipes, with the log
 * going to a file. Output bytes gather in a buffer that readLine cuts into lines; send and
 * readWritten use it, and keep event lines in a list that the client's checks search later. The
 * ways of ending a program all meet in reap, which collects the exit status and resets the process
 * id, so a second call does no harm. One object is meant for one thread at a time, as nothing in
 * it is locked.
 */
#include "drivers/ControlledProgram.h"

#include "drivers/SourceFolders.h"
#include "support/Eventually.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

namespace tovik::test {

// TOVIK_HOME must be set before this is called, since a path cannot be built from the null that
// getenv gives otherwise.
std::filesystem::path dataFolder() { return std::getenv("TOVIK_HOME"); }

std::string testnetProgram() { return TOVIK_TESTNET_PROGRAM; }

std::string clientProgram() { return TOVIK_CLIENT_PROGRAM; }

std::string releaseTestnetProgram() { return (projectFolder() / "build/release/testnet/testnet").string(); }

std::string releaseClientProgram() { return (projectFolder() / "build/release/src/tovik").string(); }

namespace {

// This process's environment with the given variables set.
std::vector<std::string> environmentWith(const ControlledProgram::Environment& changes) {
    // Variables that are to change are left out of the copy and added at the end, so none appears
    // twice. Names are compared whole: for "HOME=/x" the name is "HOME", which a change to
    // "TOVIK_HOME" does not touch.
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const auto name = text.substr(0, text.find('='));
        if (std::none_of(changes.begin(), changes.end(), [&](const auto& change) { return change.first == name; }))
            entries.emplace_back(text);
    }
    for (const auto& [name, value] : changes) entries.push_back(name + "=" + value);
    return entries;
}

// The null-terminated array of the words that exec takes; the words must outlive it.
std::vector<char*> execArray(std::vector<std::string>& words) {
    // The pointers lead into the strings themselves, so the vector must not grow or be changed
    // after this either.
    std::vector<char*> array;
    for (auto& word : words) array.push_back(word.data());
    array.push_back(nullptr);
    return array;
}

}  // namespace

ControlledProgram::ControlledProgram(const std::string& program, const std::vector<std::string>& arguments,
                                     const Environment& environment, std::filesystem::path logFile)
    : logFile_(std::move(logFile)) {
    // A request to a program that has ended fails as a write, as a test reports it,
    // instead of ending this process with it.
    static const bool pipeSignalIgnored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipeSignalIgnored;
    // With close-on-exec, children started later do not inherit these ends. A stray copy of the
    // write end would keep this child from seeing the end of its input when it is closed here. The
    // copies that dup2 makes for the child do not carry the flag.
    int in[2], out[2];
    // After an early return the ids and descriptors are still -1, so send answers null and finish
    // answers -1.
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = environmentWith(environment);
    const auto argv = execArray(words);
    const auto envp = execArray(variables);
    // Spawned, not forked: this process runs many threads, and a forked child that
    // allocates before its exec can wait forever on an allocator lock that another
    // thread held at the fork.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies by now. If this process kept the write end of the output, a
    // read would never report the end after the child has gone.
    close(in[0]);
    close(out[1]);
    if (spawned != 0) {
        // The id is not specified after a failed spawn, so it is put back to the value that the
        // other methods take as not running.
        pid_ = -1;
        close(in[1]);
        close(out[0]);
        return;
    }
    input_ = in[1];
    output_ = out[0];
}

ControlledProgram::~ControlledProgram() { finish(); }

nlohmann::json ControlledProgram::readLine(double boundSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
    while (output_ >= 0) {
        // Buffered lines are served before the time is checked, so a complete one is returned even
        // when the bound has run out. One read may bring more than a line: after {"a":1}, a
        // newline and {"b", the first is returned and {"b" stays for the next call.
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return nlohmann::json::parse(line, nullptr, false);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return nullptr;
        pollfd watched{output_, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, where the remaining time decides
        // whether to give up.
        if (poll(&watched, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t count = read(output_, chunk, sizeof chunk);
        // Zero means the program closed its output; an unfinished last line in the buffer is then
        // not returned.
        if (count <= 0) return nullptr;
        pending_.append(chunk, static_cast<size_t>(count));
    }
    return nullptr;
}

nlohmann::json ControlledProgram::send(nlohmann::json request, double boundSeconds) {
    if (input_ < 0) return nullptr;
    // Ids start at 1, so a line without an id, read as 0 below, can never pass for the reply.
    const int id = ++lastId_;
    request["id"] = id;
    const std::string line = request.dump() + "\n";
    if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each read gets only the time that is left, so many events in a row cannot stretch the
        // total beyond the bound.
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        auto answer = readLine(left);
        if (answer.is_null()) return nullptr;
        // A reply may carry an "event" field too, as the one to "wait" does, so only lines without
        // "ok" are kept as events. A reply with another id, such as a late one to a request
        // already given up, is dropped.
        if (answer.contains("event") && !answer.contains("ok")) events_.push_back(answer);
        else if (answer.value("id", 0) == id) return answer;
    }
    return nullptr;
}

void ControlledProgram::readWritten() {
    while (output_ >= 0) {
        // Polling is needed only when no whole line is buffered; a poll on an empty pipe would
        // otherwise end the loop with lines still unread. When only part of a line has arrived,
        // readLine waits for the rest of it.
        if (pending_.find('\n') == std::string::npos) {
            pollfd watched{output_, POLLIN, 0};
            if (poll(&watched, 1, 0) <= 0) return;
        }
        const auto line = readLine();
        if (line.is_null()) return;
        if (line.contains("event") && !line.contains("ok")) events_.push_back(line);
    }
}

int ControlledProgram::finish(double boundSeconds) {
    // The end of its input is what tells the program to finish. Setting the descriptor to -1 keeps
    // a second call from closing it again and makes later sends answer null.
    if (input_ >= 0) close(input_);
    input_ = -1;
    return reap(boundSeconds);
}

int ControlledProgram::terminate(double boundSeconds) {
    // The check matters because kill with -1 would signal every process this user may signal. The
    // input stays open here until finish, at the latest in the destructor.
    if (pid_ > 0) kill(pid_, SIGTERM);
    return reap(boundSeconds);
}

int ControlledProgram::crash(double boundSeconds) {
    if (pid_ > 0) kill(pid_, SIGKILL);
    return reap(boundSeconds);
}

int ControlledProgram::reap(double boundSeconds) {
    // Nothing was started, or it was reaped before: this is how the destructor passes harmlessly
    // after an explicit finish.
    if (pid_ <= 0) return -1;
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the program still runs, so the check is repeated until
    // it gives the id. After the bound the program is killed and waited for, so no zombie stays
    // behind, and -1 marks that it did not end by itself.
    if (!eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, boundSeconds)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        status = -1;
    }
    // Once reaped, the number may be given to another process, so it must not be signalled again.
    pid_ = -1;
    if (output_ >= 0) close(output_);
    output_ = -1;
    // Death by a signal is not a normal exit and gives -1, so crash answers -1 unless the program
    // had already exited.
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int64_t ControlledProgram::residentBytes() const {
    // The line reads like "VmRSS:   1234 kB": the number after the six-character label is parsed
    // and turned into bytes, here 1263616. With no program running the file does not open, and the
    // answer is 0.
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}

double ControlledProgram::processorSeconds() const {
    // The process's own clock counts nanoseconds; /proc counts ticks of 10 ms.
    clockid_t clock;
    timespec used{};
    if (pid_ <= 0 || clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &used) != 0) return 0;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

std::string ControlledProgram::log() const {
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ControlledProgram::logEnd() const {
    constexpr size_t kShown = 6000;
    const std::string whole = log();
    // A log of 7000 characters is shown from position 1000, one of 500 from its start.
    return whole.substr(whole.size() > kShown ? whole.size() - kShown : 0);
}

TestnetProgram::TestnetProgram(const std::vector<std::string>& options, const std::string& program)
    : ControlledProgram(program,
                        [&] {
                            std::vector<std::string> arguments{"--control", "--resources-out",
                                                               (dataFolder() / "testnet-resources").string()};
                            arguments.insert(arguments.end(), options.begin(), options.end());
                            return arguments;
                        }(),
                        {}, dataFolder() / "testnet.log") {
    // This must be read before any request is sent, because send would file the line among the
    // events.
    ready_ = readLine();
}

bool TestnetProgram::switchLoginServer(size_t index, nlohmann::json switches) {
    switches["op"] = "login_server";
    switches["index"] = index;
    return send(switches).value("ok", false);
}

nlohmann::json TestnetProgram::records() { return send({{"op", "records"}}); }

bool TestnetProgram::awaitPresence(const std::string& to, const std::string& about, double seconds) {
    return eventually(
        [&] {
            // Each look is a round trip for all the records: a gentle pace.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return presenceTold(to, about) > 0;
        },
        seconds);
}

int TestnetProgram::presenceTold(const std::string& to, const std::string& about) {
    const nlohmann::json push = {{"to", to}, {"about", about}};
    // No answer within the hang bound is no records, not a fault of the look.
    const auto all = records();
    if (!all.is_object()) return 0;
    int told = 0;
    // Each comparison adds 1 or 0. Records must equal the pair exactly, so one with a further
    // field would not count.
    for (const auto& each : all.value("presence", nlohmann::json::array())) told += each == push;
    return told;
}

// The log lies beside the client's folder, not in it: for "anna", the folder "anna" and the file
// "anna.log".
ClientProgram::ClientProgram(const std::string& name, const std::string& resources)
    : ControlledProgram(clientProgram(), {"--control", "--manual-clock"},
                        {{"TOVIK_HOME", (dataFolder() / name).string()}, {"TOVIK_RESOURCES", resources}},
                        dataFolder() / (name + ".log")) {}

ClientProgram::ClientProgram(const std::string& name, const std::string& resources,
                             const std::vector<std::string>& arguments, const std::string& program)
    : ControlledProgram(program,
                        [&] {
                            std::vector<std::string> all{"--control"};
                            all.insert(all.end(), arguments.begin(), arguments.end());
                            return all;
                        }(),
                        {{"TOVIK_HOME", (dataFolder() / name).string()}, {"TOVIK_RESOURCES", resources}},
                        dataFolder() / (name + ".log")) {}

nlohmann::json ClientProgram::wait(const std::string& event, std::optional<int> errorCode, double guard) {
    nlohmann::json request = {{"op", "wait"}, {"event", event}, {"timeout", guard}};
    if (errorCode) request["errorCode"] = *errorCode;
    // The program gets the guard as its own timeout and this side waits 5 seconds more, 20 for the
    // default 15, so that its answer about a timeout can still arrive.
    const auto reply = send(request, guard + 5);
    return ok(reply) ? reply["event"] : nlohmann::json();
}

bool ClientProgram::tookPresenceOf(const std::string& user) const {
    // The whole list is searched from the start, so once this is true it stays true, even if the
    // user's status changes later.
    return std::any_of(events().begin(), events().end(), [&](const nlohmann::json& event) {
        const auto names = event.value("contacts", nlohmann::json::array());
        return event.value("event", "") == "EVENT_CONTACTS_CHANGED" && event.value("statusChange", false) &&
               std::find(names.begin(), names.end(), nlohmann::json(user)) != names.end();
    });
}

bool ClientProgram::told(const std::string& event) const {
    return std::any_of(events().begin(), events().end(),
                       [&](const nlohmann::json& line) { return line.value("event", "") == event; });
}

bool ClientProgram::awaitPresenceOf(const std::string& user, double seconds) {
    return eventually(
        [&] {
            if (tookPresenceOf(user)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // The reply is not used; the request serves to read the event lines that come before
            // it.
            send({{"op", "state"}});
            return tookPresenceOf(user);
        },
        seconds);
}

std::string ClientProgram::registerAndSignIn(const std::string& name) {
    nlohmann::json request = {{"op", "register"}, {"username", name}, {"password", "pw-" + name}};
    // Both events must come: waited for within the hang bound, however busy the machine.
    if (!ok(send(request)) || wait("EVENT_ACCOUNT_CREATED", std::nullopt, kHangBoundSeconds).is_null())
        return name + " was not registered; its log:\n" + log();
    // Only the op changes, so the sign-in uses the very name and password just registered.
    request["op"] = "signin";
    if (!ok(send(request)) || wait("EVENT_SIGN_IN_COMPLETED", std::nullopt, kHangBoundSeconds).is_null())
        return name + " did not sign in; its log:\n" + log();
    return "";
}

namespace {

std::pair<int, std::string> runProgram(const std::string& program, const std::string& arguments) {
    // The command goes through the shell, which splits the arguments and joins stderr to stdout,
    // so quoting is up to the caller. Unlike the controlled programs, this run has no time bound.
    std::string command = program + " " + arguments + " 2>&1";
    FILE* output = popen(command.c_str(), "r");
    std::string text;
    char chunk[512];
    while (size_t count = std::fread(chunk, 1, sizeof chunk, output)) text.append(chunk, count);
    // Reading to the end comes first, so the program is not held up by a full pipe while pclose
    // waits for it.
    int status = pclose(output);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

}  // namespace

std::pair<int, std::string> runClient(const std::string& arguments) { return runProgram(clientProgram(), arguments); }

std::pair<int, std::string> runTestnet(const std::string& arguments) { return runProgram(testnetProgram(), arguments); }

}  // namespace tovik::test
