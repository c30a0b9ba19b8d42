#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace tovik::test {

// How far the process's resident memory rose above what it was at the start, at its
// highest, as the kernel counts it (VmHWM after a reset through clear_refs). Not
// available (rise() < 0) where the kernel refuses the reset.
class PeakMemory {
public:
    PeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from what is resident now
        start_ = field("VmRSS:");
        if (field("VmHWM:") > start_ + kSlack) start_ = -1;
    }
    // In bytes.
    int64_t rise() const { return start_ < 0 ? -1 : field("VmHWM:") - start_; }

private:
    static constexpr int64_t kSlack = 1 << 20;
    // A line of /proc/self/status, in bytes; -1 when it is not there.
    static int64_t field(const std::string& name) {
        std::ifstream status("/proc/self/status");
        std::string key;
        int64_t kilobytes = 0;
        while (status >> key) {
            if (key == name && status >> kilobytes) return kilobytes * 1024;
            status.ignore(1 << 10, '\n');
        }
        return -1;
    }
    int64_t start_ = -1;
};

}  // namespace tovik::test
