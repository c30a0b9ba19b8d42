#include "support/ProcessIdle.h"

#include "support/Eventually.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace tovik::test {
namespace {

// Each other thread's context switches so far; nothing when one of them is not
// asleep (running, ready to run or in an uninterruptible wait such as disk I/O).
std::optional<std::map<pid_t, long long>> sleepingThreads() {
    namespace fs = std::filesystem;
    const pid_t self = gettid();
    std::map<pid_t, long long> switches;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        const pid_t tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
        if (tid == self) continue;
        std::ifstream status(task.path() / "status");
        if (!status) continue;  // the thread has just ended
        long long count = 0;
        bool asleep = false;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("State:", 0) == 0) {
                const auto state = line.find_first_not_of(" \t", std::string("State:").size());
                asleep = state != std::string::npos && line[state] == 'S';
            }
            if (line.find("ctxt_switches:") != std::string::npos) count += std::stoll(line.substr(line.find(':') + 1));
        }
        if (!asleep) return std::nullopt;
        switches.emplace(tid, count);
    }
    if (error) return std::nullopt;
    return switches;
}

}  // namespace

bool otherThreadsIdle() {
    const auto before = sleepingThreads();
    if (!before) return false;
    // A thread woken and asleep again between the looks has switched at least once.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto after = sleepingThreads();
    return after && *after == *before;
}

bool untilOtherThreadsIdle() { return eventually(otherThreadsIdle); }

}  // namespace tovik::test
