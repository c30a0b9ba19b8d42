#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tovik {

// How the stored configuration and a set of defaults make the configuration a
// process runs with. Pure functions of their arguments; callable from any thread.
class ConfigMerge {
public:
    // The stored configuration text as a dictionary; none when the text is empty,
    // not JSON, not an object, or an object without members.
    static std::optional<nlohmann::json> parseStored(const std::string& text);

    // The configuration to run with. Without a stored configuration: the
    // defaults. When the stored "configVersion" is at least the defaults' one:
    // the stored configuration unchanged. Otherwise (the defaults were upgraded):
    // the defaults, with the stored value of each of their keys that "overrides"
    // does not name, plus the stored keys whose names are made at run time;
    // other keys held only by the stored configuration are dropped.
    static nlohmann::json merge(nlohmann::json defaults, std::optional<nlohmann::json> stored);

    // Whether the key is one whose name is made at run time (per account or per
    // user), so the defaults cannot hold it: "<stem>.recentalerts",
    // "<name>_connectedChannels", "<name>_disconnectedChannels".
    static bool isRunTimeKey(const std::string& key);
};

}  // namespace tovik
