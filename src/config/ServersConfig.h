#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tovik {

// An enterprise network's servers configuration: the JSON object of the file
// "servers.config" that the network's web server publishes. The client reads
// "web", "realm", "login", "network", "update" and "domain"; anything else is
// kept but not read. Immutable; any thread.
class ServersConfig {
public:
    // The configuration in the text; nothing unless the text is one JSON object.
    static std::optional<ServersConfig> parse(const std::string& text);

    const nlohmann::json& json() const { return object_; }
    // A member's text; nothing when it is absent or not a text.
    std::optional<std::string> member(const std::string& name) const;

private:
    explicit ServersConfig(nlohmann::json object) : object_(std::move(object)) {}
    nlohmann::json object_;
};

}  // namespace tovik
