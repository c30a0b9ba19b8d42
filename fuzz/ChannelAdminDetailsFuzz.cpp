// Feeds arbitrary bytes, parsed as JSON, to the reader of a channel's
// administration answer, and reads back every field it filled.
#include "hub/events/ChannelEvents.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto answer = nlohmann::json::parse(data, data + size, nullptr, false);
    if (answer.is_discarded()) return 0;
    auto event = tovik::ChannelAdminDetailsEvent::initWithName("channel", answer);
    volatile size_t read = event->owner().size() + (event->readOnly() ? 1 : 0);
    for (const auto& list : {event->blocked(), event->moderator(), event->admins()})
        for (const auto& name : list) read = read + name.size();
    return 0;
}
