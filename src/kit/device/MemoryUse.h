#pragma once

#include <cstdint>
#include <optional>

namespace tovik::kit {

// The process's memory use and the machine's physical memory, as a problem
// report shows them. Any thread.
struct MemoryUse {
    uint64_t residentBytes = 0;
    uint64_t virtualBytes = 0;
    uint64_t physicalBytes = 0;

    // Nothing when the figures cannot be read.
    static std::optional<MemoryUse> current();
};

}  // namespace tovik::kit
