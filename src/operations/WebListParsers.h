#pragma once

#include "config/CategoryEntry.h"
#include "operations/AlertSoundEntry.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class Channel;
class ServerThemeEntry;

// The readers of the web lists' answers: pure functions of the parsed JSON root
// that skip what is malformed and never throw for a root of any shape. Any thread.

// The channel search's parallel arrays, as far as names, subscribers and owners
// all reach; in the server's order.
std::vector<std::shared_ptr<Channel>> parseChannelSearch(const nlohmann::json& root);

// One element of the trending list as a new channel with its statistics; nullptr
// for an element without a name. The "profile" is left to the caller.
std::shared_ptr<Channel> parseTrendingChannel(const nlohmann::json& element);

// A service alert answer that names an id and a message.
struct ServiceAlertAnswer {
    std::string alertId;
    std::string message;
    std::string title;
    std::string link;
    std::string positive;
    std::string negative;
};
std::optional<ServiceAlertAnswer> parseServiceAlert(const nlohmann::json& root);

// The valid sounds under "alerts".
std::vector<AlertSoundEntry> parseAlertSounds(const nlohmann::json& root);

// The themes under "themes" that have a name (from their URL) and a URL.
std::vector<std::shared_ptr<ServerThemeEntry>> parseServerThemes(const nlohmann::json& root);
// The last path component of the URL without its extension ("" for none).
std::string themeNameFromUrl(const std::string& url);

// The categories under "categories" with both a code and a display name.
std::vector<CategoryEntry> parseCategories(const nlohmann::json& root);

}  // namespace tovik
