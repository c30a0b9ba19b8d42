// Feeds arbitrary bytes as the answer of every web list (channel search, trending
// channels, service alert, alert sounds, themes, categories): the readers never
// throw, and what they return keeps the rules the lists promise.
#include "FuzzSupport.h"

#include "config/ServerThemeEntry.h"
#include "contacts/Channel.h"
#include "operations/WebListParsers.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tovik;
    const auto root = nlohmann::json::parse(fuzz::textOf(data, size), nullptr, false);
    const auto found = parseChannelSearch(root);
    if (!found.empty()) fuzz::require(root.is_object());
    if (root.is_array())
        for (const auto& element : root)
            if (const auto channel = parseTrendingChannel(element)) {
                fuzz::require(!channel->name().value_or("").empty());
                fuzz::require(channel->channelDescription().value_or("").find('\n') == std::string::npos);
            }
    if (const auto alert = parseServiceAlert(root)) fuzz::require(root.is_object());
    for (const auto& sound : parseAlertSounds(root)) fuzz::require(sound.isValid());
    for (const auto& theme : parseServerThemes(root)) fuzz::require(!theme->name().empty() && !theme->url().empty());
    for (const auto& category : parseCategories(root))
        fuzz::require(!category.code.empty() && !category.displayName.empty());
    return 0;
}
