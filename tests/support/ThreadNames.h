#pragma once

#include "support/Eventually.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace tovik::test {

// The names the operating system knows this process's other threads by (15 bytes
// at most), in no order.
inline std::vector<std::string> otherThreadNames() {
    namespace fs = std::filesystem;
    const std::string self = std::to_string(gettid());
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        if (task.path().filename() == self) continue;
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (comm && std::getline(comm, name)) names.push_back(name);  // else it has just ended
    }
    return names;
}

// The name of the calling thread, as the operating system knows it.
inline std::string ownThreadName() {
    std::ifstream comm("/proc/thread-self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Whether another thread of this process bears the name.
inline bool hasOtherThread(const std::string& name) {
    for (const auto& other : otherThreadNames())
        if (other == name) return true;
    return false;
}

// How long a joined thread may still show in /proc/self/task: the kernel lets the
// joiner go a moment before it takes the task out.
inline constexpr double kUnlistingSeconds = 1;

// The other threads' names but those listed, once the threads just joined have
// left them.
inline std::vector<std::string> otherThreadNamesAfterJoins(const std::vector<std::string>& besides = {}) {
    std::vector<std::string> left;
    eventually(
        [&] {
            left = otherThreadNames();
            std::erase_if(left, [&](const std::string& name) {
                return std::find(besides.begin(), besides.end(), name) != besides.end();
            });
            return left.empty();
        },
        kUnlistingSeconds);
    return left;
}

// Whether no other thread bears the name once the threads just joined have gone.
inline bool goneAfterJoins(const std::string& name) {
    return eventually([&] { return !hasOtherThread(name); }, kUnlistingSeconds);
}

}  // namespace tovik::test
