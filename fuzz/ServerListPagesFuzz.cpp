// Feeds arbitrary bytes, parsed as JSON, to the readers of the login server's
// blocked, muted and trusted pages of a channel, and reads back what they kept.
#include "operations/ServerListPages.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto answer = nlohmann::json::parse(data, data + size, nullptr, false);
    if (answer.is_discarded()) return 0;
    using tovik::ServerListPages;
    const auto blocked = ServerListPages::blocked(answer);
    const auto muted = ServerListPages::muted(answer);
    const auto trusted = ServerListPages::trusted(answer);
    volatile size_t read = static_cast<size_t>(blocked.total) + static_cast<size_t>(muted.total) +
                           static_cast<size_t>(trusted.total) + (ServerListPages::blocks(answer, "ann") ? 1 : 0);
    for (const auto& entry : blocked.entries) read = read + entry->user().size();
    for (const auto& entry : muted.entries) read = read + entry->user().size();
    for (const auto& name : trusted.names) read = read + name.size();
    return 0;
}
