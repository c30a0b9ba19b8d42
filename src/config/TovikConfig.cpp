/*
 * Loads, saves and hands out the process's single configuration dictionary. The constructor first
 * merges the resource defaults with the stored JSON text, then seeds the statistics counters from
 * the result, so loadConfig() has to come first. Loading, saving and copying the dictionary take
 * configSync, and getConfig() hands that lock to its caller. The server settings live outside the
 * dictionary and are swapped whole, and the OEM text goes straight to the store under its own
 * name.
 */
#include "config/TovikConfig.h"

#include "config/ConfigMerge.h"
#include "foundation/JsonHelper.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/Version.h"
#include "kit/bundle/Bundle.h"
#include "kit/log/Log.h"
#include "kit/storage/AtomicFile.h"
#include "kit/storage/Keychain.h"
#include "kit/storage/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovik {
namespace {

// A missing, undecodable or non-dictionary resource yields an empty object, so the merge is given
// an object in every case.
nlohmann::json readDefaults() {
    auto path = kit::Bundle::resourcePath("TovikDefaultConfig", "plist");
    std::optional<nlohmann::json> defaults;
    if (path) {
        if (auto bytes = kit::storage::readWholeFile(*path)) defaults = kit::storage::PropertyList::decode(*bytes);
    }
    if (!defaults || !defaults->is_object()) {
        TLOG_WARN("[QCfg] Default configuration missing or not a property list dictionary; starting without defaults");
        return nlohmann::json::object();
    }
    return std::move(*defaults);
}

// A stored counter reduced to nine tenths, so that older activity weighs less at
// each start; kept within the counter's range.
int32_t reducedCounter(const nlohmann::json& config, const std::string& key) {
    if (!config.contains(key)) return 0;
    // Truncation goes toward zero: 105 gives 94, and 1 gives 0, so a small counter fades out
    // entirely. Clamping comes before the cast because converting an out-of-range double to an
    // integer is undefined.
    const double reduced = std::trunc(static_cast<double>(JsonHelper::integerForKey(config, key, 0)) * 0.9);
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(reduced, kMin, kMax));
}

// Clamps in 64 bits before narrowing, so a stored 3000000000 reads as 2147483647 instead of
// wrapping to a negative number.
int32_t storedCounter(const nlohmann::json& config, const std::string& key) {
    const int64_t value = JsonHelper::integerForKey(config, key, 0);
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

TovikConfig* TovikConfig::get() {
    // Never destroyed: threads may still read the configuration while the process exits.
    static TovikConfig* const instance = new TovikConfig();
    return instance;
}

TovikConfig::TovikConfig() {
    loadConfig();
    // The total is taken over as stored; the six counters below start from nine tenths of their
    // stored value.
    totalTalkTime = storedCounter(config, cStalktime());
    privateTalkTime = reducedCounter(config, cSprivateTalkTime());
    publicTalkTime = reducedCounter(config, cSpublicTalkTime());
    privateGroupTalkTime = reducedCounter(config, cSprivateGroupTalkTime());
    privateListenTime = reducedCounter(config, cSprivateListenTime());
    publicListenTime = reducedCounter(config, cSpublicListenTime());
    privateGroupListenTime = reducedCounter(config, cSprivateGroupListenTime());
}

void TovikConfig::loadConfig() {
    nlohmann::json defaults = readDefaults();
    const std::string text = PersistentStorageImpl::getInstance()->getString(configName);
    if (text.empty()) TLOG_INFO("[QCfg] Empty Config string from NSUserDefaults");
    std::optional<nlohmann::json> stored = ConfigMerge::parseStored(text);
    std::lock_guard lock(configSync);
    config = ConfigMerge::merge(std::move(defaults), std::move(stored));
    // Runs with configSync held and may reach saveConfig(), which locks it again; this works only
    // because the mutex is recursive.
    movePasswordToKeychain();
}

// Earlier versions kept the sign-in password in the stored configuration, in the
// clear. It moves to the keychain, and the configuration is saved without it.
// When the keychain cannot take it, it stays where it is, so nothing is lost.
void TovikConfig::movePasswordToKeychain() {
    auto password = config.find(cSpassword());
    if (password == config.end()) return;
    // The keychain must accept the password before it is erased below. A value that is not text
    // skips the keychain and is simply erased.
    if (password->is_string() && !kit::storage::Keychain::standard().setItem(cSpassword(), password->get<std::string>())) {
        TLOG_ERROR("[QCfg] The stored password could not be moved to the keychain; it stays in the configuration");
        return;
    }
    config.erase(password);
    // If this save fails, the stored text still holds the password, and the next start repeats the
    // move.
    saveConfig();
}

bool TovikConfig::saveConfig() {
    // Held through the store write as well, so two concurrent saves cannot leave the older text
    // stored last.
    std::lock_guard lock(configSync);
    auto text = JsonHelper::JSONRepresentation(config);
    if (!text) {
        // Storing nothing would make the next start fall back to the defaults.
        TLOG_ERROR("[QCfg] saveConfig: the configuration cannot be written as JSON; the stored one is kept");
        return false;
    }
    return PersistentStorageImpl::getInstance()->put(configName, *text);
}

// The request is cleared before the save, not after, so a counter change that arrives during the
// save sets it again and is kept for the next call.
void TovikConfig::saveConfigIfNeeded() {
    // A failed save keeps the request, so the next tick tries again.
    if (saveConfigRequired.exchange(false) && !saveConfig()) saveConfigRequired = true;
}

// The handle owns the lock, so in getConfig()->erase(key) it is held until the end of that full
// expression.
TovikConfig::LockedConfig TovikConfig::getConfig() { return LockedConfig(configSync, config); }

nlohmann::json TovikConfig::getConfigForLog() {
    nlohmann::json copy;
    {
        // The lock covers only the copy; the removals below work on data no other thread sees.
        std::lock_guard lock(configSync);
        copy = config;
    }
    // Whatever is not removed here stays in the log copy, so a new key with private content has to
    // be added to this list.
    for (const std::string* key : {&cSpassword(), &cSaccounts(), &cSapn_token(), &cSapn_voip_token(), &cSpasscode(),
                                   &cSusername(), &cSdid(), &cSinvitationCodeBeforeLogin(),
                                   &cSotherLocationCoordinates()}) {
        copy.erase(*key);
    }
    copy.erase("alertmessage");
    for (auto member = copy.begin(); member != copy.end();) {
        // Matches the text anywhere in the key, so keys with a prefix or suffix around it go too.
        // erase() returns the next member, which is why the iterator advances only in the other
        // branch.
        if (member.key().find("recentalerts") != std::string::npos) {
            member = copy.erase(member);
        } else {
            ++member;
        }
    }
    return copy;
}

void TovikConfig::setServerSettings(const nlohmann::json& settings) {
    // Readers keep the shared pointer they fetched, so a replacement never changes a dictionary
    // they are still reading.
    serversSettings.set(settings.is_object() ? std::make_shared<const nlohmann::json>(settings) : nullptr);
}

std::shared_ptr<const nlohmann::json> TovikConfig::getServerSettings() const { return serversSettings.get(); }

void TovikConfig::setOemConfig(const std::string& text) {
    if (Version::isMesh()) PersistentStorageImpl::getInstance()->put(oemName, text);
}

std::optional<std::string> TovikConfig::getOemConfig() const {
    if (!Version::isMesh()) return std::nullopt;
    return PersistentStorageImpl::getInstance()->getString(oemName);
}

}  // namespace tovik
