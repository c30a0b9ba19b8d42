#include "kit/device/MemoryUse.h"

#include <unistd.h>

#include <fstream>

namespace tovik::kit {

std::optional<MemoryUse> MemoryUse::current() {
    // /proc/self/statm: the virtual and resident sizes in pages, first on its line.
    std::ifstream statm("/proc/self/statm");
    uint64_t virtualPages = 0;
    uint64_t residentPages = 0;
    if (!(statm >> virtualPages >> residentPages)) return std::nullopt;
    const long pageSize = sysconf(_SC_PAGESIZE);
    const long physicalPages = sysconf(_SC_PHYS_PAGES);
    if (pageSize <= 0 || physicalPages <= 0) return std::nullopt;
    const auto page = static_cast<uint64_t>(pageSize);
    return MemoryUse{residentPages * page, virtualPages * page, static_cast<uint64_t>(physicalPages) * page};
}

}  // namespace tovik::kit
