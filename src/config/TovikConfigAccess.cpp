// Typed access to the dictionary and to the server settings, shared by every
// accessor of TovikConfig.
#include "config/TovikConfig.h"

#include "foundation/JsonHelper.h"
#include "foundation/Version.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovik {
namespace {

int clampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<nlohmann::json> valueIn(const nlohmann::json& dictionary, const std::string& key) {
    auto member = dictionary.find(key);
    if (member == dictionary.end()) return std::nullopt;
    return *member;
}

}  // namespace

bool TovikConfig::storedBool(const std::string& key, bool fallback) const {
    std::lock_guard lock(configSync);
    return config.contains(key) ? JsonHelper::boolForKey(config, key, fallback) : fallback;
}

int TovikConfig::storedInteger(const std::string& key, int fallback) const {
    return clampToInt(storedLong(key, fallback));
}

int64_t TovikConfig::storedLong(const std::string& key, int64_t fallback) const {
    std::lock_guard lock(configSync);
    return config.contains(key) ? JsonHelper::integerForKey(config, key, fallback) : fallback;
}

double TovikConfig::storedDouble(const std::string& key, double fallback) const {
    std::lock_guard lock(configSync);
    auto number = JsonHelper::numberForKey(config, key, std::nullopt);
    return number ? JsonHelper::doubleValue(*number) : fallback;
}

std::optional<std::string> TovikConfig::storedText(const std::string& key) const {
    std::lock_guard lock(configSync);
    return JsonHelper::stringForKey(config, key, std::nullopt);
}

// The defaults hold an empty text for keys whose fallback is none, so that a
// stored value survives an upgrade of the defaults; empty reads as none.
std::optional<std::string> TovikConfig::storedNonEmptyText(const std::string& key) const {
    auto text = storedText(key);
    if (text && text->empty()) return std::nullopt;
    return text;
}

std::optional<nlohmann::json> TovikConfig::storedValue(const std::string& key) const {
    std::lock_guard lock(configSync);
    return valueIn(config, key);
}

void TovikConfig::store(const std::string& key, nlohmann::json value) {
    std::lock_guard lock(configSync);
    config[key] = std::move(value);
}

void TovikConfig::removeStored(const std::string& key) {
    std::lock_guard lock(configSync);
    config.erase(key);
}

// A server value counts only when it is a number or a boolean.
std::shared_ptr<const nlohmann::json> TovikConfig::serverSettingsHolding(const std::string& key) const {
    auto settings = serversSettings.get();
    if (!settings) return nullptr;
    auto member = settings->find(key);
    if (member == settings->end() || !JsonHelper::isKind(*member, JsonHelper::Kind::Number)) return nullptr;
    return settings;
}

std::optional<bool> TovikConfig::serverBool(const std::string& key) const {
    auto settings = serverSettingsHolding(key);
    if (!settings) return std::nullopt;
    return JsonHelper::boolForKey(*settings, key, false);
}

std::optional<int> TovikConfig::serverInteger(const std::string& key) const {
    auto settings = serverSettingsHolding(key);
    if (!settings) return std::nullopt;
    return clampToInt(JsonHelper::integerForKey(*settings, key, 0));
}

bool TovikConfig::enterpriseServerBool(const std::string& key, bool fallback) const {
    return Version::isMesh() && serverBool(key).value_or(fallback);
}

int TovikConfig::enterpriseServerInteger(const std::string& key, int consumerValue, int fallback) const {
    if (!Version::isMesh()) return consumerValue;
    return serverInteger(key).value_or(fallback);
}

bool TovikConfig::serverFirstBool(const std::string& key, bool fallback) const {
    if (auto value = serverBool(key)) return *value;
    return storedBool(key, fallback);
}

int TovikConfig::serverFirstInteger(const std::string& key, int fallback) const {
    if (auto value = serverInteger(key)) return *value;
    return storedInteger(key, fallback);
}

std::optional<int> TovikConfig::editionInteger(const std::string& key) const {
    if (Version::isMesh()) return serverInteger(key);
    std::lock_guard lock(configSync);
    if (!config.contains(key)) return std::nullopt;
    return clampToInt(JsonHelper::integerForKey(config, key, 0));
}

}  // namespace tovik
