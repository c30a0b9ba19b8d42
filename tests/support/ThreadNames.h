#pragma once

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

// Whether another thread of this process bears the name.
inline bool hasOtherThread(const std::string& name) {
    for (const auto& other : otherThreadNames())
        if (other == name) return true;
    return false;
}

}  // namespace tovik::test
