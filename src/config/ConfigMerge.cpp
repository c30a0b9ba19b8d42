#include "config/ConfigMerge.h"

#include "config/TovikConfigKeys.h"
#include "foundation/JsonHelper.h"

#include <string_view>

namespace tovik {
namespace {

int64_t configVersionOf(const nlohmann::json& dictionary) {
    return JsonHelper::integerForKey(dictionary, TovikConfigKeys::cSconfigVersion(), 0);
}

}  // namespace

std::optional<nlohmann::json> ConfigMerge::parseStored(const std::string& text) {
    if (text.empty()) return std::nullopt;
    auto value = JsonHelper::JSONValue(text);
    if (!value || !value->is_object() || value->empty()) return std::nullopt;
    return value;
}

nlohmann::json ConfigMerge::merge(nlohmann::json defaults, std::optional<nlohmann::json> stored) {
    if (!defaults.is_object()) defaults = nlohmann::json::object();
    if (!stored || !stored->is_object() || stored->empty()) return defaults;
    if (configVersionOf(*stored) >= configVersionOf(defaults)) return std::move(*stored);

    // Read before the loop: the loop may replace the member itself.
    const nlohmann::json overrides = defaults.value(TovikConfigKeys::cSoverrides(), nlohmann::json());
    for (auto& [key, value] : defaults.items()) {
        if (key == TovikConfigKeys::cSconfigVersion()) continue;
        if (overrides.is_object() && overrides.contains(key)) continue;
        auto storedValue = stored->find(key);
        if (storedValue != stored->end()) value = std::move(*storedValue);
    }
    for (auto& [key, value] : stored->items()) {
        if (isRunTimeKey(key) && !defaults.contains(key)) defaults[key] = std::move(value);
    }
    return defaults;
}

bool ConfigMerge::isRunTimeKey(const std::string& key) {
    static constexpr std::string_view kSuffixes[] = {".recentalerts", "_connectedChannels",
                                                      "_disconnectedChannels"};
    for (std::string_view suffix : kSuffixes) {
        if (key.size() > suffix.size() && std::string_view(key).ends_with(suffix)) return true;
    }
    return false;
}

}  // namespace tovik
