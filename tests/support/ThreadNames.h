#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <thread>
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

// The other threads' names but those listed, once the threads just joined have
// left them (within a second): the kernel lets a joiner go a moment before it takes
// the joined task out of /proc/self/task.
inline std::vector<std::string> otherThreadNamesAfterJoins(const std::vector<std::string>& besides = {}) {
    std::vector<std::string> left;
    for (int look = 0; look < 200; ++look) {
        left.clear();
        for (auto& name : otherThreadNames())
            if (std::find(besides.begin(), besides.end(), name) == besides.end()) left.push_back(std::move(name));
        if (left.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return left;
}

// Whether no other thread bears the name once the threads just joined have gone.
inline bool goneAfterJoins(const std::string& name) {
    for (int look = 0; look < 200; ++look) {
        if (!hasOtherThread(name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace tovik::test
