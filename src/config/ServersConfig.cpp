#include "config/ServersConfig.h"

#include "foundation/JsonHelper.h"

namespace tovik {

std::optional<ServersConfig> ServersConfig::parse(const std::string& text) {
    auto object = JsonHelper::JSONValue(text);
    if (!object || !object->is_object()) return std::nullopt;
    return ServersConfig(std::move(*object));
}

std::optional<std::string> ServersConfig::member(const std::string& name) const {
    return JsonHelper::stringForKey(object_, name, std::nullopt);
}

}  // namespace tovik
