#include "kit/storage/KeyValueStore.h"

#include "kit/log/Log.h"
#include "kit/storage/AtomicFile.h"
#include "kit/storage/DataFolders.h"
#include "kit/storage/PropertyList.h"

#include <system_error>

namespace tovik::kit::storage {

using json = nlohmann::json;

KeyValueStore::KeyValueStore(std::filesystem::path file, mode_t mode) : file_(std::move(file)), mode_(mode) { load(); }

KeyValueStore& KeyValueStore::standard() {
    // Owner-only: the configuration kept here holds account passwords and push tokens.
    // It lives until the process ends: work still running on other threads at exit
    // (a save queued by the last sign-out) may write through it after main returns.
    static auto* store = new KeyValueStore(dataFolder() / "defaults.plist", 0600);
    return *store;
}

void KeyValueStore::load() {
    std::error_code ignored;
    if (!std::filesystem::exists(file_, ignored)) return;
    auto bytes = readWholeFile(file_);
    auto root = bytes ? PropertyList::decode(*bytes) : std::nullopt;
    if (!root || !root->is_object()) {
        // Keep the unreadable file for inspection instead of overwriting it on the next write.
        std::filesystem::path aside = file_;
        aside += ".unreadable";
        std::filesystem::rename(file_, aside, ignored);
        TLOG_ERROR("[KVS] cannot read store {}, moved aside to {}", file_.string(), aside.string());
        return;
    }
    for (auto& [key, value] : root->items()) values_.emplace(key, std::move(value));
}

std::optional<json> KeyValueStore::objectForKey(const std::string& key) const {
    std::shared_lock lock(valuesMutex_);
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

std::optional<json> KeyValueStore::dictionaryForKey(const std::string& key) const {
    std::shared_lock lock(valuesMutex_);
    auto found = values_.find(key);
    if (found == values_.end() || !found->second.is_object()) return std::nullopt;
    return found->second;
}

bool KeyValueStore::contains(const std::string& key) const {
    std::shared_lock lock(valuesMutex_);
    return values_.count(key) != 0;
}

bool KeyValueStore::setObject(const std::string& key, json value) {
    if (!PropertyList::isPropertyListText(key) || !PropertyList::isPropertyListValue(value)) return false;
    std::unique_lock lock(valuesMutex_);
    values_[key] = std::move(value);
    return true;
}

void KeyValueStore::removeObject(const std::string& key) {
    std::unique_lock lock(valuesMutex_);
    values_.erase(key);
}

bool KeyValueStore::synchronize(std::string* error) {
    std::lock_guard writing(writeMutex_);
    json root = json::object();
    {
        std::shared_lock lock(valuesMutex_);
        for (const auto& [key, value] : values_) root[key] = value;
    }
    auto bytes = PropertyList::encodeXml(root);
    if (!bytes) {
        if (error != nullptr) *error = "the store has no property-list form";
        return false;
    }
    return writeFileAtomically(file_, *bytes, mode_, error);
}

}  // namespace tovik::kit::storage
