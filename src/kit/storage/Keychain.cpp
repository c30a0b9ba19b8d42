#include "kit/storage/Keychain.h"

#include "kit/log/Log.h"
#include "kit/storage/DataFolders.h"

namespace tovik::kit::storage {

Keychain::Keychain() : store_(dataFolder() / "keychain.plist", 0600) {}

Keychain& Keychain::standard() {
    // Never destroyed: the hub's command thread, which the process does not join,
    // may still store an account's credentials while the process ends.
    static Keychain* const keychain = new Keychain;
    return *keychain;
}

std::optional<std::string> Keychain::item(const std::string& name) const {
    auto value = store_.objectForKey(name);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

bool Keychain::setItem(const std::string& name, const std::string& value) {
    store_.setObject(name, value);
    std::string error;
    if (store_.synchronize(&error)) return true;
    TLOG_ERROR("[Keychain] cannot write item {}: {}", name, error);
    return false;
}

bool Keychain::removeItem(const std::string& name) {
    store_.removeObject(name);
    std::string error;
    if (store_.synchronize(&error)) return true;
    TLOG_ERROR("[Keychain] cannot remove item {}: {}", name, error);
    return false;
}

namespace {

// The items by identifier live under one key, as {identifier: {account: value}},
// apart from the items by name. Plain characters, which the process's end never
// destroys under a thread still looking an item up.
constexpr const char kItemsByIdentifier[] = "itemsByIdentifier";

}  // namespace

std::optional<std::string> Keychain::item(const std::string& identifier, const std::string& account) const {
    std::lock_guard lock(itemsMutex_);
    return storedItem(identifier, account);
}

std::optional<std::string> Keychain::storedItem(const std::string& identifier, const std::string& account) const {
    const auto items = store_.objectForKey(kItemsByIdentifier);
    if (!items || !items->is_object()) return std::nullopt;
    const auto service = items->find(identifier);
    if (service == items->end() || !service->is_object()) return std::nullopt;
    const auto value = service->find(account);
    if (value == service->end() || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

bool Keychain::setItem(const std::string& identifier, const std::string& account, const std::string& value) {
    std::lock_guard lock(itemsMutex_);
    if (storedItem(identifier, account) == value) return true;
    auto items = store_.objectForKey(kItemsByIdentifier).value_or(nlohmann::json::object());
    if (!items.is_object()) items = nlohmann::json::object();
    if (!items[identifier].is_object()) items[identifier] = nlohmann::json::object();
    items[identifier][account] = value;
    store_.setObject(kItemsByIdentifier, std::move(items));
    return writeThrough("item of " + identifier);
}

bool Keychain::removeItem(const std::string& identifier, const std::string& account) {
    std::lock_guard lock(itemsMutex_);
    if (!storedItem(identifier, account)) return true;
    auto items = *store_.objectForKey(kItemsByIdentifier);
    items[identifier].erase(account);
    if (items[identifier].empty()) items.erase(identifier);
    store_.setObject(kItemsByIdentifier, std::move(items));
    return writeThrough("removal of an item of " + identifier);
}

bool Keychain::writeThrough(const std::string& what) {
    std::string error;
    if (store_.synchronize(&error)) return true;
    TLOG_ERROR("[Keychain] cannot write the {}: {}", what, error);
    return false;
}

}  // namespace tovik::kit::storage
