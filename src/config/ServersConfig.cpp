#include "config/ServersConfig.h"

namespace tovik {

std::optional<ServersConfig> ServersConfig::parse(const std::string& text) {
    nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    return ServersConfig(std::move(object));
}

std::optional<std::string> ServersConfig::member(const std::string& name) const {
    auto found = object_.find(name);
    if (found == object_.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace tovik
