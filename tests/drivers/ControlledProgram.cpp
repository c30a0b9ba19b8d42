#include "drivers/ControlledProgram.h"

#include "support/Eventually.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace tovik::test {

std::filesystem::path dataFolder() { return std::getenv("TOVIK_HOME"); }

ControlledProgram::ControlledProgram(const std::string& program, const std::vector<std::string>& arguments,
                                     const Environment& environment, std::filesystem::path logFile)
    : logFile_(std::move(logFile)) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        const int log = open(logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) dup2(log, STDERR_FILENO);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
}

ControlledProgram::~ControlledProgram() { finish(); }

nlohmann::json ControlledProgram::readLine(double boundSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
    while (output_ >= 0) {
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return nlohmann::json::parse(line, nullptr, false);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return nullptr;
        pollfd watched{output_, POLLIN, 0};
        if (poll(&watched, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t count = read(output_, chunk, sizeof chunk);
        if (count <= 0) return nullptr;
        pending_.append(chunk, static_cast<size_t>(count));
    }
    return nullptr;
}

nlohmann::json ControlledProgram::send(nlohmann::json request, double boundSeconds) {
    if (input_ < 0) return nullptr;
    const int id = ++lastId_;
    request["id"] = id;
    const std::string line = request.dump() + "\n";
    if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        auto answer = readLine(left);
        if (answer.is_null()) return nullptr;
        if (answer.contains("event") && !answer.contains("ok")) events_.push_back(answer);
        else if (answer.value("id", 0) == id) return answer;
    }
    return nullptr;
}

int ControlledProgram::finish(double boundSeconds) {
    if (input_ >= 0) close(input_);
    input_ = -1;
    return reap(boundSeconds);
}

int ControlledProgram::terminate(double boundSeconds) {
    if (pid_ > 0) kill(pid_, SIGTERM);
    return reap(boundSeconds);
}

int ControlledProgram::crash(double boundSeconds) {
    if (pid_ > 0) kill(pid_, SIGKILL);
    return reap(boundSeconds);
}

int ControlledProgram::reap(double boundSeconds) {
    if (pid_ <= 0) return -1;
    int status = 0;
    if (!eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, boundSeconds)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        status = -1;
    }
    pid_ = -1;
    if (output_ >= 0) close(output_);
    output_ = -1;
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ControlledProgram::log() const {
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TestnetProgram::TestnetProgram(const std::vector<std::string>& options)
    : ControlledProgram(TOVIK_TESTNET_PROGRAM,
                        [&] {
                            std::vector<std::string> arguments{"--control", "--resources-out",
                                                               (dataFolder() / "testnet-resources").string()};
                            arguments.insert(arguments.end(), options.begin(), options.end());
                            return arguments;
                        }(),
                        {}, dataFolder() / "testnet.log") {
    ready_ = readLine();
}

bool TestnetProgram::switchLoginServer(size_t index, nlohmann::json switches) {
    switches["op"] = "login_server";
    switches["index"] = index;
    return send(switches).value("ok", false);
}

nlohmann::json TestnetProgram::records() { return send({{"op", "records"}}); }

bool TestnetProgram::awaitPresence(const std::string& to, const std::string& about, double seconds) {
    const nlohmann::json push = {{"to", to}, {"about", about}};
    return eventually(
        [&] {
            // Each look is a round trip for all the records: a gentle pace.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // No answer within the hang bound is no records, not a fault of the look.
            const auto all = records();
            if (!all.is_object()) return false;
            for (const auto& told : all.value("presence", nlohmann::json::array()))
                if (told == push) return true;
            return false;
        },
        seconds);
}

ClientProgram::ClientProgram(const std::string& name, const std::string& resources)
    : ControlledProgram(TOVIK_CLIENT_PROGRAM, {"--control", "--manual-clock"},
                        {{"TOVIK_HOME", (dataFolder() / name).string()}, {"TOVIK_RESOURCES", resources}},
                        dataFolder() / (name + ".log")) {}

ClientProgram::ClientProgram(const std::string& name, const std::string& resources,
                             const std::vector<std::string>& arguments)
    : ControlledProgram(TOVIK_CLIENT_PROGRAM,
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
    const auto reply = send(request, guard + 5);
    return ok(reply) ? reply["event"] : nlohmann::json();
}

std::string ClientProgram::registerAndSignIn(const std::string& name) {
    nlohmann::json request = {{"op", "register"}, {"username", name}, {"password", "pw-" + name}};
    // Both events must come: waited for within the hang bound, however busy the machine.
    if (!ok(send(request)) || wait("EVENT_ACCOUNT_CREATED", std::nullopt, kHangBoundSeconds).is_null())
        return name + " was not registered; its log:\n" + log();
    request["op"] = "signin";
    if (!ok(send(request)) || wait("EVENT_SIGN_IN_COMPLETED", std::nullopt, kHangBoundSeconds).is_null())
        return name + " did not sign in; its log:\n" + log();
    return "";
}

std::pair<int, std::string> runClient(const std::string& arguments) {
    std::string command = std::string(TOVIK_CLIENT_PROGRAM) + " " + arguments + " 2>&1";
    FILE* output = popen(command.c_str(), "r");
    std::string text;
    char chunk[512];
    while (size_t count = std::fread(chunk, 1, sizeof chunk, output)) text.append(chunk, count);
    int status = pclose(output);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

}  // namespace tovik::test
