#include "operations/WebListParsers.h"

#include "config/ServerThemeEntry.h"
#include "contacts/Channel.h"
#include "contacts/ChannelStatistics.h"
#include "kit/log/Log.h"
#include "operations/WebListFetch.h"

#include <algorithm>
#include <limits>

namespace tovik {

namespace {

using nlohmann::json;

// The counts the contact model keeps are ints; a larger figure is capped.
int count(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

const json& member(const json& object, const char* key) {
    static const json none;
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it != object.end() ? *it : none;
}

size_t lengthOf(const json& array) { return array.is_array() ? array.size() : 0; }

bool hasEntry(const json& array, size_t index) { return array.is_array() && index < array.size(); }

int64_t integerValue(const json& value) { return webListIntegerValue(value); }

float versionOf(const json& value) {
    if (!value.is_number()) return 1.0f;
    const double number = value.get<double>();
    return number > -1e30 && number < 1e30 ? static_cast<float>(number) : 1.0f;
}

bool boolValue(const json& object, const char* key) {
    if (!webListHas(object, key)) return false;
    const auto& value = object.at(key);
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_string()) return value.get<std::string>() == "true" || integerValue(value) != 0;
    return integerValue(value) != 0;
}

}  // namespace

std::vector<std::shared_ptr<Channel>> parseChannelSearch(const json& root) {
    std::vector<std::shared_ptr<Channel>> channels;
    if (!root.is_object()) return channels;
    const auto& names = member(root, "channel_list");
    const auto& subscribers = member(root, "subscribers");
    const auto& owners = member(root, "owner");
    const auto& options = member(root, "channel_options");
    const auto& descriptions = member(root, "channel_description");
    const auto& online = member(root, "channel_online");
    const auto& thumbs = member(root, "channel_thumbs");
    const size_t rows = std::min({lengthOf(names), lengthOf(subscribers), lengthOf(owners)});
    for (size_t i = 0; i < rows; ++i) {
        const std::string name = names[i].is_string() ? names[i].get<std::string>() : std::string();
        auto channel = Channel::initWithName(name);
        channel->setOwner(owners[i].is_string() ? owners[i].get<std::string>() : std::string());
        channel->setTotalCount(count(integerValue(subscribers[i])));
        if (hasEntry(options, i)) {
            channel->setChannelOptionsFromSearchResults(count(integerValue(options[i])));
        } else {
            TLOG_INFO("[QC] doSearchChannelEx: Missing channel options {}", name);
        }
        if (hasEntry(descriptions, i)) {
            channel->setChannelDescription(descriptions[i].is_string() ? descriptions[i].get<std::string>() : "");
        } else {
            TLOG_INFO("[QC] doSearchChannelEx: Missing channel Descriptions {}", name);
        }
        if (hasEntry(thumbs, i)) {
            channel->setSearchThumbnail(thumbs[i].is_string() ? thumbs[i].get<std::string>() : std::string());
        } else {
            TLOG_INFO("[QC] doSearchChannelEx: Missing channel Thumnail {}", name);
        }
        if (hasEntry(online, i)) {
            channel->setOnlineCount(count(integerValue(online[i])));
        } else {
            TLOG_INFO("[QC] doSearchChannelEx: Missing channel online count {}", name);
        }
        channels.push_back(std::move(channel));
    }
    return channels;
}

std::shared_ptr<Channel> parseTrendingChannel(const json& element) {
    if (!element.is_object()) return nullptr;
    const std::string name = webListText(element, "name");
    if (name.empty()) return nullptr;
    auto channel = Channel::initWithName(name);
    std::string description = webListText(element, "channel_description");
    std::replace(description.begin(), description.end(), '\n', ' ');
    channel->setChannelDescription(description);
    channel->setOnlineCount(count(webListInteger(element, "users_online")));
    channel->setTotalCount(count(webListInteger(element, "users_count")));
    const std::string owner = webListText(element, "channel_owner");
    if (owner.empty()) TLOG_INFO("[QC] GetTrendingChannels: Empty channel owner");
    channel->setOwner(owner);
    if (boolValue(element, "password")) channel->setPasswordProtected(true);
    if (boolValue(element, "channel_readonly")) channel->setBroadcast(true);

    auto statistics = std::make_shared<ChannelStatistics>();
    statistics->onlineCountOrg = channel->onlineCount();
    statistics->senderCount = count(webListInteger(element, "senders"));
    statistics->messageCount = count(webListInteger(element, "messages"));
    statistics->moderatorCount = count(webListInteger(element, "moderators"));
    statistics->averageMessageLength = count(webListInteger(element, "avg_msg"));
    statistics->activeCount = count(webListInteger(element, "active"));
    const auto& languages = member(element, "lang_details");
    if (languages.is_array()) {
        for (const auto& entry : languages) {
            if (!entry.is_object()) continue;
            statistics->languageDetails.push_back({webListText(entry, "name"), count(webListInteger(entry, "part")),
                                                   count(webListInteger(entry, "messages"))});
        }
    }
    channel->setStatistics(std::move(statistics));
    return channel;
}

std::optional<ServiceAlertAnswer> parseServiceAlert(const json& root) {
    if (!root.is_object() || !webListHas(root, "id") || !webListHas(root, "message")) return std::nullopt;
    const auto text = [&](const char* key) {
        const auto& value = root.at(key);
        return value.is_string() ? value.get<std::string>() : value.dump();
    };
    ServiceAlertAnswer answer{text("id"), text("message"), webListText(root, "title"), webListText(root, "link"),
                              webListText(root, "positive"), webListText(root, "negative")};
    return answer;
}

std::vector<AlertSoundEntry> parseAlertSounds(const json& root) {
    std::vector<AlertSoundEntry> sounds;
    const auto& alerts = member(root, "alerts");
    if (!alerts.is_array()) return sounds;
    for (const auto& element : alerts) {
        if (!element.is_object()) continue;
        AlertSoundEntry sound;
        sound.name = webListText(element, "name");
        sound.group = webListText(element, "group");
        sound.url = webListText(element, "url");
        sound.duration = count(webListInteger(element, "duration"));
        const auto& types = member(element, "types");
        if (types.is_array())
            for (const auto& type : types)
                if (type.is_string()) sound.arrayTypes.push_back(type.get<std::string>());
        if (sound.isValid()) sounds.push_back(std::move(sound));
    }
    return sounds;
}

std::string themeNameFromUrl(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    if (const auto scheme = path.find("://"); scheme != std::string::npos) {
        const auto slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    while (!path.empty() && path.back() == '/') path.pop_back();
    std::string last = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    if (const auto dot = last.find_last_of('.'); dot != std::string::npos && dot > 0) last.erase(dot);
    return last;
}

std::vector<std::shared_ptr<ServerThemeEntry>> parseServerThemes(const json& root) {
    std::vector<std::shared_ptr<ServerThemeEntry>> themes;
    const auto& list = member(root, "themes");
    if (!list.is_array()) return themes;
    for (const auto& element : list) {
        if (!element.is_object()) continue;
        auto theme = std::make_shared<ServerThemeEntry>();
        theme->setDisplayName(webListText(element, "displayName"));
        theme->setUrl(webListText(element, "url"));
        theme->setEntryDescription(webListText(element, "description"));
        theme->setVersion(versionOf(member(element, "version")));
        theme->setName(themeNameFromUrl(theme->url()));
        if (!theme->name().empty() && !theme->url().empty()) themes.push_back(std::move(theme));
    }
    return themes;
}

std::vector<CategoryEntry> parseCategories(const json& root) {
    std::vector<CategoryEntry> categories;
    const auto& list = member(root, "categories");
    if (!list.is_array()) return categories;
    for (const auto& element : list) {
        if (!element.is_object()) continue;
        CategoryEntry entry(webListText(element, "code"), webListText(element, "displayName"));
        if (!entry.code.empty() && !entry.displayName.empty()) categories.push_back(std::move(entry));
    }
    return categories;
}

}  // namespace tovik
